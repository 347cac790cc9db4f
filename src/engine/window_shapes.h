// The analysis windows of the short-time analysis: their shapes, their parameters, and their values.
//
// Windows are periodic (DFT-even): a window of length L is the symmetric window of length L + 1
// without its last value, so that windows hopped by a divisor of L add up to a constant where the
// shape allows it. These are the windows scipy.signal.get_window(shape, L) gives (fftbins=True).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class WindowShape {
    Rectangular,
    Hann,
    Hamming,
    Blackman,
    Gaussian,      // parameter: standard deviation sigma in samples (> 0)
    Kaiser,        // parameter: beta (>= 0)
    DolphChebyshev // parameter: side-lobe attenuation in dB (> 0)
};

struct WindowSpec {
    WindowShape shape = WindowShape::Hann;
    double param = 0.0; // see WindowShape; ignored by the shapes without a parameter
};

// Whether the shape takes a parameter, and its default ("gaussian": sigma = L/8 is taken when the
// parameter is 0; "kaiser": 8.6; "chebwin": 100 dB).
bool ShapeHasParameter(WindowShape shape);

// Names as the command line and recipes write them: "rect", "hann", "hamming", "blackman",
// "gaussian", "kaiser", "chebwin".
const char* ShapeName(WindowShape shape);
std::optional<WindowShape> ShapeFromName(std::string_view name);

// Whether window's parameter is allowed (finite, in the shape's range).
bool IsValidWindowParameter(const WindowSpec& window);

// The L values of the window (L >= 1), in double precision, largest value 1 for every shape but
// the rectangular (all 1). Cost O(L), except the Dolph-Chebyshev window: O(L^2) (about a second at
// L = 65536).
std::vector<double> MakeWindow(const WindowSpec& window, int L);
