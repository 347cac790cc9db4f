// Plays a range of a sound file on a thread of its own, so that the dialog stays responsive and the
// user can stop the sound. One sound at a time: a new play stops the current one first.
//
// The play runs the sound layer's PlayRange on a private CXWave that opens no reader of its own:
// what it plays comes from the caller's PlaySource. What
// PlayRange reports there (the device's error texts) is collected on the playing thread and shown
// through UserNotice() on the user-interface thread once the play has ended, with the same texts and
// icons as a play on the user-interface thread would show.
//
// Stopping never waits for the device: a slow sink can take a second or more to take the frames
// already written and to close. A stopped play's thread finishes that on its own; the next play's
// thread waits for it before opening the device (the device layer takes one caller at a time), and
// the user-interface thread only joins threads that have ended, or all of them in the destructor.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QObject>

#include "sound/user_notice.h"
#include "sound/xwave.h"

class BackgroundPlayer : public QObject {
    Q_OBJECT

public:
    explicit BackgroundPlayer(QObject* parent = nullptr);
    ~BackgroundPlayer() override; // stops the sound; reports and signals nothing more

    // Starts playing frames [from, to) of the file at path (as CXWave::PlayRange clamps them),
    // after stopping whatever plays. nTag names the play for the caller (e.g. the button that
    // started it). bShowMessages: as CXWave::bShowMessages.
    // The source carries what the open reader knows of the file (any format libsndfile reads plays;
    // the frames played end where the analysed frames end); a bare path plays a RIFF WAVE file.
    void Play(const PlaySource& source, int32_t from, int32_t to, int nTag, bool bShowMessages = true);
    void Play(const std::string& path, int32_t from, int32_t to, int nTag, bool bShowMessages = true)
    {
        Play(PlaySource{path}, from, to, nTag, bShowMessages);
    }
    // Stops the sound and returns at once: the playing thread cuts the sound off and closes the
    // device by itself. Nothing is reported for a stopped play beyond the texts it had already
    // collected.
    void Stop();

    bool IsPlaying() const { return worker != nullptr; }
    // True while a stopped play's thread is still closing its device.
    bool IsClosing() const { return stopping != nullptr; }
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
    // The last stopped play, until its thread has ended or the next play's thread has taken it over
    // to wait for it.
    std::shared_ptr<Job> stoppingJob;
    std::unique_ptr<std::thread> stopping;
};
