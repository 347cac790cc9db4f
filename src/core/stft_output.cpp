/*
 * Takes the overlap-added samples in output order and turns them into 16-bit samples for out. With
 * no scale, each block is rounded at gain 1 and passed on at once. Otherwise blocks are stored as
 * floats in a temporary spill file while peak, sum of squares and count grow. Complete is called
 * once, after the last Put, with the gain worked out from Peak or Rms. It reads the floats back,
 * rounds them on several threads and passes them on in order. A failure sets bFailed, after which
 * Put does nothing and Complete returns false.
 */
#include "core/stft_output.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <unistd.h>

#include "core/thread_start.h"
#include "core/value_checks.h"
#include "sound/synth_writer.h"

namespace stft_parts {

namespace {

// Rounded to the nearest sample value, values[i] * gain into samples[i]; values beyond the range
// are held at its limits. Returns how many were.
template <class Value>
int64_t RoundSamples(const Value* values, size_t count, double gain, int16_t* samples)
{
    int64_t clipped = 0;
    for (size_t i = 0; i < count; ++i) {
        // The range test comes before the cast because a value outside int16_t cannot be
        // converted; e.g. 32767.4 becomes 32767 unclipped, while 32767.6 rounds to 32768 and is
        // held at 32767 and counted.
        const double v = std::nearbyint(static_cast<double>(values[i]) * gain);
        if (v > 32767.0) {
            samples[i] = 32767;
            ++clipped;
        } else if (v < -32768.0) {
            samples[i] = -32768;
            ++clipped;
        } else {
            samples[i] = static_cast<int16_t>(v);
        }
    }
    return clipped;
}

// values.size() held values from value number first on.
bool ReadHeld(int fd, int64_t first, std::vector<float>& values)
{
    // Put writes the floats back to back, so value number first starts at byte first * 4; pread
    // keeps the stream's own position untouched, and the loop covers short reads, with 0 (end of
    // file) or an error giving false.
    auto* bytes = reinterpret_cast<char*>(values.data());
    const size_t size = values.size() * sizeof(float);
    for (size_t done = 0; done < size;) {
        const ssize_t got = pread(fd, bytes + done, size - done, static_cast<off_t>(first * 4 + done));
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace

OutputSink::OutputSink(const SampleOut& out, StftScale scale) : out(out), scale(scale)
{
    if (scale != StftScale::None) {
        // Only a scaled sink needs the spill file; std::tmpfile's file is removed when it is
        // closed.
        spill.reset(std::tmpfile());
        if (!spill)
            Fail();
    }
}

void OutputSink::Put(const double* values, size_t count)
{
    if (bFailed)
        return;
    for (size_t i = 0; i < count; ++i)
        peak = PeakWith(peak, values[i]);
    if (scale == StftScale::Rms) // in order: the level is that of this one sum
        for (size_t i = 0; i < count; ++i)
            sumSquares += values[i] * values[i];
    nCount += static_cast<int64_t>(count);
    if (scale == StftScale::None) {
        samples.resize(count);
        nClipped += RoundSamples(values, count, 1.0, samples.data());
        if (!out(samples.data(), count))
            bFailed = true;
        return;
    }
    // Each value is narrowed to float before being written, so the scaled output is rounded from
    // float-precision values.
    floats.assign(values, values + count);
    if (std::fwrite(floats.data(), sizeof(float), count, spill.get()) != count)
        Fail();
}

bool OutputSink::Complete(double gain, int nThreads)
{
    if (bFailed)
        return false;
    if (scale == StftScale::None)
        return true;
    if (std::fflush(spill.get()) != 0) {
        Fail();
        return false;
    }
    const int fd = fileno(spill.get());
    // Each chunk holds 262144 floats (1 MiB). With nCount 1,000,000 and 4 threads, one pass covers
    // chunks of 262144, 262144, 262144 and 213568 values.
    constexpr int64_t kChunk = 1 << 18;
    const size_t T = static_cast<size_t>(std::max(1, nThreads));
    std::vector<std::vector<float>> held(T);
    std::vector<std::vector<int16_t>> rounded(T);
    std::vector<int64_t> clipped(T, 0);
    // char rather than bool: std::vector<bool> packs bits, so threads writing neighbouring flags
    // would touch the same byte.
    std::vector<char> read(T, 1);
    for (int64_t from = 0; from < nCount; from += static_cast<int64_t>(T) * kChunk) {
        auto round = [&](size_t t) {
            const int64_t first = from + static_cast<int64_t>(t) * kChunk;
            // A chunk starting past nCount gets count 0; its read succeeds and out receives an
            // empty block.
            const size_t count = static_cast<size_t>(std::clamp<int64_t>(nCount - first, 0, kChunk));
            held[t].resize(count);
            rounded[t].resize(count);
            read[t] = ReadHeld(fd, first, held[t]);
            if (read[t])
                clipped[t] += RoundSamples(held[t].data(), count, gain, rounded[t].data());
        };
        // Chunk t on helper t, or on this thread after chunk 0 when the helper did not start.
        std::vector<std::thread> helpers;
        // Chunk 0 always runs on this thread; started is captured by value so each helper rounds
        // its own chunk, and starting stops at the first helper the system refuses.
        size_t started = 1;
        while (started < T && TryStartThread(helpers, [&round, started] { round(started); }))
            ++started;
        round(0);
        for (size_t t = started; t < T; ++t)
            round(t);
        // All helpers are joined before any rounded chunk is read.
        for (std::thread& helper : helpers)
            helper.join();
        for (size_t t = 0; t < T; ++t)
            if (!read[t] || !out(rounded[t].data(), rounded[t].size()))
                return false;
    }
    // The clipped counts are added only once every pass has been written.
    for (const int64_t count : clipped)
        nClipped += count;
    return true;
}

void OutputSink::Fail()
{
    // errno still holds the reason from the failed tmpfile, fwrite or fflush call.
    NoteSynthWriteError(errno);
    bFailed = true;
}

} // namespace stft_parts
