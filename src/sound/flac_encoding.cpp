/*
 * Encodes mono 16-bit samples as FLAC entirely in memory: libsndfile writes through the MemoryFile
 * callbacks into the caller's vector, which grows whenever a write lands past its end. The
 * callbacks share one cursor in MemoryFile, so seeks, reads and writes all move the same position.
 * IsFlacName is a separate, case-insensitive suffix test.
 */
#include "sound/flac_encoding.h"

#include <algorithm>
#include <cstring>

#include <sndfile.h>

namespace {

// libsndfile's virtual I/O over a growing byte array.
struct MemoryFile {
    std::vector<uint8_t>* bytes = nullptr;
    sf_count_t pos = 0;
};

MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }

sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes->size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = Of(user);
    // SEEK_END and any other whence count from the current length.
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.pos : Length(user);
    if (base + offset < 0)
        return -1;
    file.pos = base + offset;
    return file.pos;
}

sf_count_t Read(void* dest, sf_count_t count, void* user)
{
    MemoryFile& file = Of(user);
    // Clamping makes a read at or past the end return 0 rather than a negative count.
    const sf_count_t available = std::clamp<sf_count_t>(Length(user) - file.pos, 0, count);
    if (available > 0)
        std::memcpy(dest, file.bytes->data() + file.pos, static_cast<size_t>(available));
    file.pos += available;
    return available;
}

sf_count_t Write(const void* source, sf_count_t count, void* user)
{
    MemoryFile& file = Of(user);
    // After a seek past the end, the gap is left as zeros because resize value-initialises.
    const size_t end = static_cast<size_t>(file.pos + count);
    if (end > file.bytes->size())
        file.bytes->resize(end);
    std::memcpy(file.bytes->data() + file.pos, source, static_cast<size_t>(count));
    file.pos += count;
    return count;
}

sf_count_t Tell(void* user) { return Of(user).pos; }

} // namespace

bool IsFlacName(const std::string& path)
{
    static constexpr char kSuffix[] = ".flac";
    constexpr size_t n = sizeof kSuffix - 1;
    if (path.size() < n)
        return false;
    return std::equal(path.end() - n, path.end(), kSuffix, [](char a, char b) {
        // Only the path's characters are lowered, since kSuffix is already lower case; "SONG.FLAC"
        // matches.
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

bool EncodeFlac16Mono(const int16_t* samples, size_t count, uint32_t sampleRate, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // The rate must fit the int field of SF_INFO; null samples are allowed only with count 0.
    if (sampleRate > INT32_MAX || (count > 0 && !samples))
        return false;
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    MemoryFile file{&bytes, 0};
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    if (!sf_format_check(&info))
        return false;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sound)
        return false;
    // Written in blocks: sf_write_short takes a signed count.
    bool bWritten = true;
    for (size_t done = 0; bWritten && done < count;) {
        // Each call writes at most 1 << 20 samples.
        const size_t block = std::min<size_t>(count - done, size_t{1} << 20);
        bWritten = sf_write_short(sound, samples + done, static_cast<sf_count_t>(block)) == static_cast<sf_count_t>(block);
        done += block;
    }
    const bool bClosed = sf_close(sound) == 0;
    // No bytes at all is also treated as a failure.
    return bWritten && bClosed && !bytes.empty();
}
