// The context menu of a spectrum viewer (menu 103, its first pop-up): command ids and texts.
#pragma once

namespace viewer_menu {

inline constexpr int kShowAmplitude = 32779;
inline constexpr int kShowPhase = 32780;
inline constexpr int kPixelMode = 32771;
inline constexpr int kRange60 = 32772; // kRange60 + k shows 60 + 10*k dB, k = 0 .. 6
inline constexpr int kRange120 = 32778;

// The range in dB of a range command, or 0 for any other id.
constexpr int RangeOfCommand(int nId) { return nId >= kRange60 && nId <= kRange120 ? 60 + 10 * (nId - kRange60) : 0; }

// One entry of the menu in display order; nId 0 is a separator. Texts are UTF-8.
struct Item {
    int nId;
    const char* szText;
};

inline constexpr Item kItems[] = {
    {kShowAmplitude, "Показывать амплитудный спектр"},
    {kShowPhase, "Показывать фазовый спектр"},
    {0, nullptr},
    {kPixelMode, "Показывать спектр попиксельно"},
    {0, nullptr},
    {32772, "Диапазон 60 дБ"},
    {32773, "Диапазон 70 дБ"},
    {32774, "Диапазон 80 дБ"},
    {32775, "Диапазон 90 дБ"},
    {32776, "Диапазон 100 дБ"},
    {32777, "Диапазон 110 дБ"},
    {32778, "Диапазон 120 дБ"},
};

} // namespace viewer_menu
