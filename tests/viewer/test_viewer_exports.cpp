// The viewer's CSV export is trevask-cli's spectrum table: for the same file and window both write
// the same bytes, table and sidecar; a table whose sidecar cannot be written is not written either.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cmath>
#include <string>
#include <vector>

#include "support_viewer.h"
#include "support_wav.h"

namespace {

using namespace viewer_test;

// Returns the whole file, or the marker "(missing)" when it cannot be opened, so a comparison
// against a real table fails rather than the test stopping.
QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Runs trevask-cli with args; its standard output, or "(failed)".
QByteArray RunCli(const QStringList& args)
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C keeps the child's output independent of the caller's locale settings.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(TREVASK_CLI), args);
    // A run that passes 60 s, crashes or exits non-zero gives "(failed) " plus its standard error,
    // which never equals a table and puts the reason in the test message.
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return "(failed) " + cli.readAllStandardError();
    return cli.readAllStandardOutput();
}

// One test case: the sound's format and content, and the analysis window of N samples taken at
// frame nPos.
struct Window {
    const char* name;
    uint16_t nChannels;
    uint32_t nRate;
    int nFrames;
    bool bSilent;
    int N;
    int nPos;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

class ViewerAndCli : public ::testing::TestWithParam<Window> {};

TEST_P(ViewerAndCli, WriteTheSameTableAndSidecarForTheSameWindow)
{
    const Window& w = GetParam();
    TempDir dir;
    const std::string sound = dir.File("a.wav");
    // Interleaved samples, nFrames × nChannels values, all zero unless filled below.
    std::vector<int16_t> samples(static_cast<size_t>(w.nFrames) * w.nChannels, 0);
    // The two sines peak at 9000 + 3000 = 12000 together, inside the int16 range.
    if (!w.bSilent)
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(std::lround(9000.0 * std::sin(0.037 * i) + 3000.0 * std::sin(0.61 * i)));
    WriteWholeFile(sound, Pcm16File(samples, w.nChannels, w.nRate));

    ViewerFixture f(w.N);
    CWaveSpectrum& viewer = *f.viewer;
    ASSERT_TRUE(viewer.Open(sound));
    viewer.ComputeSpectrum(w.nPos);
    const std::string fromViewer = dir.File("viewer.csv"), fromCli = dir.File("cli.csv");
    ASSERT_TRUE(viewer.SaveCsv(QString::fromStdString(fromViewer)));

    const QStringList args = {QStringLiteral("spectrum"), QString::fromStdString(sound), QStringLiteral("--pos"),
                              QString::number(w.nPos), QStringLiteral("--n"), QString::number(w.N)};
    // With -o the CLI writes the file and prints nothing, so an empty result means success and
    // anything else is the failure text.
    ASSERT_EQ(RunCli(args + QStringList{QStringLiteral("-o"), QString::fromStdString(fromCli)}), QByteArray());
    const QByteArray table = ReadAll(fromViewer);
    // One newline per table row, e.g. N = 256 gives 129.
    EXPECT_EQ(table.count('\n'), w.N / 2 + 1);
    EXPECT_TRUE(table == ReadAll(fromCli)) << "the tables differ";
    EXPECT_EQ(ReadAll(fromViewer + ".json"), ReadAll(fromCli + ".json"));
    // Without -o the CLI prints the table, which must match the viewer's file byte for byte.
    EXPECT_TRUE(RunCli(args) == table) << "standard output differs";
    // Silence gives zeros and a level of -inf in the row of bin 4, which lies at 125 Hz.
    if (w.bSilent) {
        EXPECT_TRUE(table.contains("\n4,125,0,-inf,0\n")); // 8000 Hz, N = 256: 31.25 Hz per bin
    }
}

// The last argument names each instance after Window::name, so failures report the case.
INSTANTIATE_TEST_SUITE_P(Windows, ViewerAndCli,
                         ::testing::Values(Window{"Mono", 1, 22050, 5000, false, 1024, 300},
                                           Window{"StereoAtTheLastPosition", 2, 44100, 3000, false, 64, 3000},
                                           Window{"Silence", 1, 8000, 100, true, 256, 0},
                                           Window{"LargestN", 1, 48000, 70000, false, 65536, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerCsvExport, ATableWhoseSidecarCannotBeWrittenIsNotWrittenAndIsReported)
{
    TempDir dir;
    const std::string sound = dir.File("a.wav");
    WriteWholeFile(sound, Pcm16File(std::vector<int16_t>(2000, 1000), 1, 8000));
    ViewerFixture f(64);
    ASSERT_TRUE(f.viewer->Open(sound));
    f.viewer->ComputeSpectrum(0);
    const QString table = QString::fromStdString(dir.File("s.csv"));
    ASSERT_TRUE(QDir().mkdir(table + QStringLiteral(".json"))); // a folder where the sidecar goes
    RecordedNotices notices;
    // Saving fails and posts exactly one notice naming the table's path.
    EXPECT_FALSE(f.viewer->SaveCsv(table));
    EXPECT_EQ(notices.texts, (std::vector<std::string>{"Не удалось сохранить файл -\n" + table.toStdString()}));
    EXPECT_FALSE(QFile::exists(table));
    // Neither the table nor any temporary file remains, only the sound and the blocking folder.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "s.csv.json"}));
}

} // namespace
