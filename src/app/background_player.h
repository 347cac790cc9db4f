// Plays a range of a sound file on a thread of its own, so that the dialog stays responsive and the
// user can stop the sound. One sound at a time: a new play stops the current one first.
//
// The play runs the sound layer's PlayRange on a private CXWave that only knows the path. What
// PlayRange reports there (the device's error texts) is collected on the playing thread and shown
// through UserNotice() on the user-interface thread once the play has ended, with the same texts and
// icons as a play on the user-interface thread would show.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QObject>

#include "sound/user_notice.h"

class BackgroundPlayer : public QObject {
    Q_OBJECT

public:
    explicit BackgroundPlayer(QObject* parent = nullptr);
    ~BackgroundPlayer() override; // stops the sound; reports and signals nothing more

    // Starts playing frames [from, to) of the file at path (as CXWave::PlayRange clamps them),
    // after stopping whatever plays. nTag names the play for the caller (e.g. the button that
    // started it). bShowMessages: as CXWave::bShowMessages.
    void Play(const std::string& path, int32_t from, int32_t to, int nTag, bool bShowMessages = true);
    // Stops the sound and waits for the playing thread to end (within one block of frames).
    // Nothing is reported for a stopped play beyond the texts it had already collected.
    void Stop();

    bool IsPlaying() const { return worker != nullptr; }
    // The tag of the current play; 0 when nothing plays.
    int PlayingTag() const { return IsPlaying() ? nTag : 0; }

signals:
    // The play with this tag has ended, by itself or stopped. Emitted on the user-interface thread,
    // before its texts are shown (so its button no longer reads as a stop button meanwhile).
    void finished(int nTag);

private:
    struct Job; // what one play shares with its thread
    void Finish(const std::shared_ptr<Job>& job);

    std::shared_ptr<Job> job;
    std::unique_ptr<std::thread> worker;
    int nTag = 0;
};
