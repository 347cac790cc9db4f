// CWaveSpectrum: the pop-up window that shows the spectrum of one sound file. It holds that file
// (Wave, a CAnalysedWave: the CXWave with its Spectrum, extremes and ComputeSpectrum) and hears of
// every new spectrum through the file's callback; the dialog opens, analyses and plays the file
// through the viewer. The window is a top-level tool window owned by the main dialog, with a
// readout line at the top, the plot with its axes, a horizontal scroll bar at the bottom, a
// context menu of display settings and exports, and a close box that only hides it (the window is
// destroyed with its owner only).
//
// The widget paints and takes input; the rest lives in pure pieces beside it: the display
// settings and cursor rules (ViewerState, its base), the layout (viewer_layout.h), the readout
// text (viewer_readout.h), the picture (viewer_picture.h), the exports (viewer_exports.h) and the
// placement (viewer_placement.h). The plot and its axes are drawn into a cached image whenever the
// spectrum or a display setting changes; moving the cursor repaints only the two cursor columns
// and the readout line.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "sound/analysed_wave.h"
#include "viewer/spectrum_plots.h"
#include "viewer/viewer_layout.h"
#include "viewer/viewer_picture.h"
#include "viewer/viewer_state.h"

class QAction;
class QMenu;
class QPainter;
class QScrollBar;
class QSettings;

class CWaveSpectrum : public QWidget, public ViewerState {
    Q_OBJECT

public:
    // pFFT: the program's engine, whose nSize is read at every use (not owned). owner: the main
    // dialog; the window is a tool window destroyed with it, which the owner can be raised above
    // (it is not held above the owner once shown). Esc closes it as its close box does. The
    // window is created hidden, 1000 x 600 pixels, with an empty title, centred on its owner.
    CWaveSpectrum(CXFFT* pFFT, QWidget* owner);
    ~CWaveSpectrum() override;

    // The sound file shown, its Spectrum with the extremes, and the engine (Wave.pFFT).
    CAnalysedWave Wave;

    // Opens the file at path (closing the one held). The spectrum goes back to its initial
    // content, the plot is drawn empty with the placeholder and the cursor is gone until the new
    // file's first analysis; when the open fails the viewer holds no file and shows none.
    bool Open(std::string path);
    bool IsOpen() const { return Wave.IsOpen(); }
    int32_t GetSampleCount() const { return Wave.GetSampleCount(); }
    uint32_t GetSampleRate() const { return Wave.GetSampleRate(); }
    const std::string& GetPath() const { return Wave.GetPath(); }
    void PlayRange(int32_t from, int32_t to) { Wave.PlayRange(from, to); }
    // Analyses the window of N frames starting at nPos and repaints (nothing without a file).
    void ComputeSpectrum(int nPos) { Wave.ComputeSpectrum(nPos); }
    // Analyses at nPos soon: requests that come faster than one per displayed frame are merged,
    // the last position winning, so a dragged slider never waits for the analysis.
    void AnalyseSoon(int nPos);
    // Called whenever the spectrum has changed (the file's callback; tests that fill the spectrum
    // themselves call it too): the plot is redrawn from the new data.
    void SpectrumChanged();
    // Closes the file (if one is open) and shows none, as after a failed open.
    void Clear();
    // The same, the plot saying text instead of the placeholder, until the next open.
    void Clear(const QString& text);
    // What the empty plot says: empty for the placeholder "Имя файла не задано".
    const QString& PlaceholderText() const { return placeholderText; }
    // True after an open or Clear, until the next spectrum of an open file.
    bool IsCleared() const { return bCleared; }

    // Work buffer of the polyline: kSpectrumBins points; null if it could not be allocated. The
    // display settings bAmplitudeMode, bPixelMode and nRangeDB come from ViewerState.
    QPoint* pDrawPoints = nullptr;

    // The client area in widget coordinates: the whole window above the scroll bar.
    QRect ClientRect() const { return Layout().client; }
    // The plot inside the client area: below the readout line, right of the axis labels, above
    // the frequency axis.
    QRect PlotRect() const { return Layout().plot; }
    // The readout line at the top of the client area.
    QRect ReadoutRect() const { return Layout().readout; }
    // H = N/2 for the engine's current N, within 0 .. kSpectrumBins.
    int BinCount() const;
    // The scroll position (the scroll bar's value); used by the plots in pixel mode only.
    int ScrollPos() const;
    QScrollBar* HorizontalScrollBar() const { return pScrollBar; }

    // Draw the plots of the current spectrum and settings into client with dc (the window passes
    // its plot area; tests and benchmarks may pass an image's rectangle).
    void DrawAmplitude(QPainter& dc, const QRect& client);
    void DrawPhase(QPainter& dc, const QRect& client);
    // The spectrum, its extremes and the display settings as the plots take them.
    PlotInput CurrentPlotInput() const;

