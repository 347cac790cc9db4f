// trevask._core: the program's reader, window analysis, window synthesis, whole-sound short-time
// synthesis, intelligibility measures and writer over numpy arrays. Bindings only: every rule,
// check and text comes from the layers below (src/sound, src/engine, src/core); this file turns
// arrays into values and statuses into exceptions. The C++ work runs without the GIL, so calls on
// several Python threads run at once; each call has buffers of its own. The short-time synthesis
// looks for signals (Ctrl-C) through its progress reports, with the GIL taken back for that
// moment, and stops with the handler's exception (KeyboardInterrupt), leaving nothing behind.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/intelligibility.h"
#include "core/intelligibility_text.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/stft_synthesis.h"
#include "core/stft_recipe.h"
#include "core/synth_checks.h"
#include "core/synth_request.h"
#include "core/value_checks.h"
#include "core/values_synthesis.h"
#include "sound/flac_encoding.h"
#include "sound/synth_writer.h"
#include "sound/user_notice.h"
#include "sound/xwave.h"

namespace py = pybind11;

namespace {

constexpr Language kEnglish = Language::English;

[[noreturn]] void Fail(Msg id, std::initializer_list<std::string_view> args)
{
    throw py::value_error(Text(id, kEnglish, args));
}

// A Python text of the program's: UTF-8, with any byte that is not (a file name's own) written as
// its escape rather than refused.
py::str PyText(const std::string& text)
{
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "backslashreplace"));
}

// A file that could not be read or written, as a value: the system's error number when the system
// refused (0 when the file itself was refused, by its content) and the layer's text.
struct FileFailure {
    int err = 0;
    std::string text;
};

