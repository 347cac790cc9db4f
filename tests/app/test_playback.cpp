// The play buttons through a real playback path: ALSA's default device is a file sink, so the
// frames played can be compared with the frames of the window or of the synthesised file.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QSlider>

#include "app/support_dialog.h"

namespace {

// Points ALSA's default device at a file sink in folder for the lifetime of the object (sets
// ALSA_CONFIG_PATH and HOME; restores them afterwards). ALSA reads its configuration again when
// that path changes, so each sink takes effect for the next playback.
class AlsaFileSink {
public:
    explicit AlsaFileSink(const QString& folder)
        : output(folder + QStringLiteral("/played.raw"))
    {
        Save("ALSA_CONFIG_PATH");
        Save("HOME");
        const QString config = folder + QStringLiteral("/asound.conf");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QStringLiteral("pcm.!default { type file; slave.pcm { type null }; file \"%1\"; "
                                      "format raw }\n")
                           .arg(output)
                           .toUtf8());
        }
        setenv("ALSA_CONFIG_PATH", config.toUtf8().constData(), 1);
        setenv("HOME", folder.toUtf8().constData(), 1);
    }
    ~AlsaFileSink()
    {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    AlsaFileSink(const AlsaFileSink&) = delete;
    AlsaFileSink& operator=(const AlsaFileSink&) = delete;

    // The 16-bit samples that reached the device.
    std::vector<int16_t> Played() const
    {
        const std::vector<uint8_t> bytes = ReadAllBytes(output);
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

private:
    void Save(const char* name)
    {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    QString output;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DialogTest, PlayButtonsPlayTheWindowAndTheSynthesisedFile)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    ClickControl(*dlg, 1026); // N = 64
    ClickControl(*dlg, 1007); // phase from the second file
    dlg->Slider1->setValue(100);
    const QString out = PathOf("out.wav");
    prompts.saveAnswers.push_back(out);
    ClickControl(*dlg, 1020);
    ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
    ASSERT_TRUE(dlg->GetDlgItem(1021)->isEnabled());

    QDir(dir.path()).mkdir(QStringLiteral("sink1"));
    {
        AlsaFileSink sink(PathOf("sink1"));
        ClickControl(*dlg, 1021);
        ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
        const std::vector<uint8_t> file = ReadAllBytes(out);
        ASSERT_EQ(file.size(), 44u + 128u);
        std::vector<int16_t> written(64);
        std::memcpy(written.data(), file.data() + 44, 128);
        EXPECT_EQ(sink.Played(), written) << "button 1021 plays frames 0 .. N of the result";
    }

    QDir(dir.path()).mkdir(QStringLiteral("sink2"));
    {
        AlsaFileSink sink(PathOf("sink2"));
        ClickControl(*dlg, 1008);
        ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
        const std::vector<int16_t> source = TestSignal(kFramesOne, 0.31, 0.047, 1);
        const std::vector<int16_t> window(source.begin() + 100, source.begin() + 164);
        EXPECT_EQ(sink.Played(), window) << "button 1008 plays frames p .. p + N";
    }
    EXPECT_EQ(prompts.nWaitDepth, 0);
}

} // namespace
