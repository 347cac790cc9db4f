// What a test compares played frames with: libsndfile's own reading of a file, and the bytes an
// ALSA file sink received taken as samples. Header-only, for the playback and the dialog's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <sndfile.h>

// libsndfile's reading of path from its start, interleaved, as Sample (int16_t or float); empty
// when it does not open.
template <typename Sample>
std::vector<Sample> SndfileFrames(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<Sample> out, block(static_cast<size_t>(4096 * info.channels));
    while (true) {
        sf_count_t got = 0;
        if constexpr (std::is_same_v<Sample, float>)
            got = sf_readf_float(file, block.data(), 4096);
        else
            got = sf_readf_short(file, block.data(), 4096);
        if (got <= 0)
            break;
        out.insert(out.end(), block.begin(), block.begin() + got * info.channels);
    }
    sf_close(file);
    return out;
}

// bytes (native order) as samples; a trailing part of a sample is dropped.
template <typename Sample>
std::vector<Sample> SamplesOfBytes(const std::vector<uint8_t>& bytes)
{
    std::vector<Sample> out(bytes.size() / sizeof(Sample));
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Sample));
    return out;
}
