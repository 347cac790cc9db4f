// The play buttons through a real playback path: ALSA's default device is a file sink, so the
// frames played can be compared with the frames of the window or of the synthesised file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QSlider>
#include <QStringList>
#include <QTest>

#include <sndfile.h>

#include "app/background_player.h"
#include "app/alsa_file_sink.h"
#include "app/dlg_ids.h"
#include "app/support_dialog.h"
#include "playback/playback_resources.h"
#include "playback/sndfile_frames.h"
#include "sound/xwave.h"

namespace {

struct PlayedFormat {
    const char* extension; // names the format to sox
    bool bAsFloat;         // the device plays it as floats (not 16-bit PCM, not MPEG audio)
    const char* szName;    // the format's name in the information line
    bool bBits;            // the line gives the bits of a stored sample
};

class DialogPlaysFormat : public DialogTest, public ::testing::WithParamInterface<PlayedFormat> {};

// A file of a format libsndfile reads (not RIFF WAVE) plays from the dialog's play button: the
// frames of the window, as libsndfile decodes them, reach the device, and nothing is refused. Its
// information line names the format, and gives bits only where stored samples have them.
TEST_P(DialogPlaysFormat, PlaysTheWindowOfTheFile)
{
    const PlayedFormat f = GetParam();
    // 2 s of two tones at 16 kHz, stereo, made into the format by sox.
    const int nFrames = 32000;
    std::vector<int16_t> source;
    const std::vector<int16_t> left = TestSignal(nFrames, 0.03, 0.011, 7);
    const std::vector<int16_t> right = TestSignal(nFrames, 0.02, 0.017, 8);
    for (int i = 0; i < nFrames; ++i) {
        source.push_back(left[static_cast<size_t>(i)]);
        source.push_back(right[static_cast<size_t>(i)]);
    }
    {
        // WriteWav16 writes mono; the stereo source goes through sox's raw input.
        QFile raw(PathOf("source.raw"));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write(reinterpret_cast<const char*>(source.data()), static_cast<qint64>(source.size() * 2));
    }
    const QString path = PathOf(QStringLiteral("sound.") + QString::fromLatin1(f.extension));
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("raw"),
                                 QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-e"),
                                 QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"),
                                 QStringLiteral("-c"), QStringLiteral("2"), PathOf("source.raw"), path}),
              0)
        << "sox could not make the " << f.extension << " file";

    OpenFile(1, path);
    ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
    const QString info = dlg->pInfo1->text();
    const QStringList lines = info.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << info.toStdString();
    EXPECT_TRUE(lines[2].startsWith(QString::fromLatin1(f.szName) + QStringLiteral(", 16000 "))) << info.toStdString();
    EXPECT_EQ(lines[2].contains(QStringLiteral("бит")), f.bBits) << info.toStdString();
    EXPECT_FALSE(lines[2].contains(QStringLiteral(" 0 бит"))) << info.toStdString();
    ClickControl(*dlg, IDC_N4096);
    const int p = 9000;
    dlg->Slider1->setValue(p);
    ASSERT_EQ(dlg->Slider1->value(), p);
    QDir(dir.path()).mkdir(QStringLiteral("sink"));
    AlsaFileSink sink(PathOf("sink"));
    ClickControl(*dlg, IDC_PLAY1);
    WaitForPlayToEnd();
    ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
    const size_t first = static_cast<size_t>(p) * 2;
    const size_t count = 4096u * 2;
    if (f.bAsFloat) {
        const std::vector<float> decoded = SndfileFrames<float>(path.toStdString());
        ASSERT_GE(decoded.size(), first + count);
        const std::vector<float> window(decoded.begin() + static_cast<std::ptrdiff_t>(first),
                                        decoded.begin() + static_cast<std::ptrdiff_t>(first + count));
        EXPECT_TRUE(SamplesOfBytes<float>(sink.PlayedBytes()) == window) << "frames p .. p + N of the file";
    } else {
        const std::vector<int16_t> decoded = SndfileFrames<int16_t>(path.toStdString());
        ASSERT_GE(decoded.size(), first + count);
        const std::vector<int16_t> window(decoded.begin() + static_cast<std::ptrdiff_t>(first),
                                          decoded.begin() + static_cast<std::ptrdiff_t>(first + count));
        EXPECT_TRUE(sink.Played() == window) << "frames p .. p + N of the file";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DialogPlaysFormat,
                         ::testing::Values(PlayedFormat{"flac", false, "FLAC", true},
                                           PlayedFormat{"ogg", true, "Ogg Vorbis", false},
                                           PlayedFormat{"mp3", false, "MP3", false},
                                           PlayedFormat{"aiff", false, "AIFF", true}),
                         [](const ::testing::TestParamInfo<PlayedFormat>& info) {
                             return std::string(info.param.extension);
                         });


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
        WaitForPlayToEnd();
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
        WaitForPlayToEnd();
        ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
        const std::vector<int16_t> source = TestSignal(kFramesOne, 0.31, 0.047, 1);
        const std::vector<int16_t> window(source.begin() + 100, source.begin() + 164);
        EXPECT_EQ(sink.Played(), window) << "button 1008 plays frames p .. p + N";
    }
    EXPECT_EQ(prompts.nWaitDepth, 0);
}

