// The samples of every channel of a file read through libsndfile, for callers that want more than
// the frames' channel means.
#include <algorithm>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <sndfile.h>

#include "sound/frame_values.h"
#include "sound/sndfile_reader.h"
#include "sound/stderr_silencer.h"

void SndfileReader::ReadChannelSamples(const std::string& path, int64_t first, int64_t count, double* dest) const
{
    if (count <= 0)
        return;
    const int64_t nValues = count * nChannels;
    std::fill_n(dest, nValues, 0.0);
    const int64_t end = std::min(first + count, nFrames);
    if (end <= std::max<int64_t>(first, 0))
        return;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::optional<StderrSilencer> silencer; // libmpg123 reports damaged MP3 frames on standard error
    if (bMpeg)
        silencer.emplace();
    SF_INFO info{};
    SNDFILE* handle = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!handle) {
        close(fd);
        return;
    }
    if (info.channels == nChannels) {
        constexpr int64_t kBlock = 4096;
        std::vector<float> block(static_cast<size_t>(kBlock * nChannels));
        // Every frame from the start is decoded, as the reader's own forward decoding does; those
        // before first are passed over.
        for (int64_t frame = 0; frame < end;) {
            const int64_t got = sf_readf_float(handle, block.data(), std::min(kBlock, end - frame));
            if (got <= 0)
                break;
            for (int64_t i = 0; i < got; ++i, ++frame) {
                if (frame < first)
                    continue;
                for (int32_t c = 0; c < nChannels; ++c)
                    dest[(frame - first) * nChannels + c] = SampleValue(
                        SampleKind::Float32, reinterpret_cast<const uint8_t*>(&block[static_cast<size_t>(i * nChannels + c)]));
            }
        }
    }
    sf_close(handle);
}
