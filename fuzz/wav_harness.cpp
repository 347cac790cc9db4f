#include "wav_harness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "harness_common.h"
#include "sound/analysed_wave.h"
#include "sound/user_notice.h"
#include "wav_harness_model.h"

namespace {

CXFFT& Engine()
{
    static CXFFT fft;
    return fft;
}

// One object serves every input: constructing one (and its large arrays) for each input would cost
// more than the input's own work. After each input it is brought back to the state of a new
// object: closed, no window, centre 0, the spectrum array and extremes as constructed.
Probe& Object()
{
    static Probe wave(&Engine());
    return wave;
}

// Bins of the spectrum array that an analysis may have written since the last reset.
int gTouchedBins = 0;

void ResetObject()
{
    Probe& wave = Object();
    static MemFile resetFile("wave-reset");
    static const std::string resetPath = [] {
        // A well-formed 16-bit mono file: any window length above 65536 frames is refused on it,
        // which drops the window.
        const uint8_t bytes[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                 16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0,
                                 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 0, 2, 0};
        resetFile.Fill(bytes, sizeof bytes);
        return resetFile.Path();
    }();
    wave.bShowMessages = false;
    if (wave.IsOpen())
        wave.Close();
    if (!wave.Open(resetPath) || wave.SetWindowLength(131074) || wave.GetWindowData())
        __builtin_trap(); // the harness itself cannot run
    wave.PositWindow(0);
    wave.Close();
    for (int k = 0; k < std::min(gTouchedBins, kSpectrumBins); ++k)
        wave.Spectrum[k] = SpectrumBin{1e-30f, 0.0f};
    gTouchedBins = 0;
    const SpectrumExtremes initial = InitialSpectrumExtremes();
    wave.fMaxAmplitude = initial.fMaxAmplitude;
    wave.fMaxPhase = initial.fMaxPhase;
    wave.fMinPhase = initial.fMinPhase;
    wave.bShowMessages = true;
}

// Operation choices, taken from the last bytes of the input (which are file bytes as well), so
// the fuzzer steers them by editing the end of the file.
class Choices {
public:
    Choices(const uint8_t* data, size_t size) : p(data), left(size) {}
    uint8_t Byte() { return left ? p[--left] : 0; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }

private:
    const uint8_t* p;
    size_t left;
};

// Transform lengths: mostly the program's own, now and then one the engine does not support. The
// two largest cost a hundred times the others and add little coverage of their own (a frame of
// many bytes overflows the window as well), so only one choice value each selects them.
constexpr int kLengths[16] = {16, 64, 64, 256, 256, 1024, 1024, 4096, 16, 64, 256, 1024, 128, 2, 0, 6};

int PickLength(Choices& c)
{
    const uint8_t b = c.Byte();
    return b == 0xFF ? 65536 : b == 0xFE ? 16384 : kLengths[b % 16];
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A first frame for a window of n frames over count frames: the edges of the data, before and
// after it, and anywhere at all.
int32_t PickPosition(Choices& c, int64_t n, int64_t count)
{
    switch (c.Byte() % 12) {
    case 0: return 0;
    case 1: return Clamp32(count - n);
    case 2: return Clamp32(count - n + static_cast<int8_t>(c.Byte()));
    case 3: return Clamp32(-n / 2);
    case 4: return -static_cast<int32_t>(c.Byte());
    case 5: return Clamp32(count - 1);
    case 6: return Clamp32(count);
    case 7: return static_cast<int32_t>(c.U32());
    case 8: return int32_t{c.Byte()} * c.Byte();
    case 9: return Clamp32(-n - 1);
    case 10: return INT32_MAX - c.Byte();
    default: return INT32_MIN + c.Byte();
    }
}

class Run {
public:
    Run(const uint8_t* data, size_t size, Choices& choices) : c(choices)
    {
        files[0].assign(data, data + size);
        // A second file, when the input holds another "RIFF" after the first header: opened into
        // the same object to replace the first.
        for (size_t at = 12; at + 4 <= size; ++at)
            if (std::memcmp(data + at, "RIFF", 4) == 0) {
                files[1].assign(data + at, data + size);
                break;
            }
        if (files[1].empty())
            files[1] = files[0];
    }

    std::string Go()
    {
        static MemFile first("wave-a"), second("wave-b");
        if (!first.Fill(files[0].data(), files[0].size()) || !second.Fill(files[1].data(), files[1].size()))
            return {}; // no memory file: nothing can be checked
        paths[0] = first.Path();
        paths[1] = second.Path();

        // An input that ended early (a failed check) has not been cleaned up after.
        static bool clean = false;
        if (!clean)
            ResetObject();
        clean = false;
        model.wave = &Object();
        HarnessRecorder recorder;
        rec = &recorder;

        // The first choice: how many operations follow, and whether the object shows its texts
        // (when it does not, nothing at all may reach the user).
        const uint8_t head = c.Byte();
        const int ops = 1 + head % 4;
        silent = (head & 0x80) != 0;
        model.wave->bShowMessages = !silent;
        if (!OpenFile(0))
            return error;
        for (int i = 0; i < ops && error.empty() && !bThroughSndfile; ++i)
            Step();
        // Release what the input allocated (the window) within the input itself, so that a
        // difference between allocations and releases means a leak.
        ResetObject();
        clean = true;
        return error;
    }

private:
    void Fail(const std::string& what)
    {
        if (error.empty())
            error = what;
    }

    bool OpenFile(int slot)
    {
        rec->texts.clear();
        const bool ok = model.wave->Open(paths[slot]);
        current = slot;
        model.bytes = &files[slot];
        if (ok != model.wave->IsOpen())
            Fail("Open's result differs from IsOpen");
        const std::string prefix = "Сообщение о звуковом файле - " + paths[slot] + ":\n";
        if (ok) {
            if (!rec->texts.empty())
                Fail("an accepted file showed: " + rec->texts.front());
            // A file without a RIFF WAVE form that libsndfile reads lies outside this model of the
            // bytes; the libsndfile harness (sndfile_harness.h) checks such files.
            bThroughSndfile = !model.wave->SndfileNames().container.empty();
            if (bThroughSndfile)
                return error.empty();
            model.CheckOpened(error);
        } else {
            if (rec->texts.empty() && !silent)
                Fail("a refused file showed no message");
            if (!rec->texts.empty() && silent)
                Fail("a silenced object showed: " + rec->texts.front());
            for (const std::string& t : rec->texts) {
                bool known = false;
                for (const char* k : kReaderRefusalTexts)
                    known = known || t == prefix + k;
                if (!known)
                    Fail("unexpected text on refusal: " + t);
            }
        }
        rec->texts.clear();
        return error.empty();
    }

    void Step()
    {
        Probe& wave = *model.wave;
        const int64_t count = wave.GetSampleCount();
        switch (c.Byte() % 8) {
        case 0:
        case 1:
        case 2: { // the analysis, as the viewer runs it
            const int N = PickLength(c);
            const int32_t pos = PickPosition(c, N, count);
            Engine().nSize = N;
            gTouchedBins = std::max(gTouchedBins, N / 2);
            const SpectrumExtremes before{wave.fMaxAmplitude, wave.fMaxPhase, wave.fMinPhase};
            wave.ComputeSpectrum(pos);
            if (!wave.IsOpen()) {
                if (before.fMaxAmplitude != wave.fMaxAmplitude || before.fMaxPhase != wave.fMaxPhase ||
                    before.fMinPhase != wave.fMinPhase)
                    Fail("the analysis of a closed file changed the extremes");
                break;
            }
            model.CheckWindowAfterAnalysis(N, error);
            model.CheckSpectrum(N, pos, error);
            break;
        }
        case 3: { // a window length of any kind
            const int32_t kinds[8] = {PickLength(c), 65538, 131072, 7, 1, 0, -2,
                                      static_cast<int32_t>(c.U32())};
            const int32_t n = kinds[c.Byte() % 8];
            const int32_t oldLength = wave.GetWindowLength();
            const bool ok = wave.SetWindowLength(n);
            model.CheckSetWindowLength(n, oldLength, ok, error);
            break;
        }
        case 4: { // a window position of any kind
            const int64_t n = wave.GetWindowLength();
            const int32_t centre = Clamp32(int64_t{PickPosition(c, n, count)} + n / 2);
            const int32_t state = wave.PositWindow(centre);
            model.CheckPosit(centre, state, error);
            break;
        }
        case 5: { // the decoded values of a frame range
            const int N = PickLength(c);
            model.CheckDecode(PickPosition(c, N, count), N, error);
            break;
        }
        case 6: // replace the file by the second one (or open the same one again)
            OpenFile(1 - current);
            break;
        default:
            if (wave.IsOpen() && !wave.Close())
                Fail("closing an open file reported an error");
            if (wave.IsOpen())
                Fail("still open after Close");
            break;
        }
        if (!rec->texts.empty())
            Fail("a window operation showed: " + rec->texts.front());
    }

    Choices& c;
    std::vector<uint8_t> files[2];
    std::string paths[2];
    int current = 0;
    Model model;
    HarnessRecorder* rec = nullptr;
    bool silent = false;
    bool bThroughSndfile = false; // the file open was read through libsndfile
    std::string error;
};

} // namespace

std::string CheckWaveInput(const uint8_t* data, size_t size)
{
    Choices choices(data, size);
    Run run(data, size, choices);
    return run.Go();
}
