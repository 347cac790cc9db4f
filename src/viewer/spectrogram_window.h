// The spectrogram of a whole sound in a window of its own: the levels of the short-time analysis
// (core/spectrogram.h) over time and frequency in the viridis colour map, with a time axis, a
// frequency axis (linear or logarithmic) and a colour bar in dB, computed on a thread and shown as
// it fills in.
//
// The analysis window of the file [position, position + N) is marked on it; a click asks for the
// window to move there (PositionChosen); the readout under the picture gives the time, the
// frequency and the level under the mouse. The wheel zooms in time around the mouse (with Ctrl: in
// frequency), a drag scrolls; the cached picture is stretched at once and computed again for the
// new view behind it. Export writes the picture as PNG through trevask-cli's picture writer (at the
// size on the screen or at the command's default size, with the title and the settings above it and
// in its metadata), or the matrix of levels of the whole sound for the chosen analysis as .npy or
// CSV (core/spectrogram_matrix.h: the bytes trevask-cli writes). Both exports run in the background
// with a progress bar and a cancel button, and leave nothing at the path unless it is complete.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QImage>
#include <QString>
#include <QWidget>

#include "core/spectrogram.h"
#include "core/spectrogram_picture.h"
#include "viewer/background_work.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class SpectrogramCanvas;

class SpectrogramWindow : public QWidget {
    Q_OBJECT
public:
    explicit SpectrogramWindow(QWidget* parent = nullptr);
    ~SpectrogramWindow() override;

    // Shows the sound at path (its title in the window's caption); an empty path clears the window.
    void SetSound(const QString& path, const QString& title);
    // Marks the analysis window: samples position .. position + N - 1 (N <= 0: no mark).
    void SetWindowMark(int64_t position, int N);

    // The settings of the analysis and of the picture.
    SpectrogramSettings Settings() const { return settings; }
    void SetAnalysis(const SpectrogramSettings& analysis);
    void SetLogFrequency(bool bLog);
    // The view (whole sound when never zoomed).
    SpectrogramFrame View() const;
    void SetTimeRange(double t0, double t1);

    // Whether the last computation has finished (for tests); the picture as shown.
    bool IsComplete() const { return bComplete; }
    QImage Picture() const { return picture; }
    // The readout text for a point of the plot (plot coordinates), as the mouse would show it.
    QString ReadoutAt(QPoint plotPoint) const;
    // The plot's area in the canvas.
    QRect PlotRect() const;
    SpectrogramCanvas* Canvas() const { return canvas; }
    // The picture's size in an export: the plot as on the screen, or trevask-cli's default plot.
    enum class PngSize { OnScreen, CommandLine };
    // Starts writing the view's picture (plot, axes, colour bar, the title and the settings) as PNG,
    // at that size; false when another export runs or there is nothing to show. ExportFinished tells
    // how it ended; a failure is told to the user with its reason.
    bool ExportPng(const QString& path, PngSize size = PngSize::OnScreen);
    // Starts writing the levels of the whole sound for the window's analysis settings as .npy or CSV,
    // by path's extension; false (after telling the user) when it cannot start.
    bool ExportMatrix(const QString& path);
    bool IsExporting() const;
    void CancelExport();
    // The words written above an exported picture: the analysis and levels as trevask-cli's options.
    QString PictureSettingsText(const SpectrogramFrame& frame) const;

    // A line across the picture at this frequency (NaN removes it): where a linked window viewer's
    // cursor is.
    void SetCursorFrequency(double fHz);
    double CursorLineFrequency() const { return fCursorHz; }

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The mouse moved over the picture to this frequency (NaN when it left): for the linked viewers.
    void cursorMoved(double fHz);
    // The user clicked at the start of this sample: move the file's analysis window there.
    void PositionChosen(int64_t sample);
    // A computation finished (the picture is whole).
    void Completed();
    // An export ended: written whole, or not (failed or cancelled; nothing left at its path).
    void ExportFinished(bool bWritten);

private:
    friend class SpectrogramCanvas;
    struct Job;

    void Recompute();
    void StopJob();
    void TakeProgress();
    void ReadSettingsFromControls();
    void OnExport();
    void OnExportMatrix();
    // Runs make (the file's bytes, or an empty string when it failed or was cancelled) in the
    // background, then writes the bytes at path.
    bool StartExport(const QString& path, std::function<std::string(BackgroundWork::Progress&)> make);
    // The floor of the colour bar for the level range of the picture.
    float PictureFloor(float maximumDb) const;

    QString strPath;
    bool bPlaced = false; // placed at its first show
    SpectrogramSettings settings;
    uint32_t nRate = 0;
    int64_t nSamples = 0;
    double fFloorDb = 0.0, fSpanDb = 90.0;
    bool bAutoFloor = true;
    bool bLog = false;
    std::optional<double> t0, t1; // zoomed time range
    double fTopHz = 0.0;          // zoomed top frequency (0: half the rate)
    int64_t nMarkPos = 0;
    int nMarkN = 0;
    double fCursorHz = std::numeric_limits<double>::quiet_NaN();

    std::shared_ptr<Job> job;
    std::thread worker;
    bool bComplete = false;
    QImage picture;                  // the plot's pixels as last painted
    float fPictureFloorDb = -90.0f;  // the colour bar's floor of that picture
    std::optional<SpectrogramFrame> pictureFrame; // what picture shows
    QString strError;

    SpectrogramCanvas* canvas = nullptr;
    QComboBox* pShape = nullptr;
    QDoubleSpinBox* pLengthMs = nullptr;
    QComboBox* pHop = nullptr;
    QComboBox* pPad = nullptr;
    QDoubleSpinBox* pFloor = nullptr;
    QDoubleSpinBox* pSpan = nullptr;
    QCheckBox* pAutoFloor = nullptr;
    QCheckBox* pLog = nullptr;
    QLabel* pReadout = nullptr;
    QTimer* pRecomputeTimer = nullptr;
    QPushButton* pExportButton = nullptr;
    QPushButton* pMatrixButton = nullptr;
    QProgressBar* pExportProgress = nullptr;
    QPushButton* pExportCancel = nullptr;
    BackgroundWork* pWork = nullptr;
};

// The picture with its axes; the window paints it and takes its mouse.
class SpectrogramCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SpectrogramCanvas(SpectrogramWindow* owner);
    QSize minimumSizeHint() const override { return QSize(320, 160); }
    QSize sizeHint() const override { return QSize(900, 380); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SpectrogramWindow* owner;
    std::optional<QPoint> pressedAt;
    std::optional<std::pair<double, double>> pressedRange;
    bool bDragged = false;
};
