#include "app/background_player.h"

#include <utility>

#include "app/collected_notice.h"
#include "sound/xwave.h"

namespace {

// A CXWave that only knows its path: PlayRange hands the path to the device and needs no open file.
class PathWave final : public CXWave {
public:
    explicit PathWave(std::string path) { strPath = std::move(path); }
};

} // namespace

struct BackgroundPlayer::Job {
    std::atomic<bool> stop{false};
    CollectedNotice notice;
};

BackgroundPlayer::BackgroundPlayer(QObject* parent) : QObject(parent) {}

BackgroundPlayer::~BackgroundPlayer()
{
    // Quietly: whoever listens may be going too.
    if (worker) {
        job->stop = true;
        worker->join();
    }
}

void BackgroundPlayer::Play(const std::string& path, int32_t from, int32_t to, int nTag_,
                            bool bShowMessages)
{
    Stop();
    job = std::make_shared<Job>();
    nTag = nTag_;
    worker = std::make_unique<std::thread>([this, current = job, path, from, to, bShowMessages] {
        {
            const ThreadUserNotice channel(current->notice);
            PathWave wave(path);
            wave.bShowMessages = bShowMessages;
            wave.PlayRange(from, to, &current->stop);
        }
        // Back to the user-interface thread; a play stopped (and joined) meanwhile is no longer
        // the current one and is ignored there.
        QMetaObject::invokeMethod(this, [this, current] { Finish(current); }, Qt::QueuedConnection);
    });
}

void BackgroundPlayer::Stop()
{
    if (!worker)
        return;
    job->stop = true;
    worker->join();
    worker.reset();
    const std::shared_ptr<Job> stopped = std::exchange(job, nullptr);
    const int stoppedTag = std::exchange(nTag, 0);
    emit finished(stoppedTag);
    for (const auto& [text, icon] : stopped->notice.Take())
        UserNotice().ShowMessage(text, icon);
}

void BackgroundPlayer::Finish(const std::shared_ptr<Job>& finishedJob)
{
    if (finishedJob != job)
        return; // stopped and reported already
    worker->join();
    worker.reset();
    job.reset();
    const int finishedTag = std::exchange(nTag, 0);
    emit finished(finishedTag);
    for (const auto& [text, icon] : finishedJob->notice.Take())
        UserNotice().ShowMessage(text, icon);
}
