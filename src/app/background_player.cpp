#include "app/background_player.h"

#include <utility>

#include "app/collected_notice.h"
#include "sound/xwave.h"

struct BackgroundPlayer::Job {
    std::atomic<bool> stop{false};
    CollectedNotice notice;
};

BackgroundPlayer::BackgroundPlayer(QObject* parent) : QObject(parent) {}

BackgroundPlayer::~BackgroundPlayer()
{
    // Quietly: whoever listens may be going too. A playing thread waits for the stopped one
    // before it, so joining it joins both.
    if (worker) {
        job->stop = true;
        worker->join();
    }
    if (stopping)
        stopping->join();
}

void BackgroundPlayer::Play(const PlaySource& source, int32_t from, int32_t to, int nTag_,
                            bool bShowMessages)
{
    Stop();
    job = std::make_shared<Job>();
    nTag = nTag_;
    // The stopped play before this one, if still running, is this thread's to wait for.
    stoppingJob.reset();
    worker = std::make_unique<std::thread>([this, current = job, previous = std::move(stopping), source, from,
                                            to, bShowMessages] {
        if (previous)
            previous->join();
        {
            const ThreadUserNotice channel(current->notice);
            CXWave wave; // no reader: the device opens the file by the source's path
            wave.bShowMessages = bShowMessages;
            wave.PlayRange(source, from, to, &current->stop);
        }
        // Back to the user-interface thread; a play stopped meanwhile is no longer the current one
        // and only has its thread joined there.
        QMetaObject::invokeMethod(this, [this, current] { Finish(current); }, Qt::QueuedConnection);
    });
}

void BackgroundPlayer::Stop()
{
    if (!worker)
        return;
    job->stop = true;
    // Play takes any earlier stopped thread over, so at most one is left here.
    stopping = std::move(worker);
    stoppingJob = std::exchange(job, nullptr);
    const int stoppedTag = std::exchange(nTag, 0);
    emit finished(stoppedTag);
    for (const auto& [text, icon] : stoppingJob->notice.Take())
        UserNotice().ShowMessage(text, icon);
}

void BackgroundPlayer::Finish(const std::shared_ptr<Job>& finishedJob)
{
    if (finishedJob == stoppingJob) {
        // The stopped play has closed its device: its thread has ended.
        stopping->join();
        stopping.reset();
        stoppingJob.reset();
        return;
    }
    if (finishedJob != job)
        return; // stopped and reported already; its thread was taken over by the next play
    worker->join();
    worker.reset();
    job.reset();
    const int finishedTag = std::exchange(nTag, 0);
    emit finished(finishedTag);
    for (const auto& [text, icon] : finishedJob->notice.Take())
        UserNotice().ShowMessage(text, icon);
}
