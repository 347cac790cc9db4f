// trevask-cli spectrogram: the matrix it writes (.npy, .csv) holds the core's levels, the picture is
// a PNG of the asked size with its axes and colour bar around it, and options that mean nothing are
// usage errors that write nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include <cairo.h>

#include "core/spectrogram.h"
#include "core/spectrogram_picture.h"
#include "support_cli.h"

namespace fs = std::filesystem;

namespace {

class SpectrogramCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A two-channel sound of 9000 frames at 8000 Hz.
        WriteWholeFile(dir.File("a.wav"), Pcm16File(TestSamples(9000, 0.05, 0.4, 1, 2), 2, 8000));
    }
    // The core's levels for the command's defaults at 8000 Hz (23 ms = 184 samples, hop 46).
    std::vector<float> CoreLevels(int& frames, int& bins)
    {
        SpectrogramSettings s;
        s.L = 184;
        s.H = 46;
        std::vector<float> levels;
        // The callback appends each block's power as levels, frame by frame, giving a row-major
        // frames × bins matrix; it returns true for every block.
        const SpectrogramOutcome o = RunSpectrogram(dir.File("a.wav"), s, 1, {}, [&](const SpectrogramBlock& b) {
            for (size_t i = 0; i < static_cast<size_t>(b.nFrames) * static_cast<size_t>(b.bins); ++i)
                levels.push_back(LevelDb(b.power[i]));
            return true;
        });
        EXPECT_EQ(o.status, SpectrogramStatus::Done);
        // Frames and bins come from the run's layout, for checking the matrix shape and row width.
        frames = static_cast<int>(o.layout.nFrames);
        bins = o.layout.geometry.Bins();
        return levels;
    }
    TempDir dir;
};

uint32_t BigEndian32(const Bytes& b, size_t at)
{
    // Reads four bytes with the most significant byte first, as PNG stores its integers.
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | uint32_t{b[at + 3]};
}

TEST_F(SpectrogramCliTest, TheMatrixFilesHoldTheCoresLevels)
{
    int frames = 0, bins = 0;
    const std::vector<float> levels = CoreLevels(frames, bins);

    // The upper-case extension must still select .npy, and the run with -j 2 must still equal the
    // levels the helper computes.
    const CliRun npy = RunCli({"spectrogram", "a.wav", "-o", "m.NPY", "-j", "2"}, dir.Path().string());
    ASSERT_EQ(npy.nStatus, 0) << npy.err;
    const Bytes b = ReadWholeFile(dir.File("m.NPY"));
    ASSERT_GT(b.size(), 10u);
    // The NumPy magic followed by format version 1.0.
    EXPECT_EQ(std::memcmp(b.data(), "\x93NUMPY\x01\x00", 8), 0);
    // The header length is a little-endian 16-bit number in bytes 8 and 9.
    const size_t headerLength = b[8] | (b[9] << 8);
    // Padding of the header puts the data at a multiple of 64 bytes.
    EXPECT_EQ((10 + headerLength) % 64, 0u);
    const std::string header(b.begin() + 10, b.begin() + 10 + static_cast<long>(headerLength));
    EXPECT_NE(header.find("'shape': (" + std::to_string(frames) + ", " + std::to_string(bins) + ")"), std::string::npos)
        << header;
    ASSERT_EQ(b.size(), 10 + headerLength + levels.size() * 4);
    // The raw bytes are compared with the host's floats: four bytes per level, in the same
    // row-major order, directly after the header.
    EXPECT_EQ(std::memcmp(b.data() + 10 + headerLength, levels.data(), levels.size() * 4), 0);

    const CliRun csv = RunCli({"spectrogram", "a.wav", "-o", "m.csv"}, dir.Path().string());
    ASSERT_EQ(csv.nStatus, 0) << csv.err;
    const Bytes text = ReadWholeFile(dir.File("m.csv"));
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::string line;
    std::getline(lines, line);
    // The header row starts with the time column and then bin 0.
    EXPECT_EQ(line.rfind("time_s,0,", 0), 0u) << line;
    int rows = 0;
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::string cell;
        std::vector<double> values;
        while (std::getline(cells, cell, ','))
            values.push_back(std::stod(cell));
        // Each row holds its time followed by one value per bin.
        ASSERT_EQ(values.size(), static_cast<size_t>(bins) + 1);
        for (int k = 0; k < bins; ++k)
            ASSERT_NEAR(values[static_cast<size_t>(k) + 1], levels[static_cast<size_t>(rows * bins + k)], 1e-4);
        ++rows;
    }
    EXPECT_EQ(rows, frames);
}

