// Work that runs off the interface thread, one job at a time: the job runs on a thread of its own
// and reports how far it is through a Progress it is handed, which also tells it when the user has
// cancelled; a timer on the interface thread reads that progress for a progress bar, and the job's
// end is handed back to the interface thread. The short-time synthesis and the time-frequency
// window's exports run on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <QObject>

class QTimer;

class BackgroundWork : public QObject {
    Q_OBJECT
public:
    // What a job and the interface share. The job calls it with the work done and the work in all;
    // false once the user has cancelled (the job then stops as soon as it can).
    class Progress {
    public:
        bool operator()(int64_t done, int64_t total)
        {
            nDone = done;
            nTotal = total;
            return !bCancel;
        }
        bool Cancelled() const { return bCancel; }
        // done / total, 0 before the first report.
        double Fraction() const
        {
            const int64_t total = nTotal;
            return total > 0 ? static_cast<double>(nDone) / static_cast<double>(total) : 0.0;
        }

    private:
        friend class BackgroundWork;
        std::atomic<bool> bCancel{false};
        std::atomic<int64_t> nDone{0}, nTotal{0};
    };

    explicit BackgroundWork(QObject* parent = nullptr);
    // Cancels a running job and waits for its thread; its `finished` is then never called.
    ~BackgroundWork() override;

    bool IsRunning() const { return worker != nullptr; }
    // Runs work on a thread of its own, then finished on the interface thread. False (and nothing
    // runs) while another job runs.
    bool Start(std::function<void(Progress&)> work, std::function<void()> finished);
    // Asks the running job to stop; its finished still comes.
    void Cancel();

signals:
    // How far the running job is (0 .. 1), a few times a second and once more at its end.
    void progressed(double fraction);

private:
    struct Job {
        Progress progress;
        std::function<void()> finished;
    };
    void Finish(const std::shared_ptr<Job>& finished);

    std::shared_ptr<Job> job;
    std::unique_ptr<std::thread> worker;
    QTimer* pollTimer = nullptr;
};
