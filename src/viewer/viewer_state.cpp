/*
 * Applies the viewer's display-setting and cursor rules to plain values, with no window involved.
 * ApplyCommand and IsCommandChecked test the same ids, so the command that sets a value is the one
 * that then shows checked. The free functions compute cursor bins and scroll positions, which the
 * window then applies.
 */
#include "viewer/viewer_state.h"

#include <algorithm>
#include <cmath>

#include "viewer/viewer_menu.h"

ViewerState::CommandEffect ViewerState::ApplyCommand(int nId)
{
    using namespace viewer_menu;
    if (nId == kShowAmplitude) {
        bAmplitudeMode = true;
    } else if (nId == kShowPhase) {
        bAmplitudeMode = false;
    } else if (nId == kPixelMode) {
        bPixelMode = !bPixelMode;
        // Only turning pixel mode on asks for more than a repaint, since the scroll bar then needs
        // its range and position.
        return bPixelMode ? CommandEffect::PixelModeOn : CommandEffect::Repaint;
    } else if (const int range = RangeOfCommand(nId)) {
        nRangeDB = range;
    } else if (IsExportCommand(nId)) {
        return CommandEffect::Export;
    } else {
        return CommandEffect::None;
    }
    return CommandEffect::Repaint;
}

bool ViewerState::IsCommandChecked(int nId) const
{
    using namespace viewer_menu;
    if (nId == kShowAmplitude)
        return bAmplitudeMode;
    if (nId == kShowPhase)
        return !bAmplitudeMode;
    if (nId == kPixelMode)
        return bPixelMode;
    const int range = RangeOfCommand(nId);
    return range != 0 && nRangeDB == range;
}

bool ViewerState::PlaceCursor(int k, int nBins)
{
    // With no bins, k first becomes -1 and the cursor is removed; for example, k 5 with nBins 0
    // gives -1.
    if (k >= nBins)
        k = nBins - 1;
    if (k < 0)
        k = -1;
    if (k == nCursorBin)
        return false;
    nCursorBin = k;
    return true;
}

bool IsRangeDB(int nRangeDB) { return nRangeDB >= 60 && nRangeDB <= 120 && nRangeDB % 10 == 0; }

int CursorBinAfterKey(CursorKey key, int k, int nBins, int nLargestBin)
{
    switch (key) {
    case CursorKey::Home:
        return 0;
    case CursorKey::End:
        return nBins - 1;
    default:
        if (k < 0)
            return std::max(0, nLargestBin);
        // The clamp keeps Left at bin 0 and Right on the last bin; from 3, Left gives 2.
        return std::clamp(k + (key == CursorKey::Left ? -1 : 1), 0, nBins - 1);
    }
}

int ScrollPosShowingBin(int k, int nScrollPos, int nWidth)
{
    if (k < nScrollPos)
        return k;
    // For example, nScrollPos 100, nWidth 50 and k 170 give 121, which shows bins 121..170 with k
    // in the last column.
    if (k >= nScrollPos + nWidth)
        return k - nWidth + 1;
    return nScrollPos;
}

int ScrollPosAfterWheel(int nDelta, int nPlotWidth, int nScrollPos)
{
    const int step = std::max(1, nPlotWidth / 10);
    // For example, nPlotWidth 800 gives a step of 80: one notch (+120) moves by -80, and a delta
    // of 20 gives lround(-13.3) = -13. A turn too small to round to a column still moves by one.
    const int move = static_cast<int>(std::lround(-nDelta / 120.0 * step));
    return nScrollPos + (move == 0 ? (nDelta > 0 ? -1 : 1) : move);
}
