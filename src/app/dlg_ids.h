// Control ids of the main dialog and of the About box.
#pragma once

#include "core/fft_sizes.h"

inline constexpr int IDD_TREVASK_DIALOG = 102;
inline constexpr int IDD_ABOUTBOX = 100;

inline constexpr int IDC_PATH1 = 1000;      // static: strPath1
inline constexpr int IDC_PATH2 = 1001;      // static: strPath2
inline constexpr int IDC_OPEN1 = 1002;      // "Открыть файл", first file
inline constexpr int IDC_OPEN2 = 1003;      // "Открыть файл", second file
inline constexpr int IDC_AMPL1 = 1004;      // amplitude from the first file
inline constexpr int IDC_AMPL2 = 1005;      // amplitude from the second file
inline constexpr int IDC_PHASE1 = 1006;     // phase from the first file
inline constexpr int IDC_PHASE2 = 1007;     // phase from the second file
inline constexpr int IDC_PLAY1 = 1008;      // play the first file's window
inline constexpr int IDC_PLAY2 = 1009;      // play the second file's window
inline constexpr int IDC_SHOW1 = 1010;      // show the first file's spectrum
inline constexpr int IDC_SHOW2 = 1011;      // show the second file's spectrum
inline constexpr int IDC_AMPL0 = 1014;      // flat amplitude spectrum
inline constexpr int IDC_PHASE0 = 1015;     // zero phase spectrum
inline constexpr int IDC_N65536 = 1016;
inline constexpr int IDC_N16384 = 1017;
inline constexpr int IDC_N4096 = 1018;
inline constexpr int IDC_SYNTHPATH = 1019;  // static: strSynthPath
inline constexpr int IDC_SYNTH = 1020;      // "Синтезировать новый звуковой сигнал !"
inline constexpr int IDC_PLAYSYNTH = 1021;  // play the synthesised file
inline constexpr int IDC_N1024 = 1024;
inline constexpr int IDC_N256 = 1025;
inline constexpr int IDC_N64 = 1026;
inline constexpr int IDC_SLIDER2 = 1027;    // Slider2: window start in the second file
inline constexpr int IDC_SLIDER1 = 1028;    // Slider1: window start in the first file
inline constexpr int IDC_INVERT = 1030;     // "Изменить знак фазового спектра"
inline constexpr int IDC_FACTOR = 1031;     // edit: fPhaseFactor
inline constexpr int IDC_SHOWSYNTH = 1032;  // show the synthesised file's spectrum
inline constexpr int ID_HELP = 57670;       // "?"

// The size buttons, each labelled with its transform length: kSizeButtonIds[i] chooses kFftSizes[i].
inline constexpr int kSizeButtonIds[kFftSizeCount] = {IDC_N64, IDC_N256, IDC_N1024, IDC_N4096, IDC_N16384, IDC_N65536};
// The transform length of size button nId; 0 for every other control.
constexpr int SizeOfButton(int nId)
{
    for (int i = 0; i < kFftSizeCount; ++i)
        if (kSizeButtonIds[i] == nId)
            return kFftSizes[i];
    return 0;
}

// The About item that the dialog offers (commands 0x100 .. 0x10F open the About box).
inline constexpr int IDM_ABOUTBOX = 0x100;
// The context menu's item that copies the equivalent trevask-cli command.
inline constexpr int IDM_COPYCOMMAND = 0x120;

// Help context of the main dialog: the base of dialog contexts plus the template id.
inline constexpr int kHelpContextMainDialog = 0x20000 + IDD_TREVASK_DIALOG; // 131174