// OSError(errno, text, filename), so that Python picks its subclass (FileNotFoundError,
// PermissionError, ...) as for its own open(); errno None when the file was refused by its content.
// filename is the path as the caller gave it (after os.fspath).
[[noreturn]] void RaiseFileFailure(const FileFailure& failure, const py::object& filename)
{
    const py::object code = failure.err != 0 ? py::object(py::int_(failure.err)) : py::object(py::none());
    const py::object error = py::reinterpret_borrow<py::object>(PyExc_OSError)(code, PyText(failure.text), filename);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

// A path as Python's own open() takes it: str, bytes or os.PathLike; the bytes the file system
// gets (a str encoded as os.fsencode does, so a name that is not UTF-8 comes back as it was
// listed). TypeError for any other type, ValueError for a NUL inside (Python's own texts).
struct PathArg {
    std::string bytes;
    py::object given; // os.fspath of the argument, for OSError.filename
};

PathArg PathOf(const py::object& path)
{
    PyObject* bytes = nullptr;
    if (!PyUnicode_FSConverter(path.ptr(), &bytes))
        throw py::error_already_set();
    const auto owned = py::reinterpret_steal<py::bytes>(bytes);
    return {std::string(owned), py::reinterpret_steal<py::object>(PyOS_FSPath(path.ptr()))};
}

// Whether a long call should stop: a signal arrived and its Python handler raised (the exception
// stays set for the caller to throw). Called without the GIL; takes it for the moment of the look.
bool SignalRaised()
{
    py::gil_scoped_acquire acquire;
    return PyErr_CheckSignals() != 0;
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

// TypeError naming the argument, what it takes and the type it was given.
[[noreturn]] void WrongType(const char* name, const char* takes, const py::handle& given)
{
    throw py::type_error(Text(Msg::ArgumentBadType, kEnglish, {name, takes, TypeName(given)}));
}

// Python's bool and numpy's bool_ are not numbers here, though Python counts True as 1.
bool IsTruthValue(const py::handle& value)
{
    const std::string type = TypeName(value);
    return PyBool_Check(value.ptr()) || type == "bool_" || type == "bool";
}

// A whole number of any kind (int, numpy's integers, anything with __index__) as a Python int.
std::optional<py::int_> WholeOf(const py::handle& value)
{
    if (IsTruthValue(value) || !PyIndex_Check(value.ptr()))
        return std::nullopt;
    PyObject* index = PyNumber_Index(value.ptr());
    if (!index)
        throw py::error_already_set();
    return py::reinterpret_steal<py::int_>(index);
}

// The value of a whole number, held at the limits of long long beyond them (the checks refuse it).
long long ClampedValue(const py::int_& value)
{
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    return overflow > 0 ? LLONG_MAX : overflow < 0 ? LLONG_MIN : v;
}

// A real number of any kind (float, int, numpy's floats and integers, anything with __float__ or
// __index__); nothing for texts, truth values and other types.
std::optional<double> RealOf(const py::handle& value)
{
    if (IsTruthValue(value) || PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()))
        return std::nullopt;
    const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
    if (!PyFloat_Check(value.ptr()) && !PyIndex_Check(value.ptr()) && !(number && number->nb_float))
        return std::nullopt;
    const double v = PyFloat_AsDouble(value.ptr());
    if (v == -1.0 && PyErr_Occurred())
        throw py::error_already_set();
    return v;
}

// A text argument (mode, scale, window); TypeError otherwise.
std::string TextOf(const py::handle& value, const char* name)
{
    if (!PyUnicode_Check(value.ptr()))
        WrongType(name, "a str", value);
    return value.cast<std::string>();
}

// 'f' numbers of 4 or 8 bytes, in either byte order (a pickled array's dtype is equal to
// numpy.float32 but not the same object; one of another byte order is converted).
bool IsFloatDtype(const py::dtype& dtype, py::ssize_t size) { return dtype.kind() == 'f' && dtype.itemsize() == size; }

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
    if (IsFloatDtype(dtype, 4))
        sound.array = py::array_t<float, py::array::c_style>::ensure(array);
    else if (IsFloatDtype(dtype, 8))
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
    if (const auto whole = WholeOf(fs)) {
        const long long rate = ClampedValue(*whole);
        if (rate > 0 && rate <= INT32_MAX && IsWritableSampleRate(static_cast<uint32_t>(rate)))
            return static_cast<uint32_t>(rate);
        Fail(Msg::BadSampleRate, {Str(*whole)});
    }
    Fail(Msg::BadSampleRate, {Repr(fs)});
}

// A word of a choice that may be given as a whole number (a source, a length, a hop, a seed): its
// text (a whole number's decimal digits, whatever its size: the core's parser decides its range).
// TypeError for other types, naming the argument.
std::string WordOf(const py::object& value, const char* name)
{
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    if (const auto whole = WholeOf(value))
        return Str(*whole);
    WrongType(name, "an int or a str", value);
}

// ---- functions ------------------------------------------------------------------------------------

// The system's error number that a failed opening left, when it is one that says why a file could
// not be opened (the reader reports its refusals as text; a refusal by content leaves none).
int OpeningError(int err)
{
    switch (err) {
    case ENOENT: case EACCES: case EPERM: case ENOTDIR: case EISDIR: case ELOOP: case ENAMETOOLONG:
    case EIO: case ENXIO: case EMFILE: case ENFILE: case ENOMEM:
        return err;
    default:
        return 0;
    }
}

