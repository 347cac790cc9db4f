// Keeps what libraries print on standard error off the terminal for the lifetime of an object.
#pragma once

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

// Sends file descriptor 2 to /dev/null for the lifetime of the object. PortAudio's initialisation
// opens every PCM the ALSA configuration names, and some plugins (JACK's among them) print warnings
// straight to standard error rather than through ALSA's handler; libmpg123 under libsndfile prints
// a note for every damaged MP3 frame. The window is kept to such calls; if any step of the
// redirection fails, nothing is redirected.
class StderrSilencer {
public:
    StderrSilencer()
    {
        std::fflush(stderr);
        saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved < 0)
            return;
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || dup2(null, 2) < 0) {
            if (null >= 0)
                close(null);
            close(saved);
            saved = -1;
            return;
        }
        close(null);
    }
    ~StderrSilencer()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
    StderrSilencer(const StderrSilencer&) = delete;
    StderrSilencer& operator=(const StderrSilencer&) = delete;

private:
    int saved = -1;
};
