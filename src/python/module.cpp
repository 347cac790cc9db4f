// trevask._core: the program's reader, window analysis, window synthesis, whole-sound short-time
// synthesis, intelligibility measures and writer over numpy arrays. Bindings only: every rule,
// check and text comes from the layers below (src/sound, src/engine, src/core); this file turns
// arrays into values and statuses into exceptions. The C++ work runs without the GIL, so calls on
// several Python threads run at once; each call has buffers of its own.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/intelligibility.h"
#include "core/intelligibility_text.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/stft_synthesis.h"
#include "core/stft_recipe.h"
#include "core/synth_request.h"
#include "core/values_synthesis.h"
#include "sound/synth_writer.h"
#include "sound/user_notice.h"
#include "sound/xwave.h"

namespace py = pybind11;

namespace {

constexpr Language kEnglish = Language::English;

// A file that cannot be read or written: OSError with the program's text.
class OsError : public py::builtin_exception {
public:
    using py::builtin_exception::builtin_exception;
    void set_error() const override { PyErr_SetString(PyExc_OSError, what()); }
};

[[noreturn]] void Fail(Msg id, std::initializer_list<std::string_view> args)
{
    throw py::value_error(Text(id, kEnglish, args));
}

// What the reader shows on the calling thread while it lives, kept for the exception's text.
class NoticeKeeper final : public IUserNotice {
public:
    NoticeKeeper() : channel(*this) {}
    void ShowMessage(const std::string& text, NoticeIcon) override
    {
        texts += (texts.empty() ? "" : "\n") + NoticeText(text, kEnglish);
    }
    std::string texts;

private:
    ThreadUserNotice channel;
};

std::string Str(const py::handle& object) { return py::str(object).cast<std::string>(); }
std::string Repr(const py::handle& object) { return py::repr(object).cast<std::string>(); }
std::string TypeName(const py::handle& object) { return Str(py::type::of(object).attr("__name__")); }

// A sound given as an array: its frames' values (the reader's channel mean of a (frames, channels)
// array, a (frames,) array as it is), from frame `first` on, `count` frames at most.
struct SoundArray {
    py::array array; // C-contiguous float32 or float64
    int64_t nFrames = 0;
    int32_t nChannels = 1;
    bool bDouble = false;
};

SoundArray CheckSound(const py::object& object, const char* name)
{
    if (!py::isinstance<py::array>(object))
        Fail(Msg::ArrayBadType, {name, TypeName(object)});
    py::array array = py::reinterpret_borrow<py::array>(object);
    SoundArray sound;
    const py::dtype dtype = array.dtype();
    if (dtype.is(py::dtype::of<float>()))
        sound.array = py::array_t<float, py::array::c_style>::ensure(array);
    else if (dtype.is(py::dtype::of<double>()))
        sound.array = py::array_t<double, py::array::c_style>::ensure(array), sound.bDouble = true;
    else
        Fail(Msg::ArrayBadType, {name, Str(dtype)});
    const std::string shape = Str(array.attr("shape"));
    if (array.ndim() < 1 || array.ndim() > 2 || (array.ndim() == 2 && array.shape(1) < 1))
        Fail(Msg::ArrayBadShape, {name, shape});
    sound.nFrames = array.shape(0);
    sound.nChannels = array.ndim() == 2 ? static_cast<int32_t>(array.shape(1)) : 1;
    if (array.ndim() == 2 && array.shape(1) > INT32_MAX)
        Fail(Msg::ArrayBadShape, {name, shape});
    return sound;
}

// The values of frames [first, first + count) (count within the sound); false when one is not
// finite (a NaN or an infinity given, or a float64 beyond single precision). Runs without the GIL.
bool FrameValuesOf(const SoundArray& sound, int64_t first, int64_t count, float* values)
{
    const int64_t offset = first * sound.nChannels;
    if (sound.bDouble) {
        const double* p = static_cast<const double*>(sound.array.data()) + offset;
        for (int64_t i = 0; i < count * sound.nChannels; ++i)
            if (!std::isfinite(p[i]))
                return false;
        SamplesToFrameValues(p, count, sound.nChannels, values);
    } else {
        const float* p = static_cast<const float*>(sound.array.data()) + offset;
        for (int64_t i = 0; i < count * sound.nChannels; ++i)
            if (!std::isfinite(p[i]))
                return false;
        SamplesToFrameValues(p, count, sound.nChannels, values);
    }
    for (int64_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// All the values of a sound; ValueError when one is not finite.
std::vector<float> AllValues(const SoundArray& sound, const char* name)
{
    std::vector<float> values(static_cast<size_t>(sound.nFrames));
    bool ok = true;
    {
        py::gil_scoped_release release;
        ok = FrameValuesOf(sound, 0, sound.nFrames, values.data());
    }
    if (!ok)
        Fail(Msg::ArrayNotFinite, {name});
    return values;
}

// The values of the window of N frames at nPos (those inside the sound); ValueError on a check's
// fault or a value that is not finite.
std::vector<float> WindowValues(const SoundArray& sound, int64_t N, int64_t nPos, const char* name,
                                const char* posName)
{
    const std::string fault = CheckValuesWindow(N, nPos, sound.nFrames, name, posName);
    if (!fault.empty())
        throw py::value_error(fault);
    std::vector<float> values(static_cast<size_t>(std::min<int64_t>(N, sound.nFrames - nPos)));
    bool ok = true;
    {
        py::gil_scoped_release release;
        ok = FrameValuesOf(sound, nPos, static_cast<int64_t>(values.size()), values.data());
    }
    if (!ok)
        Fail(Msg::ArrayNotFinite, {name});
    return values;
}

uint32_t CheckRate(const py::object& fs)
{
    if (py::isinstance<py::int_>(fs) && !py::isinstance<py::bool_>(fs)) {
        const auto rate = fs.cast<long long>();
        if (rate > 0 && rate <= INT32_MAX && IsWritableSampleRate(static_cast<uint32_t>(rate)))
            return static_cast<uint32_t>(rate);
    }
    Fail(Msg::BadSampleRate, {Repr(fs)});
}

// A word of a choice that may be given as a number (a source, a length, a hop): its text.
std::string WordOf(const py::object& value)
{
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    if (py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value))
        return std::to_string(value.cast<long long>());
    return Repr(value);
}

// ---- functions ------------------------------------------------------------------------------------

py::tuple Read(const std::string& path, const py::object& dtype)
{
    const py::dtype type = py::dtype::from_args(dtype);
    const bool bDouble = type.is(py::dtype::of<double>());
    if (!bDouble && !type.is(py::dtype::of<float>()))
        Fail(Msg::BadValue, {Str(type), "dtype"});
    CXWave wave;
    std::string refusal;
    bool opened = false;
    {
        py::gil_scoped_release release;
        NoticeKeeper notices;
        opened = wave.Open(path);
        refusal = notices.texts;
    }
    if (!opened)
        throw OsError(refusal.empty() ? Text(Msg::CannotReadFile, kEnglish, {path}) : refusal);
    const int64_t frames = wave.GetSampleCount();
    const int64_t channels = wave.GetFormat().nChannels;
    std::vector<double> samples(static_cast<size_t>(frames * channels));
    {
        py::gil_scoped_release release;
        NoticeKeeper notices; // read errors inside the data give zeros, as in the program's windows
        wave.DecodeChannelSamples(0, frames, samples.data());
    }
    const int rate = static_cast<int>(wave.GetSampleRate());
    if (bDouble) {
        py::array_t<double> out({frames, channels});
        std::copy(samples.begin(), samples.end(), out.mutable_data());
        return py::make_tuple(out, rate);
    }
    py::array_t<float> out({frames, channels});
    float* p = out.mutable_data();
    for (size_t i = 0; i < samples.size(); ++i)
        p[i] = static_cast<float>(samples[i]);
    return py::make_tuple(out, rate);
}

py::tuple Spectrum(const py::object& x, int64_t n, int64_t pos, bool absolutePhase)
{
    const SoundArray sound = CheckSound(x, "x");
    const std::vector<float> values = WindowValues(sound, n, pos, "x", "pos");
    const int N = static_cast<int>(n);
    py::array_t<float> amplitude(N / 2), phase(N / 2);
    float* a = amplitude.mutable_data();
    float* p = phase.mutable_data();
    {
        py::gil_scoped_release release;
        ValuesSpectrum spectrum =
            AnalyseValuesWindow(values.data(), static_cast<int64_t>(values.size()), 0, N);
        if (absolutePhase)
            AddBinZeroPhase(spectrum);
        for (int k = 0; k < N / 2; ++k) {
            a[k] = spectrum.bins[static_cast<size_t>(k)].fAmplitude;
            p[k] = spectrum.bins[static_cast<size_t>(k)].fPhase;
        }
    }
    return py::make_tuple(amplitude, phase);
}

int SourceOf(const py::object& value, bool bAmplitude)
{
    const std::string word = WordOf(value);
    std::optional<int> source = bAmplitude ? ParseAmplSource(word) : ParsePhaseSource(word);
    if (!source && word == "0")
        source = 0; // the cleared source by its number, as MixSettings counts
    if (!source)
        Fail(bAmplitude ? Msg::BadAmplSource : Msg::BadPhaseSource, {word});
    return *source;
}

float FactorOf(const py::object& k)
{
    if (py::isinstance<py::str>(k)) {
        const std::string text = k.cast<std::string>();
        const auto factor = ParseFactor(text);
        if (!factor)
            Fail(Msg::BadFactor, {text});
        return *factor;
    }
    if (!py::isinstance<py::float_>(k) && !(py::isinstance<py::int_>(k) && !py::isinstance<py::bool_>(k)))
        Fail(Msg::BadFactor, {Repr(k)});
    const double value = k.cast<double>();
    const float factor = static_cast<float>(value);
    if (!std::isfinite(factor))
        Fail(Msg::BadFactor, {Repr(k)});
    return factor;
}

py::array_t<int16_t> Synth(const py::object& x1, int64_t pos1, const py::object& x2, int64_t pos2, int64_t n,
                           const py::object& ampl, const py::object& phase, const py::object& k, bool invert)
{
    const SoundArray sound1 = CheckSound(x1, "x1");
    const SoundArray sound2 = CheckSound(x2, "x2");
    const std::vector<float> values1 = WindowValues(sound1, n, pos1, "x1", "pos1");
    const std::vector<float> values2 = WindowValues(sound2, n, pos2, "x2", "pos2");
    const MixSettings settings{SourceOf(ampl, true), SourceOf(phase, false), FactorOf(k), invert ? 1 : 0};
    const int N = static_cast<int>(n);
    py::array_t<int16_t> out(N);
    int16_t* samples = out.mutable_data();
    {
        py::gil_scoped_release release;
        SynthesiseValues(values1.data(), static_cast<int64_t>(values1.size()), 0, values2.data(),
                         static_cast<int64_t>(values2.size()), 0, N, settings, samples);
    }
    return out;
}

py::tuple StftSynth(const py::object& x1, const py::object& x2, const py::object& fs, const py::object& window,
                    const py::object& nperseg, const py::object& hop, int padding, const std::string& mode,
                    const py::object& seed, const py::object& snr, const std::string& scale, int threads)
{
    const SoundArray sound1 = CheckSound(x1, "x1");
    std::optional<SoundArray> sound2;
    if (!x2.is_none())
        sound2 = CheckSound(x2, "x2");
    const uint32_t rate = CheckRate(fs);
    StftWords words;
    words.mode = mode;
    words.window = WordOf(window);
    words.length = WordOf(nperseg);
    words.hop = WordOf(hop);
    words.pad = std::to_string(padding);
    words.seed = WordOf(seed);
    words.snr = snr.is_none() ? std::string() : DoubleText(snr.cast<double>());
    words.scale = scale;
    std::string error;
    auto request = StftRequestFromWords(words, sound2.has_value(), rate, "", error);
    if (!request)
        throw py::value_error(error);
    request->nThreads = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    request->path1 = "x1";
    request->path2 = "x2";

    const std::vector<float> values1 = AllValues(sound1, "x1");
    const std::vector<float> values2 = sound2 ? AllValues(*sound2, "x2") : std::vector<float>();
    std::vector<int16_t> samples;
    StftOutcome outcome;
    {
        py::gil_scoped_release release;
        outcome = RunStftSynthesisOnValues(*request, {values1.data(), sound1.nFrames, rate},
                                           {values2.data(), sound2 ? sound2->nFrames : 0, rate}, samples);
    }
    if (outcome.status != StftStatus::Written)
        throw py::value_error(StftStatusText(outcome.status, *request, sound1.nFrames));
    py::array_t<int16_t> out(static_cast<py::ssize_t>(samples.size()));
    std::copy(samples.begin(), samples.end(), out.mutable_data());
    return py::make_tuple(out, outcome.nClipped);
}

double Intelligibility(const py::object& ref, const py::object& test, double fs, bool bExtended)
{
    const SoundArray reference = CheckSound(ref, "ref");
    const SoundArray tested = CheckSound(test, "test");
    const std::vector<float> values1 = AllValues(reference, "ref");
    const std::vector<float> values2 = AllValues(tested, "test");
    IntelligibilityResult result;
    {
        py::gil_scoped_release release;
        result = bExtended ? Estoi(values1, values2, fs) : Stoi(values1, values2, fs);
    }
    if (result.status != IntelligibilityStatus::Scored)
        throw py::value_error(
            IntelligibilityStatusText(result.status, values1.size(), values2.size(), fs, result.nFrames, kEnglish));
    return result.value;
}

void Write(const std::string& path, const py::object& samples, const py::object& fs)
{
    if (!py::isinstance<py::array>(samples))
        Fail(Msg::SamplesBadType, {"samples", TypeName(samples)});
    const py::array array = py::reinterpret_borrow<py::array>(samples);
    if (!array.dtype().is(py::dtype::of<int16_t>()) || array.ndim() != 1)
        Fail(Msg::SamplesBadType, {"samples", Str(array.dtype()) + " " +
                                                  Str(array.attr("shape"))});
    const uint32_t rate = CheckRate(fs);
    const auto data = py::array_t<int16_t, py::array::c_style>::ensure(array);
    bool written = false;
    {
        py::gil_scoped_release release;
        SynthFilePtr file = BeginSynthFile(path, rate);
        written = file && AppendSynthSamples(file, data.data(), static_cast<size_t>(data.size())) &&
                  FinishSynthFile(std::move(file), nullptr, 0);
    }
    if (!written)
        throw OsError(Text(Msg::CannotWriteFile, kEnglish, {path}));
}

} // namespace

PYBIND11_MODULE(_core, m)
{
    // The module speaks English whatever the locale: its texts are Python exceptions.
    SetProgramLanguage(Language::English);
    m.doc() = "Trevask's reader, window analysis and synthesis, short-time synthesis, STOI/ESTOI and writer.";

    m.def("read", &Read, py::arg("path"), py::arg("dtype") = py::dtype::of<float>(),
          R"(Read a sound file through the program's reader.

Every file the program opens: WAV of any encoding it decodes, and FLAC, Ogg, Opus, MP3, AIFF, CAF,
W64, RF64, ... through libsndfile. Returns (samples, fs): samples of shape (frames, channels) on the
signed 16-bit scale (a 16-bit file gives its integers, floats are times 32768), fs in hertz.
dtype float32 (default) or float64; float64 holds every encoding's samples exactly (32-bit PCM and
64-bit float files have more precision than float32), so that the channel mean of a multi-channel
file is the program's bit for bit. OSError with the reader's text when the file does not open.)");

