/*
 * Builds RIFF WAVE byte images in memory from little-endian fields, four-character ids and chunks,
 * which Pcm16File and the tests put together into whole files and write with WriteWholeFile.
 * TempDir gives each fixture a fresh folder made by mkdtemp and deletes it with its contents in
 * its destructor; CaptureStderr uses one for the file that receives descriptor 2. NoticeRecorder
 * installs itself as the user notice for its lifetime and puts back the previous one when
 * destroyed, so recorders must be destroyed in reverse order of creation. ReadWithSndfile gives
 * libsndfile's reading of a file as 16-bit samples for comparison.
 */
#include "support_wav.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

// Low byte first: 0x1234 appends 0x34, then 0x12.
void AppendLE16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Byte i holds bits 8i to 8i+7, so 48000 (0xBB80) appends 80 BB 00 00.
void AppendLE32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Copies exactly four characters and ignores any terminator, so id must point at four readable
// bytes.
void AppendId(Bytes& b, const char* id)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(id[i]));
}

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

Bytes Chunk(const char* id, const Bytes& payload, int64_t sizeOverride, bool pad)
{
    Bytes b;
    AppendId(b, id);
    // An override lets a test write a size that disagrees with the payload; it is cut to 32 bits,
    // so 0x100000000 becomes 0.
    AppendLE32(b, static_cast<uint32_t>(sizeOverride >= 0 ? sizeOverride : int64_t(payload.size())));
    Append(b, payload);
    // The pad byte is not counted in the size field: a 3-byte payload gives size 3 and 12 bytes in
    // all (4 + 4 + 3 + 1).
    if (pad && (payload.size() & 1))
        b.push_back(0);
    return b;
}

Bytes Riff(const char* form, const Bytes& body, int64_t riffSizeOverride)
{
    Bytes b;
    AppendId(b, "RIFF");
    // The +4 counts the form id, because the RIFF size covers everything after the size field.
    AppendLE32(b, static_cast<uint32_t>(riffSizeOverride >= 0 ? riffSizeOverride : int64_t(body.size() + 4)));
    AppendId(b, form);
    Append(b, body);
    return b;
}

Bytes FmtPayload(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                 bool withCbSize)
{
    Bytes b;
    AppendLE16(b, tag);
    AppendLE16(b, channels);
    AppendLE32(b, rate);
    // Byte rate as rate times blockAlign in 32 bits: 8000 Hz with blockAlign 2 gives 16000.
    AppendLE32(b, rate * blockAlign);
    AppendLE16(b, blockAlign);
    AppendLE16(b, bits);
    if (withCbSize)
        AppendLE16(b, 0);
    return b;
}

Bytes ExtensibleFmtPayload(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                           uint16_t subTag)
{
    // cbSize is left out here and appended next, with the value this record needs.
    Bytes b = FmtPayload(0xFFFE, channels, rate, blockAlign, bits);
    // 22 counts what follows: valid bits (2), mask (4), subTag (2) and the 14 fixed bytes, giving
    // 16 + 2 + 22 = 40 bytes.
    AppendLE16(b, 22);   // cbSize
    AppendLE16(b, bits); // valid bits
    AppendLE32(b, 0);    // channel mask
    AppendLE16(b, subTag);
    const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), tail, tail + 14);
    return b;
}

Bytes Pcm16File(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate, bool trailingChunk)
{
    Bytes data;
    for (int16_t s : samples)
        AppendLE16(data, static_cast<uint16_t>(s));
    // blockAlign is 2 bytes per channel, so 16-bit stereo gives 4 and a byte rate of 4 times the
    // rate.
    Bytes body = Chunk("fmt ", FmtPayload(1, channels, rate, static_cast<uint16_t>(2 * channels), 16));
    Append(body, Chunk("data", data));
    if (trailingChunk)
        Append(body, Chunk("LIST", Bytes(64, 0x7F)));
    return Riff("WAVE", body);
}

Bytes ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields no bytes, because the stream fails without throwing.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write so that a short or failed write throws instead of leaving a
    // truncated fixture.
    if (!out)
        throw std::runtime_error("cannot write fixture " + path.string());
}

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, which is why the pattern is kept in a
    // writable std::string.
    std::string pattern = (std::filesystem::temp_directory_path() / "trevask-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path, ec);
}

std::vector<std::string> TempDir::Entries() const { return FolderEntries(path); }

std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    // This iterator throws when the folder is missing, unlike the one in CorpusFileNames.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> CorpusFileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With ec set, a missing folder just gives an empty loop, so listing the tests does not abort.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string TestNameOfFile(std::string name)
{
    // The unsigned char cast keeps isalnum defined for bytes above 127, such as UTF-8. "a.b" and
    // "a-b" both become "a_b".
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// SetUserNotice returns the notice it replaces; it is kept so the destructor can restore it.
NoticeRecorder::NoticeRecorder() : previous(SetUserNotice(this)) {}

NoticeRecorder::~NoticeRecorder() { SetUserNotice(previous); }

void NoticeRecorder::ShowMessage(const std::string& text, NoticeIcon icon)
{
    texts.push_back(text);
    icons.push_back(icon);
}

std::string WaveMessage(const std::string& path, const std::string& text)
{
    return "Сообщение о звуковом файле - " + path + ":\n" + text;
}

SndfileReading ReadWithSndfile(const std::string& path)
{
    SndfileReading r;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // With no handle, sf_strerror reports the failure of the last open.
        r.error = sf_strerror(nullptr);
        return r;
    }
    r.bOpened = true;
    r.nRate = info.samplerate;
    r.nChannels = info.channels;
    // The buffer is sized to frames times channels, because sf_read_short counts interleaved
    // items, not frames.
    r.samples.resize(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_read_short(file, r.samples.data(), static_cast<sf_count_t>(r.samples.size()));
    // A negative count is clamped to zero, and a short read trims the samples to what was actually
    // read.
    r.samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)));
    sf_close(file);
    return r;
}

std::string CaptureStderr(const std::function<void()>& fn)
{
    TempDir dir;
    const std::string path = dir.File("stderr.txt");
    // Output buffered before the redirect is flushed first, so it does not end up in the capture.
    std::fflush(stderr);
    const int saved = dup(2);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (saved < 0 || fd < 0)
        throw std::runtime_error("cannot redirect standard error");
    dup2(fd, 2);
    // Descriptor 2 now refers to the file, so fd itself is no longer needed.
    close(fd);
    try {
        fn();
    } catch (...) {
        // Standard error is restored before rethrowing, so later output goes to the real stream.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        throw;
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Read only after the flush and restore, so the file holds everything fn wrote; dir is removed
    // on return, after the read.
    const Bytes bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}
