// What a spectrum viewer shows besides the spectrum itself: its display settings and its cursor,
// as plain values, with the rules that change them: the context menu's commands and check marks,
// the cursor keys and the wheel. No window: CWaveSpectrum derives from ViewerState (so the
// settings are members of the viewer, where the dialog and the benchmarks set them) and repaints
// after every change.
#pragma once

class ViewerState {
public:
    // Display settings; every combination is valid and survives new files, new spectra and hiding.
    bool bAmplitudeMode = true; // true: amplitude plot; false: phase plot
    bool bPixelMode = false;    // true: one bin per pixel, scrolled; false: the bins fit the width
    int nRangeDB = 100;         // amplitude range shown: 60, 70, ..., 120 dB

    // What the window has to do after a menu command.
    enum class CommandEffect {
        None,        // not a command of the menu: nothing changed
        Repaint,     // a display setting was set (perhaps to the value it had)
        PixelModeOn, // pixel mode was turned on: scroll range 0 .. H and position 0, then repaint
        Export,      // an export: the settings are unchanged, a file is asked for
    };
    // Applies the command nId (ids of viewer_menu.h) to the settings. Turning pixel mode off
    // leaves the scroll bar as it is, so it is only Repaint.
    CommandEffect ApplyCommand(int nId);
    // Whether the menu item nId carries its check mark: the mode shown, pixel mode when on, and
    // the range shown; never an export or an unknown id.
    bool IsCommandChecked(int nId) const;

    // The cursor: the bin it stands on, or -1 when there is none.
    int CursorBin() const { return nCursorBin; }

protected:
    // Puts the cursor on bin k of nBins: one beyond the last stands on the last, a negative k (or
    // no bins at all) removes it. True when the cursor moved.
    bool PlaceCursor(int k, int nBins);

private:
    int nCursorBin = -1;
};

// True for a range the viewer shows: 60, 70, ..., 120 dB.
bool IsRangeDB(int nRangeDB);

// The keys that move the cursor.
enum class CursorKey { Left, Right, Home, End };

// The bin a key moves the cursor to from bin k (-1: no cursor) in nBins > 0 bins: Home to bin 0,
// End to the last, Left and Right one bin, staying within the bins; from no cursor, Left and
// Right start on the largest bin nLargestBin (bin 0 when that is negative).
int CursorBinAfterKey(CursorKey key, int k, int nBins, int nLargestBin);

// In pixel mode, the scroll position that keeps bin k in a plot nWidth columns wide that shows
// bins nScrollPos .. nScrollPos + nWidth - 1: unchanged when k is among them, else the position
// that puts k on the nearer edge.
int ScrollPosShowingBin(int k, int nScrollPos, int nWidth);

// The scroll position the wheel asks for after turning by nDelta (Qt's eighths of a degree; 120
// is one notch, positive away from the user, which scrolls to the left): a notch moves a tenth
// of nPlotWidth, and any turn at least one column. Not clamped: the scroll rules do that.
int ScrollPosAfterWheel(int nDelta, int nPlotWidth, int nScrollPos);
