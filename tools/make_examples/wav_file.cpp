/*
 * Builds a mono 16-bit PCM WAVE file image in memory and writes it to disk. Put16, Put32 and
 * PutTag append little-endian fields and four-character tags to a byte vector, and MonoWav16Bytes
 * calls them in header order before the samples. WriteMonoWav16 writes the finished image to a
 * ".part" file and then renames it over the target.
 */
#include "wav_file.h"

#include <fstream>
#include <system_error>

namespace examples {
namespace {

// Only the low 16 bits of v are written, low byte first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFFu));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFFu));
}

// For example, 0x12345678 becomes the bytes 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

// Copies the four characters but not the literal's terminating null.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

} // namespace

std::vector<uint8_t> MonoWav16Bytes(int32_t nSampleRate, const std::vector<int16_t>& samples) {
    constexpr uint32_t kChannels = 1;
    constexpr uint32_t kBits = 16;
    constexpr uint32_t kBlockAlign = kChannels * kBits / 8;
    const auto nDataBytes = static_cast<uint32_t>(samples.size() * kBlockAlign);
    const auto nRate = static_cast<uint32_t>(nSampleRate);

    std::vector<uint8_t> out;
    out.reserve(44 + nDataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + nDataBytes); // "WAVE" + fmt chunk (8 + 16) + data chunk header (8) + data
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, kChannels);
    Put32(out, nRate);
    Put32(out, nRate * kBlockAlign);
    Put16(out, kBlockAlign);
    Put16(out, kBits);
    PutTag(out, "data");
    Put32(out, nDataBytes);
    for (int16_t s : samples) {
        // The cast keeps the two's-complement bit pattern, so -1 is written as FF FF.
        Put16(out, static_cast<uint16_t>(s));
    }
    return out; // data bytes are even, so the data chunk needs no pad byte
}

bool WriteMonoWav16(const std::filesystem::path& path, int32_t nSampleRate,
                    const std::vector<int16_t>& samples, std::string& error) {
    const std::vector<uint8_t> bytes = MonoWav16Bytes(nSampleRate, samples);
    std::filesystem::path tmp = path;
    tmp += ".part";
    {
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Closing before the check makes a failure to flush show in the stream state.
        file.close();
        if (!file) {
            error = "cannot write " + tmp.string();
            std::error_code ignored;
            std::filesystem::remove(tmp, ignored);
            return false;
        }
    }
    std::error_code ec;
    // Renaming only after a complete write keeps a partial file from replacing the target.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot rename " + tmp.string() + " to " + path.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace examples