TEST_F(SpectrogramCliTest, ThePictureIsAPngOfTheAskedSizeInEitherLanguage)
{
    for (const char* locale : {"C", "en_US.UTF-8"}) {
        // Removing the file first means each locale's run must write a new picture.
        fs::remove(dir.File("p.png"));
        const CliRun run = RunCli({"spectrogram", "a.wav", "-o", "p.png", "--width", "300", "--height", "120",
                                   "--log-frequency", "--span", "60"},
                                  dir.Path().string(), locale);
        ASSERT_EQ(run.nStatus, 0) << run.err;
        const Bytes b = ReadWholeFile(dir.File("p.png"));
        ASSERT_GT(b.size(), 24u);
        // The PNG signature; bytes 16 to 23 hold the width and height from the IHDR chunk.
        EXPECT_EQ(std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        // The plot with its margins: axes left and below, the colour bar and its scale at the right.
        EXPECT_EQ(BigEndian32(b, 16), 300u + 190u);
        EXPECT_EQ(BigEndian32(b, 20), 120u + 76u);
    }
}

// A sound of digital silence: every cell of the plot in the colour bar's floor colour (not its
// brightest), under a bar that reads below full scale.
TEST_F(SpectrogramCliTest, SilencePaintsInTheFloorsColour)
{
    // One second of zeros at 8000 Hz.
    WriteWholeFile(dir.File("silence.wav"), Pcm16File(std::vector<int16_t>(8000, 0), 1, 8000));
    const CliRun run = RunCli({"spectrogram", "silence.wav", "-o", "s.png", "--width", "64", "--height", "32"},
                              dir.Path().string());
    ASSERT_EQ(run.nStatus, 0) << run.err;
    cairo_surface_t* png = cairo_image_surface_create_from_png(dir.File("s.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // Gives the full picture size and the plot's rectangle within it for a 64 × 32 plot.
    const SpectrogramPictureLayout layout = LayoutAroundPlot(64, 32);
    ASSERT_EQ(cairo_image_surface_get_width(png), layout.width);
    // Cairo's stride is in bytes and may exceed the width; dividing by 4 gives 32-bit pixels per
    // row.
    const int stride = cairo_image_surface_get_stride(png) / 4;
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png));
    const Rgb floor = ViridisColour(0.0);
    // Cairo's ARGB32 pixels keep red, green and blue in the low 24 bits, so the mask below drops
    // alpha before comparing.
    const uint32_t floorPixel = (uint32_t{floor.r} << 16) | (uint32_t{floor.g} << 8) | floor.b;
    int others = 0;
    for (int y = 0; y < layout.plot.height; ++y)
        for (int x = 0; x < layout.plot.width; ++x)
            others += (pixels[static_cast<size_t>(layout.plot.y + y) * static_cast<size_t>(stride) + static_cast<size_t>(layout.plot.x + x)] &
                       0xFFFFFFu) != floorPixel;
    cairo_surface_destroy(png);
    EXPECT_EQ(others, 0);
    // The bar's floor, as the picture's auto floor gives it, is the span below full scale.
    EXPECT_EQ(AutoLevelFloor(kSilentLevelDb, 90.0f), -90.0f);
}

TEST_F(SpectrogramCliTest, OptionsThatMeanNothingWriteNothing)
{
    // kept.png exists beforehand; the last case targets it without --force and must exit with 1
    // and leave it alone.
    WriteWholeFile(dir.File("kept.png"), Bytes{'k'});
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Each case must fail with its status, say something on standard error, and leave only a.wav
    // and kept.png in the folder.
    for (const Case& c : std::vector<Case>{
             {{"-o", "x.txt"}, 2},
             {{"-o", "x.png", "--span", "0"}, 2},
             {{"-o", "x.png", "--span", "nan"}, 2},
             {{"-o", "x.png", "--floor", "inf"}, 2},
             {{"-o", "x.png", "--width", "8"}, 2},
             {{"-o", "x.png", "--length", "10"}, 2},
             {{"-o", "x.png", "--length", "abc"}, 2},
             {{"-o", "x.png", "--hop", "0"}, 2},
             {{"-o", "x.png", "--window", "kaiser:-2"}, 2},
             {{"-o", "x.png", "--pad", "3"}, 2},
             {{"-o", "kept.png"}, 1},
         }) {
        std::vector<std::string> args{"spectrogram", "a.wav"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args, dir.Path().string(), "en_US.UTF-8");
        EXPECT_EQ(run.nStatus, c.status) << c.args[1] << " " << run.err;
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.wav", "kept.png"})) << c.args[1];
    }
    EXPECT_EQ(ReadWholeFile(dir.File("kept.png")), Bytes{'k'});
    // An input that is missing fails with status 1, not as a usage error, and the message names
    // it.
    const CliRun missing = RunCli({"spectrogram", "none.wav", "-o", "x.png"}, dir.Path().string(), "en_US.UTF-8");
    EXPECT_EQ(missing.nStatus, 1);
    EXPECT_NE(missing.err.find("none.wav"), std::string::npos) << missing.err;
}

} // namespace
