// Standard error silenced while library calls run on several threads: one redirection shared by
// overlapping silencers, restored only by the last, and the program's own writes held until it is.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "sound/stderr_silencer.h"
#include "support_wav.h"

namespace {

// Sends descriptor 2 to a file of the test's for the lifetime of the object.
class StderrToFile {
public:
    explicit StderrToFile(const std::string& path)
    {
        std::fflush(stderr);
        saved = dup(2);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrToFile()
    {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }

private:
    int saved = -1;
};

void Say(const char* text) { (void)!write(2, text, std::char_traits<char>::length(text)); }

std::string TextOf(const std::string& path)
{
    const Bytes bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(StderrSilencer, OverlappingSilencersOnTwoThreadsRestoreStandardErrorOnlyAtTheLast)
{
    TempDir dir;
    const std::string log = dir.File("stderr.txt");
    {
        StderrToFile capture(log);
        Say("before ");
        std::mutex mutex;
        std::condition_variable cv;
        int step = 0;
        std::thread other([&] {
            StderrSilencer first;
            std::unique_lock lock(mutex);
            step = 1;
            cv.notify_all();
            cv.wait(lock, [&] { return step == 2; });
        }); // the first silencer ends here, while the second still lives
        {
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return step == 1; });
        }
        {
            StderrSilencer second;
            {
                std::lock_guard lock(mutex);
                step = 2;
                cv.notify_all();
            }
            other.join();
            Say("silenced ");
        }
        Say("after");
    }
    EXPECT_EQ(TextOf(log), "before after");
}

TEST(StderrSilencer, TheProgramsOwnWritesWaitForTheRedirectionToEnd)
{
    TempDir dir;
    const std::string log = dir.File("stderr.txt");
    {
        StderrToFile capture(log);
        std::thread writer;
        {
            StderrSilencer library;
            writer = std::thread([] {
                StderrWriteScope terminal;
                Say("report");
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        writer.join();
    }
    EXPECT_EQ(TextOf(log), "report");
}

} // namespace
