/*
 * Low-level POSIX reading and writing for user text and raw output. WriteStandardOutput writes
 * bytes after any output still held in buffers. ReadAllFrom drains a descriptor up to a size
 * limit. ReadUserText and ReadUserStandardInput turn its error number into a message in the
 * program's language, which is empty on success. ReadUserText opens without blocking, refuses
 * folders and anything but regular files and pipes, and refuses an oversized regular file before
 * reading it. It then switches back to blocking reads.
 */
#include "cli/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/files.h"
#include "core/messages.h"

bool WriteStandardOutput(const std::string& bytes)
{
    // Both buffers are flushed so that text written earlier through std::cout or stdio comes
    // before these bytes.
    std::cout.flush();
    std::fflush(stdout);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes also counts as failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Returns 0 at end of input, or the errno of a failed read. It returns EFBIG as soon as the total
// would pass maxBytes, with text then holding only the chunks read before that one.
int ReadAllFrom(int fd, size_t maxBytes, std::string& text)
{
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (text.size() + static_cast<size_t>(n) > maxBytes)
            return EFBIG;
        text.append(buffer, static_cast<size_t>(n));
    }
}

namespace {

std::string ReadReason(int error)
{
    if (error == EFBIG)
        return Text(Msg::FaultTextTooLarge, {std::to_string(kMaxUserTextBytes)});
    return error == 0 ? std::string() : SystemReason(error);
}

} // namespace

std::string ReadUserText(const std::string& path, std::string& text)
{
    text.clear();
    // Opened without waiting, so that a named pipe without a writer cannot stop the program.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SystemReason(errno);
    struct stat st {};
    std::string reason;
    if (fstat(fd, &st) != 0)
        reason = SystemReason(errno);
    else if (S_ISDIR(st.st_mode))
        reason = Text(Msg::FaultIsFolder);
    else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
        reason = Text(Msg::FaultNotRegular);
    else if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxUserTextBytes)
        reason = ReadReason(EFBIG);
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        reason = SystemReason(errno);
    else
        reason = ReadReason(ReadAllFrom(fd, kMaxUserTextBytes, text));
    close(fd);
    return reason;
}

// Standard input is held to the same size limit as a named file.
std::string ReadUserStandardInput(std::string& text) { return ReadReason(ReadAllFrom(STDIN_FILENO, kMaxUserTextBytes, text)); }
