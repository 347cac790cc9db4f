// Keeps what libraries print on standard error off the terminal while they run, without losing what
// the program itself writes there from another thread.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace stderr_silencing {

// The one redirection of the process: how many silencers are alive, and the saved descriptor.
struct State {
    std::mutex mutex;
    std::condition_variable idle; // signalled when the last silencer ends
    int nActive = 0;
    int saved = -1; // the real standard error while redirected, else -1
};

inline State& TheState()
{
    static State state;
    return state;
}

} // namespace stderr_silencing

// Sends file descriptor 2 to /dev/null while at least one object lives. PortAudio's initialisation
// opens every PCM the ALSA configuration names, and some plugins (JACK's among them) print warnings
// straight to standard error rather than through ALSA's handler; libmpg123 under libsndfile prints
// a note for every damaged MP3 frame. The window is kept to such calls. Objects on several threads
// share one redirection: the first redirects, the last restores. If any step of the redirection
// fails, nothing is redirected.
class StderrSilencer {
public:
    StderrSilencer()
    {
        auto& s = stderr_silencing::TheState();
        std::lock_guard lock(s.mutex);
        if (s.nActive++ > 0)
            return;
        std::fflush(stderr);
        const int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved < 0)
            return;
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || dup2(null, 2) < 0) {
            if (null >= 0)
                close(null);
            close(saved);
            return;
        }
        close(null);
        s.saved = saved;
    }
    ~StderrSilencer()
    {
        auto& s = stderr_silencing::TheState();
        std::lock_guard lock(s.mutex);
        if (--s.nActive > 0)
            return;
        if (s.saved >= 0) {
            std::fflush(stderr);
            dup2(s.saved, 2);
            close(s.saved);
            s.saved = -1;
        }
        s.idle.notify_all();
    }
    StderrSilencer(const StderrSilencer&) = delete;
    StderrSilencer& operator=(const StderrSilencer&) = delete;
};

// Standard error held for the program's own writes for the lifetime of the object: waits until no
// silencer is alive, and keeps new ones from starting until the object ends, so that what is
// written meanwhile reaches the terminal.
class StderrWriteScope {
public:
    StderrWriteScope() : lock(stderr_silencing::TheState().mutex)
    {
        stderr_silencing::TheState().idle.wait(lock, [] { return stderr_silencing::TheState().nActive == 0; });
    }
    StderrWriteScope(const StderrWriteScope&) = delete;
    StderrWriteScope& operator=(const StderrWriteScope&) = delete;

private:
    std::unique_lock<std::mutex> lock;
};