    // Paints the part `dirty` of the client area as the window shows it: the cached plot with its
    // axes, the cursor and the readout line. The paint handler calls it; so do benchmarks.
    void Render(QPainter& dc, const QRect& dirty);
    // The readout line as shown: the cursor's bin, frequency, level and phase, and the largest bin.
    QString ReadoutText() const;

    // Puts the cursor on bin k (-1 removes it), repainting only the old and new cursor columns and
    // the readout; bNotify: tell linked viewers (cursorMoved). CursorBin() (ViewerState) reads it.
    void SetCursorBin(int k, bool bNotify = true);
    // The cursor at the bin nearest to the frequency fHz; a frequency outside this file's spectrum
    // (or NaN) removes it. Linked viewers call this; it does not notify.
    void SetCursorFrequency(double fHz);
    // The cursor at the bin under widget column x (the mouse), notifying linked viewers.
    void MoveCursorToX(int x);
    // The frequency of the cursor in Hz, NaN without cursor or file.
    double CursorFrequency() const;
    // Links the cursors of the viewers: moving one moves the others to the same frequency.
    static void LinkCursors(CWaveSpectrum* a, CWaveSpectrum* b);

    // Runs a command of the context menu (ids of viewer_menu.h); unknown ids do nothing. None of
    // them recomputes the spectrum; the display commands repaint, the exports ask for a file.
    // IsCommandChecked (ViewerState) gives the check marks.
    void OnCommand(int nId);

    // A horizontal scroll request: a code of scroll_codes.h and the thumb position it carries.
    // Pixel mode: moves the scroll position as the code says (clamped to 0 .. H - w, the bar
    // holding 0 when that is negative) and repaints. Fit mode: repaints only.
    void OnHScroll(int nSBCode, int nPos);

    // Where the context menu opens, in global coordinates: the mouse position, or for a menu asked
    // for from the keyboard the client area's top-left corner plus 5 pixels right and down.
    QPoint ContextMenuPosition(bool bFromKeyboard, const QPoint& globalPos) const;
    // Builds the menu with its check marks, tracks it at globalPos and runs the chosen command.
    void ShowContextMenu(const QPoint& globalPos);

    // The exports of viewer_exports.h for this window's picture and spectrum; a failure is shown
    // in a message. True when the file was written.
    bool SavePng(const QString& path);
    bool SaveSvg(const QString& path);
    bool SaveCsv(const QString& path);

    // Centres the window on its owner when the owner is visible, otherwise on the screen, and
    // keeps it within the screen's available area.
    void CenterOnOwner();
    // Where the window goes when it is first shown (placement::PlaceViewer): where it was last
    // time, kept on a screen, otherwise beside the owner where the screen has room, cascaded from
    // the owner's other viewers by its index among them.
    void PlaceForShow();
    // The display settings and the window's place, kept under the object name's group.
    void SaveState(QSettings& settings) const;
    void RestoreState(QSettings& settings);

signals:
    // The cursor moved by the user to fHz (NaN: it left the plot).
    void cursorMoved(double fHz);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Shows menu modally at globalPos and returns the chosen action (null when none). A seam for
    // tests, which choose an item without a modal loop.
    virtual QAction* ExecContextMenu(QMenu& menu, const QPoint& globalPos);
    // Asks for the path of an export (empty: cancelled). A seam for tests.
    virtual QString AskExportPath(const QString& title, const QString& filter, const QString& suffix);

private:
    viewer_layout::ViewerLayout Layout() const;
    // Everything the picture is drawn from, for the current spectrum, settings and cursor.
    ViewerPicture Picture() const;
    QRect CursorColumnOf(int k) const;
    // Looks for the largest bin again when the spectrum or N has changed since it was last
    // looked for; the cached plot is then stale too.
    void RefreshLargestBin();
    // The largest bin of the spectrum shown (-1 when none).
    int LargestBinShown() const;
    void OnSliderAction(int action);
    void OnSliderReleased();
    void LayoutScrollBar();
    void InvalidatePlot();
    void EnsureCache();
    void ClearSpectrum();
    void RunExport(int nId);

    QScrollBar* pScrollBar = nullptr; // child widget, owned by Qt's parent-child tree
    QImage cache;                     // the plot and axes of the client area
    bool bCacheValid = false;
    int nCachedBins = -1;             // H when nLargestBin was looked for; -1: look again
    int nLargestBin = -1;             // of bins 0 .. nCachedBins-1
    bool bCleared = false;
    QString placeholderText;          // see PlaceholderText()
    bool bPlaced = false;             // placed at its first show
    QRect savedGeometry;              // from the settings; empty when none
    QTimer liveTimer;                 // the merged analysis requests
    QElapsedTimer sinceAnalysis;
    int nLivePos = 0;
};