// While a sound plays, its button reads as a stop button and a second click stops it; the dialog
// takes other commands meanwhile; closing the dialog stops the sound.
TEST_F(DialogTest, APlayingButtonReadsAsStopAndStopsItsSound)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    QDir(dir.path()).mkdir(QStringLiteral("sink"));
    AlsaFileSink sink(PathOf("sink"));
    QAbstractButton* play1 = ButtonOf(*dlg, 1008);
    QAbstractButton* play2 = ButtonOf(*dlg, 1009);
    ClickControl(*dlg, 1008);
    EXPECT_TRUE(dlg->Player().IsPlaying());
    EXPECT_EQ(play1->text(), QStringLiteral("Остановить"));
    EXPECT_EQ(play2->text(), QStringLiteral("Воспроизвести"));
    EXPECT_EQ(prompts.nWaitDepth, 0) << "no wait cursor while the sound plays";

    ClickControl(*dlg, 1008);
    EXPECT_FALSE(dlg->Player().IsPlaying());
    EXPECT_EQ(play1->text(), QStringLiteral("Воспроизвести"));
    const std::vector<int16_t> source = TestSignal(kFramesOne, 0.31, 0.047, 1);
    const std::vector<int16_t> played = sink.Played();
    ASSERT_LE(played.size(), source.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), source.begin()))
        << "a stopped play has played a beginning of the window";

    // Another button stops the current sound first and plays its own.
    ClickControl(*dlg, 1008);
    ClickControl(*dlg, 1009);
    EXPECT_EQ(play1->text(), QStringLiteral("Воспроизвести"));
    EXPECT_EQ(play2->text(), QStringLiteral("Остановить"));
    EXPECT_EQ(dlg->Player().PlayingTag(), 1009);
    WaitForPlayToEnd();
    EXPECT_EQ(play2->text(), QStringLiteral("Воспроизвести"));
    const std::vector<int16_t> second = TestSignal(kFramesTwo, 0.13, 0.71, 2);
    EXPECT_EQ(sink.Played(), second) << "the second window played whole, N beyond the file";

    ClickControl(*dlg, 1009);
    ASSERT_TRUE(dlg->Player().IsPlaying());
    dlg->reject();
    EXPECT_FALSE(dlg->Player().IsPlaying()) << "closing the dialog stops the sound";
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
}

// A device error of a background play shows the same text, with the warning icon, as a play on
// the dialog's own thread shows.
TEST_F(DialogTest, ADeviceErrorOfABackgroundPlayIsShownAsBefore)
{
    OpenFile(1, PathOf("one.wav"));
    ASSERT_TRUE(QFile::remove(PathOf("one.wav"))); // the device opens the file by its path
    QDir(dir.path()).mkdir(QStringLiteral("sink"));
    AlsaFileSink sink(PathOf("sink"));
    QString buttonWhileShown;
    prompts.onShow = [&](const ScriptedPrompts::Shown&) { buttonWhileShown = ButtonOf(*dlg, 1008)->text(); };
    ClickControl(*dlg, 1008);
    WaitForPlayToEnd();
    prompts.onShow = nullptr;
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, NoticeIcon::Warning);
    EXPECT_EQ(buttonWhileShown, QStringLiteral("Воспроизвести")) << "the sound has ended when its error shows";

    struct PathWave : CXWave {
        explicit PathWave(const std::string& path) { strPath = path; }
    } direct(PathOf("one.wav").toStdString());
    direct.PlayRange(0, 64);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, prompts.shown[1].text);
    EXPECT_EQ(prompts.shown[1].icon, NoticeIcon::Warning);
    EXPECT_EQ(ButtonOf(*dlg, 1008)->text(), QStringLiteral("Воспроизвести"));
}

