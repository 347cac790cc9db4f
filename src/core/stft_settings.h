// The settings of a short-time analysis, shared by the synthesis (core/stft_synthesis.h), the
// spectrogram (core/spectrogram.h) and every front end: the window's shape and parameter, its
// length L, the hop H and the zero padding, with their one check, their one reading from the words
// people type ("kaiser:8.6", "32ms" or "1024", "1/4" or "256", "2"), the rule from milliseconds to
// samples, the lists the front ends offer, and the shapes' names (for files and the command line)
// and display texts (in the program's language).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/stft.h"
#include "engine/window_shapes.h"

inline constexpr int kStftLeastLength = 16;
inline constexpr int kStftLargestLength = kMaxFFTSize;
// The hops offered as fractions of L ("1/2", "1/4", "1/8"), and the paddings.
inline constexpr int kStftHopFractions[] = {2, 4, 8};
inline constexpr int kStftPadFactors[] = {1, 2, 4};
// The default lengths: of the synthesis's window, and of the spectrogram's.
inline constexpr double kStftDefaultLengthMs = 32.0;
inline constexpr double kSpectrogramDefaultLengthMs = 23.0;

// "32ms": a length of ms milliseconds as its word.
std::string StftMillisecondsText(double ms);

struct StftSettings {
    WindowSpec window = DefaultWindowSpec(WindowShape::Hann);
    int L = 1024;      // window length in samples, 16 .. 65536
    int H = 256;       // hop in samples, 1 .. L
    int padFactor = 1; // 1, 2 or 4

    // The frames' geometry: L, H and the transform length (0 when the padding makes it too long).
    StftGeometry Geometry() const { return StftGeometry{L, H, StftTransformLength(L, padFactor)}; }
};

// What is wrong with settings, in the order checked.
enum class StftSettingsFault {
    None,
    BadLength,    // L outside 16 .. 65536
    BadHop,       // H outside 1 .. L
    BadPadding,   // not 1, 2, 4, or the padded length beyond the largest transform
    BadParameter, // the window's parameter outside its range
};
StftSettingsFault CheckStftSettings(const StftSettings& settings);
// The text of a fault other than None, in the program's language.
std::string StftSettingsFaultText(StftSettingsFault fault, const StftSettings& settings);

// "hann", "kaiser:8.6", "gaussian:40", "chebwin:80": a shape, and after a colon its parameter; a
// shape written without one gets its default (DefaultWindowParameter). Nothing for any other
// text, with the reason in the program's language in error when error is given (a parameter out
// of its shape's range is named with the range).
std::optional<WindowSpec> ParseWindowSpec(std::string_view text, std::string* error = nullptr);
// The text ParseWindowSpec reads back as window: "hann", "kaiser:8.6", "gaussian" (sigma L/8).
std::string WindowSpecText(const WindowSpec& window);
// The shape's name in the program's language for display ("Ханна", "Hann").
std::string WindowShapeText(WindowShape shape);

// The length in samples of ms milliseconds at rate, rounded to the nearest sample: the one rule
// from milliseconds to samples. Nothing for a value that is not a positive finite number or gives
// less than one sample.
std::optional<int> StftLengthOfMilliseconds(double ms, uint32_t rate);
// A length in samples from "1024" (samples) or "32ms" / "32.5ms" (milliseconds at rate, by the
// rule above); nothing for any other text or a length below 1.
std::optional<int> ParseStftLength(std::string_view text, uint32_t rate);
// A hop from "1/2", "1/4", "1/8" (of L, rounded down, at least 1) or "256" (samples).
std::optional<int> ParseStftHop(std::string_view text, int L);
// The hop H of a window of L samples as its fraction ("1/8") when it is one, else its samples.
std::string StftHopText(int H, int L);

// The words of the settings as a user types them, with the synthesis's defaults.
struct StftSettingsWords {
    std::string window = "hann";
    std::string length = StftMillisecondsText(kStftDefaultLengthMs);
    std::string hop = "1/4";
    std::string pad = "1";
};

// The settings the words name at rate. rate 0 stands for a sound not yet opened: a length in
// milliseconds is then checked as a text and L left 0, and the rest is
// checked all the same. Nothing, with the reason in the program's language in error, for a word
// that means nothing or a value out of range (the first in the order of the fields). A message
// names a field as prefix and its name ("--" and "pad" for an option, "" and "pad" for a column).
std::optional<StftSettings> StftSettingsFromWords(const StftSettingsWords& words, uint32_t rate,
                                                  std::string_view prefix, std::string& error);
