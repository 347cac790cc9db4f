// The context menu of a spectrum viewer: command ids and texts. The
// texts are the source texts of the translation context "CWaveSpectrum".
#pragma once

#include <QtGlobal>

namespace viewer_menu {

inline constexpr int kShowAmplitude = 32779;
inline constexpr int kShowPhase = 32780;
inline constexpr int kPixelMode = 32771;
inline constexpr int kRange60 = 32772; // kRange60 + k shows 60 + 10*k dB, k = 0 .. 6
inline constexpr int kRange120 = 32778;
// Exports, below the display settings.
inline constexpr int kSavePng = 32790;
inline constexpr int kSaveSvg = 32791;
inline constexpr int kSaveCsv = 32792;

// The range in dB of a range command, or 0 for any other id.
constexpr int RangeOfCommand(int nId) { return nId >= kRange60 && nId <= kRange120 ? 60 + 10 * (nId - kRange60) : 0; }
constexpr bool IsExportCommand(int nId) { return nId >= kSavePng && nId <= kSaveCsv; }

// One entry of the menu in display order; nId 0 is a separator. Texts are UTF-8.
struct Item {
    int nId;
    const char* szText;
};

inline constexpr const char* kContext = "CWaveSpectrum";

inline constexpr Item kItems[] = {
    {kShowAmplitude, QT_TRANSLATE_NOOP("CWaveSpectrum", "Показывать амплитудный спектр")},
    {kShowPhase, QT_TRANSLATE_NOOP("CWaveSpectrum", "Показывать фазовый спектр")},
    {0, nullptr},
    {kPixelMode, QT_TRANSLATE_NOOP("CWaveSpectrum", "Показывать спектр попиксельно")},
    {0, nullptr},
    {32772, QT_TRANSLATE_NOOP("CWaveSpectrum", "Диапазон 60 дБ")},
    {32773, QT_TRANSLATE_NOOP("CWaveSpectrum", "Диапазон 70 дБ")},
    {32774, QT_TRANSLATE_NOOP("CWaveSpectrum", "Диапазон 80 дБ")},
    {32775, QT_TRANSLATE_NOOP("CWaveSpectrum", "Диапазон 90 дБ")},
    {32776, QT_TRANSLATE_NOOP("CWaveSpectrum", "Диапазон 100 дБ")},
    {32777, QT_TRANSLATE_NOOP("CWaveSpectrum", "Диапазон 110 дБ")},
    {32778, QT_TRANSLATE_NOOP("CWaveSpectrum", "Диапазон 120 дБ")},
};

// The export items, shown after a separator below kItems; they carry no check mark.
inline constexpr Item kExportItems[] = {
    {kSavePng, QT_TRANSLATE_NOOP("CWaveSpectrum", "Сохранить рисунок в PNG...")},
    {kSaveSvg, QT_TRANSLATE_NOOP("CWaveSpectrum", "Сохранить рисунок в SVG...")},
    {kSaveCsv, QT_TRANSLATE_NOOP("CWaveSpectrum", "Сохранить спектр в CSV...")},
};

} // namespace viewer_menu
