// Test fixtures for the sound layer: RIFF WAVE files built byte by byte in memory, a temporary
// folder that is removed afterwards, a recorder of the texts shown to the user, and a capture of
// what is printed on standard error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sound/user_notice.h"

using Bytes = std::vector<uint8_t>;

void AppendLE16(Bytes& b, uint16_t v);
void AppendLE32(Bytes& b, uint32_t v);
void AppendId(Bytes& b, const char* id); // four characters
void Append(Bytes& b, const Bytes& more);

// id, 32-bit size (sizeOverride when not -1, else the payload size), payload, and a pad byte
// when the payload size is odd and pad is true.
Bytes Chunk(const char* id, const Bytes& payload, int64_t sizeOverride = -1, bool pad = true);
// "RIFF", size (riffSizeOverride or the byte count after the size field), form, body.
Bytes Riff(const char* form, const Bytes& body, int64_t riffSizeOverride = -1);
// The 16 bytes of a format record (plus cbSize when withCbSize).
Bytes FmtPayload(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                 bool withCbSize = false);
// A 40-byte extensible format record whose sub-format is the GUID of subTag (1 PCM, 3 float).
Bytes ExtensibleFmtPayload(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                           uint16_t subTag);
// A complete 16-bit PCM file of the given interleaved samples, optionally with a chunk after the
// data whose bytes are all 0x7F.
Bytes Pcm16File(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate = 8000,
                bool trailingChunk = false);

Bytes ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }
    std::string File(const std::string& name) const { return (path / name).string(); }
    // Names of the entries of the folder, sorted.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path path;
};

// Names of the entries of folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);
// Names of the regular files in a fuzzer's corpus folder, sorted; none when the folder is missing
// (the corpus tests then say so rather than the program aborting while it lists its tests).
std::vector<std::string> CorpusFileNames(const std::filesystem::path& folder);
// A file name as a test name: every character other than a letter or digit becomes '_'.
std::string TestNameOfFile(std::string name);

// Records every text shown while it is installed.
class NoticeRecorder final : public IUserNotice {
public:
    NoticeRecorder();
    ~NoticeRecorder() override;
    void ShowMessage(const std::string& text, NoticeIcon icon) override;
    std::vector<std::string> texts;
    std::vector<NoticeIcon> icons;

private:
    IUserNotice* previous;
};

// What CXWave shows for text about the file at path.
std::string WaveMessage(const std::string& path, const std::string& text);

// What libsndfile makes of a file: whether it opens it, and its rate, channels and 16-bit samples.
struct SndfileReading {
    bool bOpened = false;
    std::string error; // libsndfile's text when it refuses the file
    int nRate = 0;
    int nChannels = 0;
    std::vector<int16_t> samples;
};
SndfileReading ReadWithSndfile(const std::string& path);

// Runs fn with file descriptor 2 sent to a temporary file; returns what was written to it.
std::string CaptureStderr(const std::function<void()>& fn);
