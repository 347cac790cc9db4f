// CWaveSpectrum: the pop-up window that shows the spectrum of one sound file. It is at the same
// time that file (CSpectrumWave: the CXWave, its Spectrum and ComputeSpectrum) and a top-level
// tool window owned by the main dialog, with a plot area, a horizontal scroll bar below it, a
// context menu of display settings, and a close box that only hides it (the window is destroyed
// with its owner only).
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "sound/spectrum_wave.h"
#include "viewer/spectrum_plots.h"

class QAction;
class QMenu;
class QPainter;
class QScrollBar;

class CWaveSpectrum : public QWidget, public CSpectrumWave {
    Q_OBJECT

public:
    // pFFT: the program's engine, whose nSize is read at every use (not owned). owner: the main
    // dialog; the window stays above it, has no task-bar entry and is destroyed with it. The
    // window is created hidden, 1000 x 600 pixels, with an empty title, centred on its owner.
    CWaveSpectrum(CXFFT* pFFT, QWidget* owner);
    ~CWaveSpectrum() override;

    // Display state; every combination is valid and survives new files, new spectra and hiding.
    bool bAmplitudeMode = true; // true: amplitude plot; false: phase plot
    bool bPixelMode = false;    // true: one bin per pixel, scrolled; false: the bins fit the width
    QPoint* pDrawPoints = nullptr; // kSpectrumBins points for the polyline; null if not allocated
    int nRangeDB = 100;            // amplitude range shown: 60, 70, ..., 120 dB

    // The plot area in widget coordinates: the whole window above the scroll bar.
    QRect ClientRect() const;
    // H = N/2 for the engine's current N, within 0 .. kSpectrumBins.
    int BinCount() const;
    // The scroll position (the scroll bar's value); used by the plots in pixel mode only.
    int ScrollPos() const;
    QScrollBar* HorizontalScrollBar() const { return pScrollBar; }

    // Draw the plots of the current spectrum and settings into client with dc (the paint handler
    // passes the plot area; tests and benchmarks may pass an image's rectangle).
    void DrawAmplitude(QPainter& dc, const QRect& client);
    void DrawPhase(QPainter& dc, const QRect& client);
    // The spectrum, its extremes and the display settings as the plots take them.
    PlotInput CurrentPlotInput() const;

    // Runs a command of the context menu (ids of viewer_menu.h); unknown ids do nothing. None of
    // them recomputes the spectrum; each repaints.
    void OnCommand(int nId);
    // Whether the menu item nId carries its check mark.
    bool IsCommandChecked(int nId) const;

    // A horizontal scroll request: a code of scroll_codes.h and the thumb position it carries.
    // Pixel mode: moves the scroll position as the code says (clamped to 0 .. H - w, the bar
    // holding 0 when that is negative) and repaints. Fit mode: repaints only.
    void OnHScroll(int nSBCode, int nPos);

    // Where the context menu opens, in global coordinates: the mouse position, or for a menu asked
    // for from the keyboard the plot area's top-left corner plus 5 pixels right and down.
    QPoint ContextMenuPosition(bool bFromKeyboard, const QPoint& globalPos) const;
    // Builds the menu with its check marks, tracks it at globalPos and runs the chosen command.
    void ShowContextMenu(const QPoint& globalPos);

    // Centres the window on its owner when the owner is visible, otherwise on the screen, and
    // keeps it within the screen's available area.
    void CenterOnOwner();

protected:
    void RequestRepaint() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Shows menu modally at globalPos and returns the chosen action (null when none). A seam for
    // tests, which choose an item without a modal loop.
    virtual QAction* ExecContextMenu(QMenu& menu, const QPoint& globalPos);

private:
    void OnSliderAction(int action);
    void OnSliderReleased();
    void LayoutScrollBar();

    QScrollBar* pScrollBar = nullptr; // child widget, owned by Qt's parent-child tree
};
