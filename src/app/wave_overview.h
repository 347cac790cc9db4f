// The waveform overview of one file in the main dialog: the smallest and largest value of each
// pixel column over the whole file, the analysis window [position, position + N) highlighted on
// it, and time ticks along its lower edge. The peaks are computed once per file on a thread of its
// own and fill in from the left while the dialog goes on; a click or a drag asks for the window to
// start at the frame under the mouse.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include <QString>
#include <QWidget>

#include "app/overview_data.h"

class QTimer;

// What the information line of a file tells: the window [nPos, nPos + nLength) and the file.
struct WindowInfo {
    int64_t nPos;
    int64_t nLength;
    int64_t nFrames;
    uint32_t nRate;
    int nChannels;
    int nBits;      // of a stored sample; 0 for a lossy encoding (MP3, Vorbis, Opus): left out
    QString format; // the format's short name ("FLAC", "Ogg Vorbis", "MP3"); empty for WAV
};

// Three short lines in the user's language, numbers in the default locale: the window's start in
// frames and seconds, its length in milliseconds, and the file's format (unless WAV), rate,
// channels, bits (where a stored sample has them) and duration.
QString WindowInfoText(const WindowInfo& info);

class WaveOverview : public QWidget {
    Q_OBJECT

public:
    explicit WaveOverview(QWidget* parent = nullptr);
    ~WaveOverview() override; // stops the computation

    // Starts computing the overview of the file at path (nFrames frames at nRate frames per
    // second) in the background; what was shown before goes.
    void SetFile(const QString& path, int64_t nFrames, uint32_t nRate);
    // Shows no file.
    void Clear();
    // The analysis window to highlight.
    void SetWindow(int64_t pos, int64_t n);

    bool HasFile() const { return peaks != nullptr; }
    // True until every stretch of the file's peaks is computed (or the computation has failed).
    bool IsComputing() const { return worker != nullptr; }
    const OverviewPeaks* Peaks() const { return peaks.get(); }

signals:
    // The user clicked or dragged at frame.
    void positionRequested(int64_t frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void StopWorker();
    void Poll();
    void RequestAt(double x);

    std::shared_ptr<OverviewPeaks> peaks;
    std::shared_ptr<std::atomic<bool>> stop;
    std::shared_ptr<std::atomic<bool>> finished;
    std::unique_ptr<std::thread> worker;
    QTimer* pollTimer = nullptr;
    uint32_t nRate = 0;
    int64_t nWindowPos = 0;
    int64_t nWindowLength = 0;
};
