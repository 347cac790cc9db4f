// Line plots: both files are what they claim to be (a PNG that cairo reads back, an SVG that parses
// as XML), and each series is drawn where its data says: the SVG holds a polyline through exactly
// the positions of its points, and the PNG has the series' colour at each of them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <cairo.h>
#include <unistd.h>

#include "plot/line_plot.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory and a log-x plot with two series over the same x values. The
// rising series stays inside the y range. The falling one dips to -0.15, just above yMin. The
// layout keeps its default values.
class LinePlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time from sharing or
        // removing each other's directory.
        dir = fs::temp_directory_path() / ("trevask-plot-" + std::to_string(getpid()));
        fs::create_directories(dir);
        plot.title = "ESTOI, hann";
        plot.xLabel = "window length, ms";
        plot.yLabel = "ESTOI";
        plot.bLogX = true;
        plot.yMin = -0.2;
        plot.series = {{"rising", {2, 8, 32, 128, 1024}, {0.05, 0.2, 0.45, 0.7, 0.9}},
                       {"falling", {2, 8, 32, 128, 1024}, {0.8, 0.62, 0.33, 0.1, -0.15}}};
    }
    // Removes the directory with everything the test wrote into it, including files from a failed
    // test.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    LinePlot plot;
    PlotLayout layout;
};

// Runs command through the shell and returns everything it prints on standard output, read in
// 4096-byte pieces. status gets pclose's result, which is 0 when the command exits with 0. If the
// pipe cannot be opened, status is -1 and the output is empty.
std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    std::array<char, 4096> buffer;
    // fread returns 0 at end of output or on error, which ends the loop.
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    status = pclose(pipe);
    return out;
}

// The points of a path made only of "M x y" and "L x y"; empty for any other path.
std::vector<PlotPoint> Polyline(const std::string& d)
{
    std::istringstream in(d);
    std::vector<PlotPoint> points;
    std::string op;
    while (in >> op) {
        PlotPoint p;
        // An operator must be M or L, followed by two numbers, and it must be M exactly when no
        // point has been read yet. So "M 1 2 L 3 4" gives two points, while "L 1 2" or "M 1 2 M 3
        // 4" gives none.
        if ((op != "M" && op != "L") || !(in >> p.x >> p.y) || (op == "M") != points.empty())
            return {};
        points.push_back(p);
    }
    return points;
}

TEST_F(LinePlotTest, SvgIsXmlWithEachCurveThroughItsPoints)
{
    const std::string path = (dir / "curve.svg").string();
    ASSERT_TRUE(WritePlotSvg(plot, layout, path));
    int status = 0;
    // The script prints the SVG's size on its first line, then one path's data per line. A
    // non-zero status means it could not parse the file.
    const std::string out = RunCommand(std::string(TREVASK_PYTHON) + " " + TREVASK_TESTS_DIR + "/plot/svg_paths.py " + path, status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string size;
    std::getline(lines, size);
    // Takes the size with or without a "pt" unit.
    EXPECT_TRUE(size == "760 480" || size == "760pt 480pt") << size;
    std::vector<std::vector<PlotPoint>> polylines;
    for (std::string line; std::getline(lines, line);)
        if (auto points = Polyline(line); points.size() > 2)
            polylines.push_back(points);
    for (const PlotSeries& s : plot.series) {
        SCOPED_TRACE(s.label);
        int found = 0;
        for (const auto& points : polylines) {
            if (points.size() != s.x.size())
                continue;
            bool bSame = true;
            for (size_t k = 0; k < points.size(); ++k) {
                const PlotPoint expected = PlotPosition(plot, layout, s.x[k], s.y[k]);
                bSame = bSame && std::abs(points[k].x - expected.x) < 0.01 && std::abs(points[k].y - expected.y) < 0.01;
            }
            // Counts every matching polyline, so a series drawn twice fails just as one not drawn
            // does.
            found += bSame;
        }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(LinePlotTest, PositionsFollowALogarithmicAxis)
{
    // Equal ratios are equal distances; values at yMin and yMax lie on the frame's edges.
    const double a = PlotPosition(plot, layout, 2, 0).x, b = PlotPosition(plot, layout, 32, 0).x,
                 c = PlotPosition(plot, layout, 512, 0).x;
    // With a log x axis, 2 to 32 and 32 to 512 are both a factor of 16, so both must span the same
    // width.
    EXPECT_NEAR(b - a, c - b, 1e-9);
    EXPECT_GT(b, a);
    EXPECT_NEAR(PlotPosition(plot, layout, 2, plot.yMin).y, layout.height - layout.bottom, 1e-9);
    EXPECT_NEAR(PlotPosition(plot, layout, 2, plot.yMax).y, layout.top, 1e-9);
    const double left = layout.left, right = layout.width - layout.right;
    // The x data range is inset by the same amount at both ends of the frame, and not drawn on the
    // frame's edge.
    EXPECT_NEAR(a - left, right - PlotPosition(plot, layout, 1024, 0).x, 1e-9);
    EXPECT_GT(a, left);
}

TEST_F(LinePlotTest, PngHasEachSeriesColourAtItsPoints)
{
    const std::string path = (dir / "curve.png").string();
    ASSERT_TRUE(WritePlotPng(plot, layout, path));
    std::ifstream in(path, std::ios::binary);
    std::string head(24, '\0');
    in.read(head.data(), 24);
    // The fixed 8-byte PNG signature must come first, then the first chunk's 4-byte length, then
    // its type IHDR at byte 12.
    EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(head.substr(12, 4), "IHDR");

    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 760);
    EXPECT_EQ(cairo_image_surface_get_height(image), 480);
    // cairo requires a flush before pixel data is read directly.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const auto pixel = [&](double x, double y) {
        // Coordinates are cut to whole pixels. Each pixel is one native-endian 32-bit word with
        // red, green and blue in bits 16, 8 and 0.
        const uint32_t v = *reinterpret_cast<const uint32_t*>(data + static_cast<int>(y) * stride + 4 * static_cast<int>(x));
        return PlotColour{static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
    };
    for (size_t i = 0; i < plot.series.size(); ++i) {
        const PlotSeries& s = plot.series[i];
        const PlotColour want = SeriesColour(i);
        for (size_t k = 0; k < s.x.size(); ++k) {
            const PlotPoint p = PlotPosition(plot, layout, s.x[k], s.y[k]);
            const PlotColour got = pixel(p.x, p.y);
            // The sum of channel differences may reach 12, which leaves room for antialiased edges
            // at the sampled pixel.
            EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 12)
                << s.label << " point " << k;
        }
    }
    // Away from the curves the picture is white.
    const PlotColour corner = pixel(layout.width - 5, layout.height - 5);
    EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255);
    cairo_surface_destroy(image);
}

TEST_F(LinePlotTest, AnUnwritablePathIsRefused)
{
    // The directories "no/such" do not exist, and both writers must report failure rather than
    // create them.
    EXPECT_FALSE(WritePlotSvg(plot, layout, (dir / "no" / "such" / "x.svg").string()));
    EXPECT_FALSE(WritePlotPng(plot, layout, (dir / "no" / "such" / "x.png").string()));
}

} // namespace
