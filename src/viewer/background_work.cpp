/*
 * Start hands the work a shared Job and runs it on its own thread, while a 50 ms timer emits that
 * job's progress. The thread then queues Finish onto the interface thread, where Finish joins the
 * thread, clears the state and calls the job's finished.
 */
#include "viewer/background_work.h"

#include <QTimer>

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent), pollTimer(new QTimer(this))
{
    pollTimer->setInterval(50);
    connect(pollTimer, &QTimer::timeout, this, [this] {
        if (job)
            emit progressed(job->progress.Fraction());
    });
}

BackgroundWork::~BackgroundWork()
{
    if (job)
        job->progress.bCancel = true;
    if (worker)
        worker->join();
}

bool BackgroundWork::Start(std::function<void(Progress&)> work, std::function<void()> finished)
{
    if (worker)
        return false;
    job = std::make_shared<Job>();
    job->finished = std::move(finished);
    // The thread holds its own reference to the Job, so the Job outlives the thread even after
    // Finish resets job.
    worker = std::make_unique<std::thread>([this, current = job, work = std::move(work)] {
        work(current->progress);
        // Handed to the interface thread; dropped there if this object is gone by then.
        QMetaObject::invokeMethod(this, [this, current] { Finish(current); }, Qt::QueuedConnection);
    });
    pollTimer->start();
    return true;
}

void BackgroundWork::Cancel()
{
    if (job)
        job->progress.bCancel = true;
}

void BackgroundWork::Finish(const std::shared_ptr<Job>& finished)
{
    // Acts only on the current job while its thread is still held, so finished runs at most once.
    if (finished != job || !worker)
        return;
    worker->join();
    worker.reset();
    pollTimer->stop();
    job.reset();
    emit progressed(finished->progress.Fraction());
    if (finished->finished)
        finished->finished();
}