    m.def("spectrum", &Spectrum, py::arg("x"), py::arg("n"), py::arg("pos") = 0,
          py::arg("absolute_phase") = false,
          R"(Amplitude and unwrapped phase of the n-point window of x starting at frame pos.

x: float32 or float64, shape (frames,) for the frames' values or (frames, channels) as read()
gives it, reduced by the program's channel mean (summed in double precision in channel order,
divided by the channel count, rounded once to float32). Frames beyond the end are zeros. n one of
64, 256, 1024, 4096, 16384, 65536; 0 <= pos <= frames. Returns (amplitude, phase), float32 of
n/2 bins each: |X[k]| of the unnormalised transform and the phase unwrapped along k, measured from
bin 0 (phase[0] = 0) as the program shows it, bit for bit; with absolute_phase=True the phase of
bin 0 itself (0, or pi for a negative sum) is added, so phase[k] is arg X[k] modulo 2 pi.
ValueError for a wrong dtype or shape, an n not allowed, a bad pos, a NaN or infinity in the
window.)");

    m.def("synth", &Synth, py::arg("x1"), py::arg("pos1"), py::arg("x2"), py::arg("pos2"), py::arg("n"),
          py::arg("ampl") = 1, py::arg("phase") = 2, py::arg("k") = 0.0, py::arg("invert") = false,
          R"(The window synthesis: n int16 samples with the amplitude spectrum of one window and the phase of another.

x1, x2 as for spectrum(); the windows of n frames at pos1 and pos2. ampl: 1, 2 or "flat" (0);
phase: 1, 2 or "zero" (0); k: the linear phase term 2 pi i k (a float, rounded to float32, or a
text read as the command line reads --k); invert: negate the phase. Byte for byte the samples of
the file that the dialog and trevask-cli synth write for files of these values.)");

    m.def("stft_synth", &StftSynth, py::arg("x1"), py::arg("x2") = py::none(), py::kw_only(), py::arg("fs"),
          py::arg("window") = "hann", py::arg("nperseg") = "32ms", py::arg("hop") = "1/4", py::arg("padding") = 1,
          py::arg("mode") = "swap", py::arg("seed") = 0, py::arg("snr") = py::none(), py::arg("scale") = "peak",
          py::arg("threads") = 0,
          R"(The whole-sound short-time synthesis of trevask-cli stft on arrays.

x1 (and x2 for mode "swap") as for spectrum(), at fs hertz. window: "rect", "hann", "hamming",
"blackman", "gaussian[:sigma]", "kaiser[:beta]", "chebwin[:dB]"; nperseg: samples (int) or a
text "32ms" / "1024"; hop: samples or "1/2", "1/4", "1/8"; padding: 1, 2 or 4; mode: "swap",
"magnitude-zero-phase", "magnitude-random-phase", "phase-unit-magnitude",
"phase-average-magnitude", "identity"; seed: random phase and noise; snr: white noise at this
ratio in dB, or None; scale: "peak", "rms", "none"; threads: 0 for one per core (the result does
not depend on it). Returns (samples, clipped): the int16 samples the command writes for files of
these values, bit for bit, and how many were beyond the 16-bit range (written as its limits).)");

    m.def(
        "stoi", [](const py::object& ref, const py::object& test, double fs) { return Intelligibility(ref, test, fs, false); },
        py::arg("ref"), py::arg("test"), py::arg("fs"),
        R"(STOI of test against the clean reference ref, both at fs hertz (Taal et al. 2011).

ref, test: float32 or float64 of one length, shape (n,) or (n, channels) (the channel mean is
taken). ValueError when the measure gives no value (lengths differ, rate outside 1000 .. 384000,
NaN, too short after silent frames are removed, silent reference).)");
    m.def(
        "estoi", [](const py::object& ref, const py::object& test, double fs) { return Intelligibility(ref, test, fs, true); },
        py::arg("ref"), py::arg("test"), py::arg("fs"),
        R"(ESTOI of test against the clean reference ref, both at fs hertz (Jensen and Taal 2016).

As stoi().)");

    m.def("write", &Write, py::arg("path"), py::arg("samples"), py::arg("fs"),
          R"(Write int16 samples, shape (n,), as a mono 16-bit WAV file at fs hertz through the program's writer.

The file appears at path only when complete (an existing one is replaced then). OSError when it
cannot be written.)");
}
