// What the sound-file harnesses share: the texts the reader may show when it refuses a file, a
// recorder of the texts shown, and a file in memory that the reader opens by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/user_notice.h"

// The texts the reader may show when it refuses a file (after the common prefix).
extern const char* const kReaderRefusalTexts[9];

// Records every text shown while it is installed.
class HarnessRecorder final : public IUserNotice {
public:
    HarnessRecorder() : previous(SetUserNotice(this)) {}
    ~HarnessRecorder() override { SetUserNotice(previous); }
    HarnessRecorder(const HarnessRecorder&) = delete;
    HarnessRecorder& operator=(const HarnessRecorder&) = delete;
    void ShowMessage(const std::string& text, NoticeIcon) override { texts.push_back(text); }
    std::vector<std::string> texts;

private:
    IUserNotice* previous;
};

// A file in memory (memfd), reached as /proc/self/fd/N. One per slot and process.
class MemFile {
public:
    explicit MemFile(const char* name);
    ~MemFile();
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    // Replaces the contents with count bytes; false when the file could not be written.
    bool Fill(const uint8_t* bytes, size_t count);
    int Descriptor() const { return fd; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd); }

private:
    int fd;
};