// A sink as slow as its reader: ALSA's file sink writes into a FIFO that a thread of the test
// drains only when told to. Until then the playing thread is held inside the device, as a slow
// sound card holds it while its buffers play out.
class SlowFifoReader {
public:
    explicit SlowFifoReader(const QString& fifoPath)
    {
        // Opened without waiting for a writer, and kept open, so that the sink's own opens of the
        // FIFO never wait for a reader.
        fd = open(fifoPath.toUtf8().constData(), O_RDONLY | O_NONBLOCK);
        thread = std::thread([this] {
            // A Stop that waited for the device would never return before this reads; after 10 s
            // the reader gives in, so that such a fault fails the test instead of hanging it.
            for (int i = 0; i < 1000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bReleasedInTime = release.load();
            while (!done)
                Drain(50);
            Drain(0);
        });
    }
    ~SlowFifoReader()
    {
        release = true;
        done = true;
        if (thread.joinable())
            thread.join();
        if (fd >= 0)
            close(fd);
    }
    SlowFifoReader(const SlowFifoReader&) = delete;
    SlowFifoReader& operator=(const SlowFifoReader&) = delete;

    bool IsOpen() const { return fd >= 0; }
    // Bytes written into the FIFO and not yet read.
    int Waiting() const
    {
        int n = 0;
        return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
    }
    void Release() { release = true; }
    // Reads what is left and ends the thread; then the samples read, in order.
    std::vector<int16_t> Finish()
    {
        release = true;
        done = true;
        thread.join();
        std::vector<int16_t> samples(bytes.size() / 2);
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
    bool ReleasedInTime() const { return bReleasedInTime; }

private:
    void Drain(int timeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(fd, buffer, sizeof buffer)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        if (got == 0) // no writer at the moment: poll would report that at once
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    int fd = -1;
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    bool bReleasedInTime = false;
    std::vector<uint8_t> bytes;
    std::thread thread;
};

// Stop returns while the device still holds the playing thread; the device is closed on that
// thread, a play started meanwhile waits for it and then plays whole, and nothing stays open.
TEST_F(DialogTest, StopDoesNotWaitForASlowDevice)
{
    // 10 s at 8000 Hz: more than the FIFO and the device's buffers hold.
    const int nFrames = 80000;
    const std::vector<int16_t> longSound = TestSignal(nFrames, 0.31, 0.047, 5);
    WriteWav16(PathOf("long.wav"), 8000, longSound);
    QDir(dir.path()).mkdir(QStringLiteral("sink"));
    ASSERT_EQ(mkfifo(PathOf("sink/played.raw").toUtf8().constData(), 0600), 0);
    SlowFifoReader reader(PathOf("sink/played.raw"));
    ASSERT_TRUE(reader.IsOpen());
    AlsaFileSink sink(PathOf("sink"));

    BackgroundPlayer player;
    player.Play(PathOf("long.wav").toStdString(), 0, nFrames, 1);
    // The FIFO fills up to its capacity (64 KiB) and the playing thread waits in the device.
    for (int i = 0; i < 1000 && reader.Waiting() < 60000; ++i)
        QTest::qWait(10);
    ASSERT_GE(reader.Waiting(), 60000) << "the sink never filled";

    player.Stop();
    reader.Release();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.IsClosing()) << "the device is closed on the playing thread";

    // A play started while the stopped one still closes its device waits for it.
    player.Play(PathOf("two.wav").toStdString(), 0, kFramesTwo, 2);
    EXPECT_EQ(player.PlayingTag(), 2);
    for (int i = 0; i < 2000 && player.IsPlaying(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(player.IsPlaying()) << "the second play did not end";
    EXPECT_FALSE(player.IsClosing());
    const std::vector<int16_t> played = reader.Finish();
    EXPECT_TRUE(reader.ReleasedInTime()) << "Stop waited for the device to take its frames";

    const std::vector<int16_t> second = TestSignal(kFramesTwo, 0.13, 0.71, 2);
    ASSERT_GE(played.size(), second.size());
    const size_t nFirst = played.size() - second.size();
    EXPECT_TRUE(std::equal(second.begin(), second.end(), played.begin() + static_cast<std::ptrdiff_t>(nFirst)))
        << "the second play follows the first and plays whole";
    ASSERT_LT(nFirst, longSound.size()) << "the stopped play was cut off";
    EXPECT_TRUE(std::equal(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(nFirst), longSound.begin()))
        << "the stopped play played a beginning of its range";

    const PlaybackResources open = PlaybackOpenResources();
    EXPECT_EQ(open.nDevices, 0);
    EXPECT_EQ(open.nSoundFiles, 0);
    EXPECT_EQ(open.nStreams, 0);
    EXPECT_EQ(open.nAudioSessions, 0);
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
}

} // namespace
