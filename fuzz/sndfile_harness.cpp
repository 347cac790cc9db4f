#include "sndfile_harness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "harness_common.h"
#include "sound/synth_writer.h"
#include "sound/user_notice.h"
#include "sound/xwave.h"

namespace {

const char* const kPrefixStart = "Сообщение о звуковом файле - ";
// The texts a refusal may show after the prefix: libsndfile's reason after this one, or one of the
// reader's own (kReaderRefusalTexts: the chunk layer's, for bytes that hold a RIFF WAVE form it
// refuses).
const char* const kSndfileRefusal = "Звуковой файл не читается библиотекой libsndfile:\n";

// The input in memory, reached through a link whose name ends in ".flac", so that a refusal
// names libsndfile's reason. One per process.
class NamedMemFile {
public:
    NamedMemFile() : memory("sndfile-input")
    {
        char folder[] = "/tmp/trevask-sndfile-fuzz-XXXXXX";
        if (memory.Descriptor() < 0 || !mkdtemp(folder))
            return;
        dir = folder;
        path = dir + "/input.flac";
        const std::string target = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(memory.Descriptor());
        if (symlink(target.c_str(), path.c_str()) != 0)
            path.clear();
    }
    ~NamedMemFile()
    {
        if (!path.empty())
            unlink(path.c_str());
        if (!dir.empty())
            rmdir(dir.c_str());
    }
    NamedMemFile(const NamedMemFile&) = delete;
    NamedMemFile& operator=(const NamedMemFile&) = delete;

    bool Fill(const uint8_t* bytes, size_t count) { return !path.empty() && memory.Fill(bytes, count); }
    const std::string& Path() const { return path; }

private:
    MemFile memory;
    std::string dir;
    std::string path;
};

// Operation choices from the last bytes of the input.
class Choices {
public:
    Choices(const uint8_t* data, size_t size) : p(data), left(size) {}
    uint8_t Byte() { return left ? p[--left] : 0; }
    int32_t I32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return static_cast<int32_t>(v);
    }

private:
    const uint8_t* p;
    size_t left;
};

constexpr int32_t kLengths[8] = {2, 16, 64, 256, 1024, 4096, 2048, 512};

int32_t PickPosition(Choices& c, int32_t n, int32_t count)
{
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    switch (c.Byte() % 8) {
    case 0: return 0;
    case 1: return clamp(int64_t{count} - n);
    case 2: return clamp(int64_t{count} - n / 2);
    case 3: return -n / 2;
    case 4: return clamp(int64_t{count} / 2 - int8_t(c.Byte()));
    case 5: return clamp(int64_t{count} - 1);
    case 6: return int32_t{c.Byte()} * c.Byte();
    default: return c.I32();
    }
}

// One operation applied to a wave object, with what it gave.
struct Outcome {
    std::vector<float> values;
    int32_t state = 0;
};

class Run {
public:
    explicit Run(const uint8_t* data, size_t size) : c(data, size) {}

    std::string Go(const std::string& path)
    {
        HarnessRecorder recorder;
        const std::string prefix = kPrefixStart + path + ":\n";
        CXWave wave;
        const bool ok = wave.Open(path);
        if (!ok) {
            if (recorder.texts.size() != 1)
                return "a refused file showed " + std::to_string(recorder.texts.size()) + " texts";
            const std::string& t = recorder.texts[0];
            bool known = t.rfind(prefix + kSndfileRefusal, 0) == 0 && t.size() > prefix.size() + std::strlen(kSndfileRefusal);
            for (const char* k : kReaderRefusalTexts)
                known = known || t == prefix + k;
            return known ? std::string() : "unexpected text on refusal: " + t;
        }
        if (!recorder.texts.empty())
            return "an accepted file showed: " + recorder.texts.front();
        if (wave.SndfileNames().container.empty())
            return {}; // a RIFF WAVE file: the WAV harness's part
        const WaveFormatEx& f = wave.GetFormat();
        const int32_t count = wave.GetSampleCount();
        if (count < 0 || f.nChannels == 0 || !IsWritableSampleRate(f.nSamplesPerSec))
            return "the format record or the count is not usable";
        if (wave.SndfileNames().encoding.empty())
            return "no encoding name";

        // The same operations on a second object must give the same values. Not for MPEG audio:
        // for some damaged MPEG frames libmpg123 (under libsndfile) hands out samples it never
        // wrote (valgrind reports them as uninitialised in our frame conversion), so two decodings
        // of one damaged stream need not agree; its values are still held to the range and to
        // silence outside the data.
        const bool bSameValues = wave.SndfileNames().container.find("MPEG") == std::string::npos &&
                                 wave.SndfileNames().encoding.find("MPEG") == std::string::npos;
        CXWave again;
        again.bShowMessages = false;
        if (!again.Open(path) || again.GetSampleCount() != count)
            return "a second opening differs";
        const int ops = 1 + c.Byte() % 6;
        for (int i = 0; i < ops; ++i) {
            const int32_t n = kLengths[c.Byte() % 8];
            const int32_t pos = PickPosition(c, n, count);
            const bool windowed = c.Byte() & 1;
            const Outcome a = Apply(wave, windowed, n, pos);
            const Outcome b = Apply(again, windowed, n, pos);
            if (a.state != b.state)
                return "two objects disagree on a window's state";
            for (int32_t k = 0; k < n; ++k) {
                const float v = a.values[static_cast<size_t>(k)];
                const int64_t frame = int64_t{pos} + k;
                if (!std::isfinite(v) || std::fabs(v) > 1024.0f * 32768.0f)
                    return "a value is not finite or beyond the float range at frame " + std::to_string(frame);
                if ((frame < 0 || frame >= count) && v != 0.0f)
                    return "a frame outside the data is not zero: " + std::to_string(frame);
                if (bSameValues && std::memcmp(&v, &b.values[static_cast<size_t>(k)], sizeof v) != 0)
                    return "two objects give different values at frame " + std::to_string(frame);
            }
            if (!recorder.texts.empty())
                return "a read showed: " + recorder.texts.front();
        }
        return {};
    }

private:
    // A window of n frames from pos (its values through the window buffer), or a read of them
    // without one.
    static Outcome Apply(CXWave& wave, bool windowed, int32_t n, int32_t pos)
    {
        Outcome out;
        const bool inWindow = windowed && wave.SetWindowLength(n);
        if (inWindow)
            out.state = wave.PositWindow(static_cast<int32_t>(std::clamp<int64_t>(int64_t{pos} + n / 2, INT32_MIN, INT32_MAX)));
        const int32_t from = inWindow ? static_cast<int32_t>(std::clamp<int64_t>(int64_t{wave.GetWindowCentre()} - n / 2, INT32_MIN, INT32_MAX)) : pos;
        std::vector<FFTComplex> values(static_cast<size_t>(n));
        wave.DecodeWindowValues(from, n, values.data());
        for (const FFTComplex& v : values)
            out.values.push_back(v.im == 0.0f ? v.re : NAN);
        return out;
    }

    Choices c;
};

} // namespace

std::string CheckSndfileInput(const uint8_t* data, size_t size)
{
    static NamedMemFile file;
    if (!file.Fill(data, size))
        return {}; // no memory file: nothing can be checked
    Run run(data, size);
    return run.Go(file.Path());
}