py::tuple Read(const py::object& pathArg, const py::object& dtype)
{
    const PathArg path = PathOf(pathArg);
    const py::dtype type = py::dtype::from_args(dtype);
    const bool bDouble = IsFloatDtype(type, 8);
    if (!bDouble && !IsFloatDtype(type, 4))
        Fail(Msg::BadValue, {Str(type), "dtype"});
    CXWave wave;
    FileFailure failure;
    bool opened = false;
    {
        py::gil_scoped_release release;
        NoticeKeeper notices;
        errno = 0;
        opened = wave.Open(path.bytes);
        failure = {OpeningError(errno), notices.texts};
    }
    if (!opened) {
        if (failure.text.empty())
            failure.text = Text(Msg::CannotReadFile, kEnglish, {path.bytes});
        RaiseFileFailure(failure, path.given);
    }
    const int64_t frames = wave.GetSampleCount();
    const int64_t channels = wave.GetFormat().nChannels;
    std::vector<double> samples(static_cast<size_t>(frames * channels));
    {
        // In one call: a file read through libsndfile is decoded from its start on every call, so
        // reading it in pieces (to look for Ctrl-C between them) would decode it many times over.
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
    // Values near the single-precision limit overflow the transform: infinite amplitudes and NaN
    // phases are refused. (Zero amplitudes are no fault here: a window that alternates in sign
    // has all its energy in bin N/2, which is not among the bins given.)
    ResultCheck check = CheckResultValues(a, N / 2, false);
    if (check == ResultCheck::Usable)
        check = CheckResultValues(p, N / 2, false);
    if (check != ResultCheck::Usable)
        throw py::value_error(ResultCheckText(check, "x"));
    return py::make_tuple(amplitude, phase);
}

int SourceOf(const py::object& value, bool bAmplitude)
{
    const std::string word = WordOf(value, bAmplitude ? "ampl" : "phase");
    std::optional<int> source = bAmplitude ? ParseAmplSource(word) : ParsePhaseSource(word);
    if (!source && word == "0")
        source = 0; // the cleared source by its number, as MixSettings counts
    if (!source)
        Fail(bAmplitude ? Msg::BadAmplSource : Msg::BadPhaseSource, {word});
    return *source;
}

// k as a float (rounded once to single precision, as the command line rounds --k), and its text
// when it was given as one.
struct Factor {
    float k = 0.0f;
    std::string typed;
};

Factor FactorOf(const py::object& k)
{
    if (py::isinstance<py::str>(k)) {
        const std::string text = k.cast<std::string>();
        const auto factor = ParseFactor(text);
        if (!factor)
            Fail(Msg::BadFactor, {text});
        return {*factor, text};
    }
    const std::optional<double> value = RealOf(k);
    if (!value)
        Fail(Msg::BadFactor, {Repr(k)});
    const float factor = static_cast<float>(*value);
    if (!std::isfinite(factor))
        Fail(Msg::BadFactor, {Repr(k)});
    return {factor, {}};
}

py::array_t<int16_t> Synth(const py::object& x1, int64_t pos1, const py::object& x2, int64_t pos2, int64_t n,
                           const py::object& ampl, const py::object& phase, const py::object& k, bool invert)
{
    const SoundArray sound1 = CheckSound(x1, "x1");
    const SoundArray sound2 = CheckSound(x2, "x2");
    const std::vector<float> values1 = WindowValues(sound1, n, pos1, "x1", "pos1");
    const std::vector<float> values2 = WindowValues(sound2, n, pos2, "x2", "pos2");
    const int N = static_cast<int>(n);
    const Factor factor = FactorOf(k);
    // The command line's bound on k at this N (beyond it the phase is noise in single precision).
    const std::string refusal = PhaseFactorRefusal(factor.k, N, factor.typed);
    if (!refusal.empty())
        throw py::value_error(refusal);
    const MixSettings settings{SourceOf(ampl, true), SourceOf(phase, false), factor.k, invert ? 1 : 0};
    py::array_t<int16_t> out(N);
    int16_t* samples = out.mutable_data();
    {
        py::gil_scoped_release release;
        SynthesiseValues(values1.data(), static_cast<int64_t>(values1.size()), 0, values2.data(),
                         static_cast<int64_t>(values2.size()), 0, N, settings, samples);
    }
    return out;
}

// The number of workers: a whole number, 0 for one per core, bounded as the command line's -j.
int ThreadsOf(const py::object& threads)
{
    const auto whole = WholeOf(threads);
    if (!whole)
        WrongType("threads", "an int", threads);
    const auto count = WorkerCount(ClampedValue(*whole));
    if (!count)
        Fail(Msg::ThreadsOutOfRange, {"1", std::to_string(kMaxWorkers), Str(*whole)});
    return *count;
}

py::tuple StftSynth(const py::object& x1, const py::object& x2, const py::object& fs, const py::object& window,
                    const py::object& nperseg, const py::object& hop, const py::object& padding,
                    const py::object& mode, const py::object& seed, const py::object& snr, const py::object& scale,
                    const py::object& threads)
{
    const SoundArray sound1 = CheckSound(x1, "x1");
    std::optional<SoundArray> sound2;
    if (!x2.is_none())
        sound2 = CheckSound(x2, "x2");
    const uint32_t rate = CheckRate(fs);
    StftWords words;
    words.mode = TextOf(mode, "mode");
    words.window = TextOf(window, "window");
    words.length = WordOf(nperseg, "nperseg");
    words.hop = WordOf(hop, "hop");
    const auto pad = WholeOf(padding);
    if (!pad)
        WrongType("padding", "an int", padding);
    words.pad = Str(*pad);
    words.seed = WordOf(seed, "seed");
    if (!snr.is_none()) {
        const std::optional<double> ratio = RealOf(snr);
        if (!ratio)
            WrongType("snr", "a number of decibels or None", snr);
        words.snr = DoubleText(*ratio);
    }
    words.scale = TextOf(scale, "scale");
    const int nThreads = ThreadsOf(threads);
    std::string error;
    auto request = StftRequestFromWords(words, sound2.has_value(), rate, "", error);
    if (!request)
        throw py::value_error(error);
    request->nThreads = nThreads;
    request->path1 = "x1";
    request->path2 = "x2";

    const std::vector<float> values1 = AllValues(sound1, "x1");
    const std::vector<float> values2 = sound2 ? AllValues(*sound2, "x2") : std::vector<float>();
    std::vector<int16_t> samples;
    StftOutcome outcome;
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        const StftProgress progress = [&interrupted](int64_t, int64_t) { return !(interrupted = SignalRaised()); };
        outcome = RunStftSynthesisOnValues(*request, {values1.data(), sound1.nFrames, rate},
                                           {values2.data(), sound2 ? sound2->nFrames : 0, rate}, samples, progress);
    }
    if (interrupted)
        throw py::error_already_set();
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

void Write(const py::object& pathArg, const py::object& samples, const py::object& fs)
{
    const PathArg path = PathOf(pathArg);
    if (!py::isinstance<py::array>(samples))
        Fail(Msg::SamplesBadType, {"samples", TypeName(samples)});
    const py::array array = py::reinterpret_borrow<py::array>(samples);
    const py::dtype dtype = array.dtype();
    if (dtype.kind() != 'i' || dtype.itemsize() != 2 || array.ndim() != 1)
        Fail(Msg::SamplesBadType, {"samples", Str(array.dtype()) + " " +
                                                  Str(array.attr("shape"))});
    const uint32_t rate = CheckRate(fs);
    const auto data = py::array_t<int16_t, py::array::c_style>::ensure(array);
    bool written = false;
    int err = 0;
    {
        py::gil_scoped_release release;
        // A name ending in .flac gets a FLAC file of the same samples, as trevask-cli writes one.
        SynthFileOptions options;
        options.format = IsFlacName(path.bytes) ? SoundFormat::Flac : SoundFormat::Wav;
        SynthFilePtr file = BeginSynthFile(path.bytes, rate, options);
        written = file && AppendSynthSamples(file, data.data(), static_cast<size_t>(data.size())) &&
                  FinishSynthFile(std::move(file), nullptr, 0);
        err = written ? 0 : LastSynthWriteError();
    }
    if (!written) {
        std::string text = Text(Msg::CannotWriteFile, kEnglish, {path.bytes});
        if (err != 0)
            text += std::string("\n") + std::strerror(err);
        RaiseFileFailure({err, text}, path.given);
    }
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
W64, RF64, ... through libsndfile. path: str, bytes (a name that is not UTF-8) or os.PathLike.
Returns (samples, fs): samples of shape (frames, channels) on the signed 16-bit scale (a 16-bit
file gives its integers, floats are times 32768), fs in hertz. dtype float32 (default) or float64;
float64 holds every encoding's samples exactly (32-bit PCM and 64-bit float files have more
precision than float32), so that the channel mean of a multi-channel file is the program's bit for
bit. OSError with the reader's text when the file does not open: errno and filename set when the
system refused it (FileNotFoundError, PermissionError, ...), errno None when the reader refused its
content. ValueError for a NUL in path, TypeError for a path of another type.)");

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
window, and for a result that cannot be computed: values so large that the transform overflows
(near the float32 limit).
float32 and float64 are recognised by their kind and size, so arrays that went through pickle and
arrays of either byte order are taken.)");

    m.def("synth", &Synth, py::arg("x1"), py::arg("pos1"), py::arg("x2"), py::arg("pos2"), py::arg("n"),
          py::arg("ampl") = 1, py::arg("phase") = 2, py::arg("k") = 0.0, py::arg("invert") = false,
          R"(The window synthesis: n int16 samples with the amplitude spectrum of one window and the phase of another.

x1, x2 as for spectrum(); the windows of n frames at pos1 and pos2. ampl: 1, 2 or "flat" (0);
phase: 1, 2 or "zero" (0); k: the linear phase term 2 pi i k (any real number, numpy's included,
rounded to float32, or a text read as the command line reads --k), refused as the command line
refuses it beyond 2^24 / (2 pi (n/2 - 1)), where single precision no longer holds the phase;
invert: negate the phase. Byte for byte the samples of the file that the dialog and trevask-cli
synth write for files of these values.)");

    m.def("stft_synth", &StftSynth, py::arg("x1"), py::arg("x2") = py::none(), py::kw_only(), py::arg("fs"),
          py::arg("window") = "hann", py::arg("nperseg") = "32ms", py::arg("hop") = "1/4", py::arg("padding") = 1,
          py::arg("mode") = "swap", py::arg("seed") = 0, py::arg("snr") = py::none(), py::arg("scale") = "peak",
          py::arg("threads") = 0,
          R"(The whole-sound short-time synthesis of trevask-cli stft on arrays.

x1 (and x2 for mode "swap") as for spectrum(), at fs hertz. window: "rect", "hann", "hamming",
"blackman", "gaussian[:sigma]", "kaiser[:beta]", "chebwin[:dB]"; nperseg: samples (int) or a
text "32ms" / "1024"; hop: samples or "1/2", "1/4", "1/8"; padding: 1, 2 or 4; mode: "swap",
"magnitude-zero-phase", "magnitude-random-phase", "phase-unit-magnitude",
"phase-average-magnitude", "identity"; seed: random phase and noise, 0 .. 2**64 - 1; snr: white
noise at this ratio in dB (a number from -300 to 300), or None; scale: "peak", "rms", "none";
threads: 1 .. 256, or 0 for one per core, as the command's -j (the result does not depend on it).
fs, nperseg, hop, padding, seed and threads take any whole number (numpy's too), snr any real one.
Returns (samples, clipped): the int16 samples the command writes for files of these values, bit
for bit, and how many were beyond the 16-bit range (written as its limits). ValueError for a value
the command refuses and for a result that cannot be computed (overflowed, or all zeros from a
sound that is not silent); TypeError naming the argument for one of the wrong type. Ctrl-C stops
it with KeyboardInterrupt.)");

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

A path ending in .flac (any case) gets a FLAC file of the same samples, as trevask-cli writes one.
path: str, bytes or os.PathLike. The file appears at path only when complete (an existing one is
replaced then). OSError(errno, text, filename) when it cannot be written (FileNotFoundError for a
missing folder, ...); ValueError for a NUL in path.)");
}
