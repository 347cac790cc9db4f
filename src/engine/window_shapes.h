// The analysis windows of the short-time analysis: their shapes, their parameters, and their values.
//
// Windows are periodic (DFT-even): a window of length L is the symmetric window of length L + 1
// without its last value, so that windows hopped by a divisor of L add up to a constant where the
// shape allows it. These are the windows scipy.signal.get_window(shape, L) gives (fftbins=True).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class WindowShape {
    Rectangular,
    Hann,
    Hamming,
    Blackman,
    Gaussian,      // parameter: standard deviation sigma in samples (> 0; 0 stands for L/8)
    Kaiser,        // parameter: beta (>= 0; 0 is the rectangular window)
    DolphChebyshev // parameter: side-lobe attenuation in dB (> 0)
};

// Every shape, in the order the program lists them.
inline constexpr WindowShape kWindowShapes[] = {WindowShape::Rectangular, WindowShape::Hann,
                                                WindowShape::Hamming,     WindowShape::Blackman,
                                                WindowShape::Gaussian,    WindowShape::Kaiser,
                                                WindowShape::DolphChebyshev};

struct WindowSpec {
    WindowShape shape = WindowShape::Hann;
    double param = 0.0; // see WindowShape; ignored by the shapes without a parameter
};

// Whether the shape takes a parameter.
bool ShapeHasParameter(WindowShape shape);
// The parameter a shape gets when none is given: "kaiser" 8.6, "chebwin" 100 dB, "gaussian" 0,
// which stands for sigma = L/8 (a sigma of 0 is no window); 0 for the shapes without one.
double DefaultWindowParameter(WindowShape shape);
inline WindowSpec DefaultWindowSpec(WindowShape shape) { return WindowSpec{shape, DefaultWindowParameter(shape)}; }

// The values a user may give a shape's parameter: low .. high, low itself excluded when bLowOpen
// (gaussian (0, 65536], kaiser [0, 700], chebwin (0, 1000]).
struct WindowParameterRange {
    double low = 0.0;
    double high = 0.0;
    bool bLowOpen = false;
    bool Holds(double value) const { return (bLowOpen ? value > low : value >= low) && value <= high; }
};
WindowParameterRange ParameterRange(WindowShape shape);

// Names as the command line and recipes write them: "rect", "hann", "hamming", "blackman",
// "gaussian", "kaiser", "chebwin".
const char* ShapeName(WindowShape shape);
std::optional<WindowShape> ShapeFromName(std::string_view name);

// Whether window's parameter is allowed: in the shape's range, or gaussian's 0 (sigma = L/8).
bool IsValidWindowParameter(const WindowSpec& window);

// The L values of the window (L >= 1), in double precision, largest value 1 for every shape but
// the rectangular (all 1). Cost O(L), except the Dolph-Chebyshev window: O(L^2) (about a second at
// L = 65536).
std::vector<double> MakeWindow(const WindowSpec& window, int L);

// The same window, built once and shared: the last few windows asked for are kept, so that the
// checks, the analysis and every thread of one request use one build (a Dolph-Chebyshev window of
// 65536 values takes seconds). Thread-safe; a window asked for while it is being built is waited for.
std::shared_ptr<const std::vector<double>> SharedWindow(const WindowSpec& window, int L);

// How many windows MakeWindow has built in this process (for tests of the sharing above).
uint64_t WindowsBuilt();
