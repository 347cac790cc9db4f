"""The Python module against trevask-cli on the same inputs (bit for bit, byte for byte), against
numpy where numpy is the reference, with bad input, and on two threads at once.

Run by CTest with PYTHONPATH at the build tree's package and TREVASK_CLI naming the build's
trevask-cli; TREVASK_TESTS_DIR is the source tree's tests folder (for the numpy oracle of the
intelligibility measures).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import trevask

CLI = os.environ.get("TREVASK_CLI", "trevask-cli")
TESTS_DIR = os.environ.get("TREVASK_TESTS_DIR", os.path.join(os.path.dirname(__file__), ".."))
# The CLI speaks English in an English locale, as the module always does.
CLI_ENV = dict(os.environ, LC_ALL="en_US.UTF-8", LANGUAGE="en")


def run_cli(*args, check=True):
    result = subprocess.run([CLI, *map(str, args)], env=CLI_ENV, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"trevask-cli {' '.join(map(str, args))}: {result.stderr}")
    return result


# ---- fixtures: WAV files written here from known samples -------------------------------------------


def write_wav(path, data, rate, tag, bits):
    """data: (frames, channels) of the stored sample values (ints for PCM, floats for float)."""
    frames, channels = data.shape
    if tag == 3:
        raw = data.astype("<f4" if bits == 32 else "<f8").tobytes()
    elif bits == 8:
        raw = (data + 128).astype("u1").tobytes()
    elif bits == 24:
        b = data.astype("<i4").reshape(-1).view("u1").reshape(-1, 4)[:, :3]
        raw = b.tobytes()
    else:
        raw = data.astype({16: "<i2", 32: "<i4"}[bits]).tobytes()
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(raw)) + raw
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def tone_pair(frames, channels, seed):
    rng = np.random.default_rng(seed)
    t = np.arange(frames)
    columns = [np.sin(2 * np.pi * (110 + 37 * c) * t / 22050) + 0.3 * rng.standard_normal(frames) for c in range(channels)]
    return np.clip(np.stack(columns, axis=1) / 1.6, -1.0, 1.0)


# name: (channels, tag, bits, scale of the stored values, the 16-bit-scale value of a stored value)
FORMATS = {
    "mono16": (1, 1, 16, 32767, lambda v: v),
    "stereo16": (2, 1, 16, 32767, lambda v: v),
    "stereo24": (2, 1, 24, 8388607, lambda v: v / 256.0),
    "three32": (3, 1, 32, 2147483647, lambda v: v / 65536.0),
    "stereo_u8": (2, 1, 8, 127, lambda v: v * 256.0),
    "stereo_float": (2, 3, 32, 1.0, lambda v: v.astype(np.float64) * 32768.0),
    "mono_double": (1, 3, 64, 1.0, lambda v: v * 32768.0),
}


@pytest.fixture(scope="module")
def sounds(tmp_path_factory):
    """name -> (path, the samples on the 16-bit scale as float64)."""
    folder = tmp_path_factory.mktemp("sounds")
    out = {}
    for i, (name, (channels, tag, bits, scale, to16)) in enumerate(FORMATS.items()):
        x = tone_pair(5000 + 97 * i, channels, i)
        stored = (x * scale).astype(np.float32) if tag == 3 and bits == 32 else x * scale
        if tag == 1:
            stored = np.round(stored).astype(np.int64)
        path = folder / f"{name}.wav"
        write_wav(path, stored, 22050, tag, bits)
        out[name] = (str(path), to16(stored.astype(np.float64) if tag == 1 else stored))
    # A file read through libsndfile: the stereo 16-bit file as FLAC.
    flac = folder / "stereo16.flac"
    if shutil.which("sox"):
        subprocess.run(["sox", out["stereo16"][0], str(flac)], check=True)
        out["stereo16_flac"] = (str(flac), out["stereo16"][1])
    return out


def bits32(a):
    return np.asarray(a, dtype=np.float32).view(np.uint32)


# ---- read -----------------------------------------------------------------------------------------


@pytest.mark.parametrize("name", list(FORMATS) + ["stereo16_flac"])
def test_read_gives_the_stored_samples_on_the_16_bit_scale(sounds, name):
    if name not in sounds:
        pytest.skip("sox is not installed")
    path, expected = sounds[name]
    x, fs = trevask.read(path, dtype=np.float64)
    assert fs == 22050
    assert x.dtype == np.float64 and x.shape == expected.shape
    np.testing.assert_array_equal(x, expected)
    x32, _ = trevask.read(path)
    assert x32.dtype == np.float32
    np.testing.assert_array_equal(x32, expected.astype(np.float32))


def test_read_refuses_what_the_reader_refuses(tmp_path):
    with pytest.raises(OSError, match="missing.wav:\nThe file cannot be opened."):
        trevask.read(str(tmp_path / "missing.wav"))
    bad = tmp_path / "bad.wav"
    bad.write_bytes(b"RIFF\x04\x00\x00\x00WAVE")
    with pytest.raises(OSError, match="sound file"):
        trevask.read(str(bad))


# ---- spectrum -------------------------------------------------------------------------------------


def cli_spectrum(path, n, pos):
    out = run_cli("spectrum", path, "--pos", pos, "--n", n).stdout
    rows = [line.split(",") for line in out.splitlines()[1:]]
    return (np.array([np.float32(r[2]) for r in rows], dtype=np.float32),
            np.array([np.float32(r[4]) for r in rows], dtype=np.float32))


SPECTRUM_CASES = [
    ("mono16", 1024, 0),
    ("stereo16", 4096, 300),
    ("stereo24", 256, 1234),
    ("three32", 1024, 17),
    ("stereo_u8", 64, 5),
    ("stereo_float", 1024, 100),
    ("mono_double", 256, 3),
    ("stereo16_flac", 1024, 222),
    ("stereo24", 4096, 4000),  # the window runs past the end: zeros there
]


@pytest.mark.parametrize("name,n,pos", SPECTRUM_CASES)
def test_spectrum_is_the_programs_bit_for_bit(sounds, name, n, pos):
    if name not in sounds:
        pytest.skip("sox is not installed")
    path = sounds[name][0]
    amplitude, phase = cli_spectrum(path, n, pos)
    x, _ = trevask.read(path, dtype=np.float64)
    a, p = trevask.spectrum(x, n, pos=pos)
    assert a.dtype == np.float32 and a.shape == (n // 2,)
    np.testing.assert_array_equal(bits32(a), bits32(amplitude))
    np.testing.assert_array_equal(bits32(p), bits32(phase))
    # The frames' values (one column) give the same bits as the channels they are the mean of.
    values = (x.sum(axis=1) / x.shape[1]).astype(np.float32)
    a1, p1 = trevask.spectrum(values, n, pos=pos)
    np.testing.assert_array_equal(bits32(a1), bits32(amplitude))
    np.testing.assert_array_equal(bits32(p1), bits32(phase))


@pytest.mark.parametrize("n", [64, 1024, 65536])
def test_spectrum_against_numpy_fft(n):
    rng = np.random.default_rng(n)
    x = np.round(rng.standard_normal(n + 50) * 3000).astype(np.float32)
    a, p = trevask.spectrum(x, n, pos=50)
    X = np.fft.fft(x[50:50 + n].astype(np.float64))[: n // 2]
    np.testing.assert_allclose(a, np.abs(X), rtol=2e-5, atol=1e-3 * np.abs(X).max() * 1e-3)
    # Relative to bin 0 by default; absolute_phase adds bin 0's own phase (here pi: a negative sum).
    x[50:50 + n] -= x[50:50 + n].sum() / n + 1.0
    X = np.fft.fft(x[50:50 + n].astype(np.float64))[: n // 2]
    assert X[0].real < 0
    relative = trevask.spectrum(x, n, pos=50)[1]
    absolute = trevask.spectrum(x, n, pos=50, absolute_phase=True)[1]
    assert relative[0] == 0 and absolute[0] == np.float32(np.pi)
    # The unwrapped phase is a running float32 sum over the bins: its error grows with their count.
    strong = np.abs(X) > 1e-3 * np.abs(X).max()
    tolerance = 2e-7 * n
    wrapped = np.angle(np.exp(1j * (absolute.astype(np.float64) - np.angle(X))))
    assert np.abs(wrapped[strong]).max() < tolerance
    wrapped = np.angle(np.exp(1j * (relative.astype(np.float64) - (np.angle(X) - np.angle(X[0])))))
    assert np.abs(wrapped[strong]).max() < tolerance


# ---- synth ----------------------------------------------------------------------------------------

SYNTH_CASES = [
    ("mono16", 0, "stereo16", 300, 1024, 1, 2, "0", False),
    ("stereo24", 1000, "three32", 17, 4096, 2, 1, "0.25", True),
    ("stereo_float", 5, "mono_double", 0, 256, "flat", 2, "-1.5", False),
    ("stereo16_flac", 3000, "stereo_u8", 200, 4096, 1, "zero", "0", False),
]


@pytest.mark.parametrize("f1,p1,f2,p2,n,ampl,phase,k,invert", SYNTH_CASES)
def test_synth_and_write_give_the_programs_file_byte_for_byte(sounds, tmp_path, f1, p1, f2, p2, n, ampl, phase, k,
                                                              invert):
    if f1 not in sounds or f2 not in sounds:
        pytest.skip("sox is not installed")
    out = tmp_path / "cli.wav"
    args = ["synth", f"{sounds[f1][0]}@{p1}", f"{sounds[f2][0]}@{p2}", "--n", n, "--ampl", ampl, "--phase", phase,
            f"--k={k}", "-o", out]
    run_cli(*(args + (["--invert"] if invert else [])))
    expected = out.read_bytes()
    x1, fs = trevask.read(sounds[f1][0], dtype=np.float64)
    x2, _ = trevask.read(sounds[f2][0], dtype=np.float64)
    y = trevask.synth(x1, p1, x2, p2, n, ampl=ampl, phase=phase, k=float(k), invert=invert)
    assert y.dtype == np.int16 and y.shape == (n,)
    assert y.tobytes() == expected[44:]
    mine = tmp_path / "module.wav"
    trevask.write(str(mine), y, fs)
    assert mine.read_bytes() == expected


# ---- stft_synth -----------------------------------------------------------------------------------

STFT_CASES = [
    # (cli words, module keywords)
    (["--mode", "swap"], dict(mode="swap")),
    (["--mode", "magnitude-random-phase", "--seed", "7", "--window", "kaiser:6", "--length", "1000", "--hop", "250",
      "--pad", "2", "--scale", "rms"],
     dict(mode="magnitude-random-phase", seed=7, window="kaiser:6", nperseg=1000, hop=250, padding=2, scale="rms")),
    (["--mode", "identity", "--snr", "10", "--seed", "1", "--scale", "none", "--length", "20ms", "--hop", "1/2"],
     dict(mode="identity", snr=10.0, seed=1, scale="none", nperseg="20ms", hop="1/2")),
    (["--mode", "phase-average-magnitude", "--window", "rect", "--length", "256", "--hop", "1/8"],
     dict(mode="phase-average-magnitude", window="rect", nperseg=256, hop="1/8")),
    (["--mode", "magnitude-zero-phase", "--scale", "none", "--window", "hamming", "--length", "512"],
     dict(mode="magnitude-zero-phase", scale="none", window="hamming", nperseg=512)),
]


@pytest.mark.parametrize("cli_words,keywords", STFT_CASES)
def test_stft_synth_is_the_commands_file_bit_for_bit(sounds, tmp_path, cli_words, keywords):
    two = keywords["mode"] == "swap"
    names = ["stereo24", "stereo16"] if two else ["three32"]
    out = tmp_path / "cli.wav"
    result = run_cli("stft", *[sounds[n][0] for n in names], *cli_words, "-j", "2", "-o", out)
    expected = out.read_bytes()
    reported = re.search(r"(\d+) samples were beyond the 16-bit range", result.stderr)
    sources = [trevask.read(sounds[n][0], dtype=np.float64) for n in names]
    y, clipped = trevask.stft_synth(*[s[0] for s in sources], fs=sources[0][1], threads=1, **keywords)
    assert y.dtype == np.int16
    assert y.tobytes() == expected[44:]
    assert clipped == (int(reported.group(1)) if reported else 0)


def test_stft_synth_reports_the_samples_it_clipped_as_the_command_does(sounds, tmp_path):
    x, fs = trevask.read(sounds["mono16"][0])
    loud = (np.sign(x[:, 0]) * 30000).astype(np.int16)
    path = tmp_path / "loud.wav"
    trevask.write(str(path), loud, fs)
    result = run_cli("stft", path, "--mode", "identity", "--snr", "3", "--seed", "5", "--scale", "none", "-o",
                     tmp_path / "cli.wav")
    reported = int(re.search(r"(\d+) samples were beyond the 16-bit range", result.stderr).group(1))
    y, clipped = trevask.stft_synth(loud.astype(np.float32), fs=fs, mode="identity", snr=3, seed=5, scale="none")
    assert clipped == reported > 100
    assert clipped == np.count_nonzero((y == 32767) | (y == -32768))


# ---- stoi and estoi -------------------------------------------------------------------------------


def oracle_scores(ref, test, fs):
    sys.path.insert(0, os.path.join(TESTS_DIR, "core"))
    import intelligibility_oracle as o

    x, y = ref.astype(np.float32).astype(np.float64), test.astype(np.float32).astype(np.float64)
    if fs != o.RATE:
        x, y = o.resample(x, o.RATE, fs)[1], o.resample(y, o.RATE, fs)[1]
    xs, ys, _ = o.remove_silent_frames(x, y)
    a, _ = o.third_octave_bands()
    xe, ye = o.envelopes(xs, a), o.envelopes(ys, a)
    return float(np.mean(o.stoi_runs(xe, ye)[1])), float(np.mean(o.estoi_runs(xe, ye)))


@pytest.mark.parametrize("fs", [10000, 16000, 22050])
def test_stoi_and_estoi_against_the_numpy_oracle(fs):
    rng = np.random.default_rng(fs)
    t = np.arange(2 * fs) / fs
    ref = (np.sin(2 * np.pi * 300 * t) * (1 + np.sin(2 * np.pi * 3 * t)) * 8000).astype(np.float32)
    test = (ref + rng.standard_normal(ref.size) * 3000).astype(np.float32)
    want_stoi, want_estoi = oracle_scores(ref, test, fs)
    assert trevask.stoi(ref, test, fs) == pytest.approx(want_stoi, abs=1e-9)
    assert trevask.estoi(ref, test, fs) == pytest.approx(want_estoi, abs=1e-9)
    assert trevask.estoi(ref, ref, fs) == pytest.approx(1.0, abs=1e-12)


# ---- bad input ------------------------------------------------------------------------------------

GOOD = np.zeros(5000, dtype=np.float32)
NAN = GOOD.copy()
NAN[10] = np.nan

ERRORS = [
    ("dtype int16", lambda: trevask.spectrum(GOOD.astype(np.int16), 1024),
     "x must be an array of float32 or float64 values, not int16."),
    ("not an array", lambda: trevask.spectrum([0.0] * 1024, 1024),
     "x must be an array of float32 or float64 values, not list."),
    ("shape 3-D", lambda: trevask.spectrum(np.zeros((10, 2, 2), np.float32), 64),
     "x must have the shape (frames,) or (frames, channels) with at least one channel, not (10, 2, 2)."),
    ("no channels", lambda: trevask.synth(GOOD, 0, np.zeros((10, 0), np.float32), 0, 64),
     "x2 must have the shape (frames,) or (frames, channels) with at least one channel, not (10, 0)."),
    ("N not allowed", lambda: trevask.spectrum(GOOD, 1000),
     "N must be one of 64, 256, 1024, 4096, 16384, 65536, not 1000."),
    ("NaN in the window", lambda: trevask.spectrum(NAN, 64), "x holds a NaN or an infinity."),
    ("inf in a channel", lambda: trevask.synth(GOOD, 0, np.stack([GOOD, np.full_like(GOOD, np.inf)], 1), 0, 64),
     "x2 holds a NaN or an infinity."),
    ("position beyond the end", lambda: trevask.spectrum(GOOD, 64, pos=5001),
     "Position 5001 lies beyond the end of x (5000 frames)."),
    ("negative position", lambda: trevask.synth(GOOD, -1, GOOD, 0, 64), 'bad value "-1" for "pos1"'),
    ("amplitude source", lambda: trevask.synth(GOOD, 0, GOOD, 0, 64, ampl=3),
     'The amplitude source must be 1, 2 or flat, not "3".'),
    ("phase source", lambda: trevask.synth(GOOD, 0, GOOD, 0, 64, phase="one"),
     'The phase source must be 1, 2 or zero, not "one".'),
    ("factor", lambda: trevask.synth(GOOD, 0, GOOD, 0, 64, k=float("nan")),
     'The factor k must be a finite number, not "nan".'),
    ("stft mode", lambda: trevask.stft_synth(GOOD, fs=8000, mode="mix"), 'Unknown mode "mix".'),
    ("stft one sound", lambda: trevask.stft_synth(GOOD, fs=8000), "The mode swap needs two sounds."),
    ("stft rate", lambda: trevask.stft_synth(GOOD, fs=0, mode="identity"),
     "The sample rate must be a whole number from 1 to 2147483647 Hz, not 0."),
    ("stft short", lambda: trevask.stft_synth(GOOD[:100], fs=8000, mode="identity", nperseg=256),
     "The sound is shorter than the window: 100 frames, a window of 256 samples."),
    ("stft NaN", lambda: trevask.stft_synth(NAN, fs=8000, mode="identity"), "x1 holds a NaN or an infinity."),
    ("stoi lengths", lambda: trevask.stoi(GOOD, GOOD[:10], 10000),
     "The reference and the test signal differ in length: 5000 and 10 samples."),
    ("estoi rate", lambda: trevask.estoi(GOOD, GOOD, 500),
     "The sample rate must be a whole number of hertz from 1000 to 384000, not 500."),
    ("write dtype", lambda: trevask.write("/tmp/never.wav", GOOD, 8000),
     "samples must be a one-dimensional array of int16 samples, not float32 (5000,)."),
]


@pytest.mark.parametrize("what,call,message", ERRORS, ids=[e[0] for e in ERRORS])
def test_bad_input_raises_value_error_with_the_programs_text(what, call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message


def test_the_size_text_is_the_command_lines(sounds):
    result = run_cli("spectrum", sounds["mono16"][0], "--n", "1000", check=False)
    with pytest.raises(ValueError) as raised:
        trevask.spectrum(GOOD, 1000)
    assert str(raised.value) in result.stderr


def test_write_refuses_a_folder_that_is_not_there(tmp_path):
    with pytest.raises(OSError, match="Could not write"):
        trevask.write(str(tmp_path / "no" / "such.wav"), np.zeros(10, np.int16), 8000)


# ---- threads --------------------------------------------------------------------------------------


def test_two_threads_at_once_give_the_results_of_one(sounds):
    x1, fs = trevask.read(sounds["stereo24"][0])
    x2, _ = trevask.read(sounds["stereo16"][0])
    speech = tone_pair(2 * fs, 1, 7)[:, 0] * (1 + np.sin(np.arange(2 * fs) * 2 * np.pi * 3 / fs)) * 8000
    noisy = speech + np.random.default_rng(8).standard_normal(speech.size) * 3000
    calls = [
        lambda: trevask.spectrum(x1, 4096, pos=300),
        lambda: trevask.spectrum(x2, 1024, pos=1000, absolute_phase=True),
        lambda: trevask.synth(x1, 100, x2, 200, 4096, k=0.5),
        lambda: trevask.stft_synth(x1, x2, fs=fs, nperseg=256, threads=1),
        lambda: trevask.estoi(speech, noisy, fs),
    ]
    alone = [call() for call in calls]
    results = [[None] * len(calls) for _ in range(2)]
    start = threading.Barrier(2)

    def work(t):
        start.wait()
        for _ in range(3):
            for i, call in enumerate(calls):
                results[t][i] = call()

    threads = [threading.Thread(target=work, args=(t,)) for t in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for t in range(2):
        for got, want in zip(results[t], alone):
            for g, w in zip(got if isinstance(got, tuple) else (got,), want if isinstance(want, tuple) else (want,)):
                assert np.array_equal(g, w)


def test_the_work_runs_without_the_gil():
    x = np.sin(np.arange(22050 * 120) * 0.05).astype(np.float32) * 10000
    span = {}

    def work():
        span["start"] = time.perf_counter()
        trevask.stft_synth(x, fs=22050, mode="phase-average-magnitude", nperseg=4096, hop=128, threads=1)
        span["end"] = time.perf_counter()

    thread = threading.Thread(target=work)
    thread.start()
    # The longest pause of this thread while the other one computes: the whole call if the C++ work
    # held the GIL, a few switch intervals (or the machine's own pauses) if it does not.
    longest, last = 0.0, time.perf_counter()
    while thread.is_alive():
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
    thread.join()
    duration = span["end"] - span["start"]
    assert duration > 0.3, "the call is too short to tell"
    assert longest < 0.5 * duration


# ---- arguments as Python hands them over ------------------------------------------------------------


def test_arrays_through_pickle_and_of_either_byte_order_are_taken(sounds, tmp_path):
    import pickle

    x, fs = trevask.read(sounds["stereo16"][0])
    pickled = pickle.loads(pickle.dumps(x))
    assert pickled.dtype == np.float32  # equal, though not always the same object (multiprocessing, joblib)
    want = trevask.spectrum(x, 1024, pos=100)
    for other in (pickled, x.astype(">f4"), x.astype(np.float64).astype(">f8")):
        got = trevask.spectrum(other, 1024, pos=100)
        assert all(np.array_equal(g, w) for g, w in zip(got, want))
    want_y = trevask.stft_synth(x, fs=fs, mode="identity", nperseg=256, threads=1)[0]
    assert np.array_equal(trevask.stft_synth(x.astype(">f4"), fs=fs, mode="identity", nperseg=256, threads=1)[0],
                          want_y)
    trevask.write(str(tmp_path / "native.wav"), want_y, fs)
    trevask.write(str(tmp_path / "swapped.wav"), pickle.loads(pickle.dumps(want_y.astype(">i2"))), fs)
    assert (tmp_path / "native.wav").read_bytes() == (tmp_path / "swapped.wav").read_bytes()


def test_numpy_scalars_are_the_numbers_they_hold(sounds):
    x, fs = trevask.read(sounds["mono16"][0])
    assert all(np.array_equal(a, b) for a, b in zip(trevask.spectrum(x, np.int64(256), pos=np.int32(7)),
                                                      trevask.spectrum(x, 256, pos=7)))
    assert np.array_equal(trevask.synth(x, np.uint16(3), x, 9, 256, k=np.float32(0.25)),
                          trevask.synth(x, 3, x, 9, 256, k=0.25))
    plain = trevask.stft_synth(x, fs=22050, mode="identity", nperseg=256, hop=64, padding=2, seed=3, snr=10.0,
                               threads=1)
    scalars = trevask.stft_synth(x, fs=np.int64(22050), mode="identity", nperseg=np.int16(256), hop=np.int64(64),
                                 padding=np.int8(2), seed=np.uint64(3), snr=np.float32(10.0), threads=np.int64(1))
    assert np.array_equal(plain[0], scalars[0]) and plain[1] == scalars[1]


def test_the_largest_seed_is_the_commands(sounds, tmp_path):
    out = tmp_path / "cli.wav"
    run_cli("stft", sounds["mono16"][0], "--mode", "magnitude-random-phase", "--seed", str(2**64 - 1),
            "--length", "256", "-o", out)
    x, fs = trevask.read(sounds["mono16"][0])
    y, _ = trevask.stft_synth(x, fs=fs, mode="magnitude-random-phase", seed=2**64 - 1, nperseg=256)
    assert y.tobytes() == out.read_bytes()[44:]
    assert not np.array_equal(y, trevask.stft_synth(x, fs=fs, mode="magnitude-random-phase", seed=0, nperseg=256)[0])


TYPE_ERRORS = [
    ("snr text", dict(snr="10"), "snr must be a number of decibels or None, not str."),
    ("seed float", dict(seed=1.5), "seed must be an int or a str, not float."),
    ("seed bool", dict(seed=True), "seed must be an int or a str, not bool."),
    ("threads text", dict(threads="2"), "threads must be an int, not str."),
    ("padding float", dict(padding=2.0), "padding must be an int, not float."),
    ("nperseg float", dict(nperseg=256.0), "nperseg must be an int or a str, not float."),
    ("mode number", dict(mode=1), "mode must be a str, not int."),
    ("window None", dict(window=None), "window must be a str, not NoneType."),
]


@pytest.mark.parametrize("what,keywords,message", TYPE_ERRORS, ids=[e[0] for e in TYPE_ERRORS])
def test_arguments_of_the_wrong_type_raise_type_error_naming_them(what, keywords, message):
    words = dict(fs=8000, mode="identity", nperseg=256)
    words.update(keywords)
    with pytest.raises(TypeError) as raised:
        trevask.stft_synth(GOOD, **words)
    assert str(raised.value) == message


VALUE_ERRORS = [
    ("seed beyond 64 bits", dict(seed=2**64), "seed"),
    ("negative seed", dict(seed=-1), "seed"),
    ("threads beyond the cap", dict(threads=200000),
     "The number of threads must be a whole number from 1 to 256 (0: one per core), not 200000."),
    ("negative threads", dict(threads=-1),
     "The number of threads must be a whole number from 1 to 256 (0: one per core), not -1."),
    ("threads beyond 64 bits", dict(threads=2**70),
     f"The number of threads must be a whole number from 1 to 256 (0: one per core), not {2**70}."),
    ("SNR beyond what the noise can be computed at", dict(snr=-700),
     'The signal-to-noise ratio must be a number of decibels from -300 to 300, not "-700".'),
    ("SNR above the range", dict(snr=np.float64(300.5)),
     'The signal-to-noise ratio must be a number of decibels from -300 to 300, not "300.5".'),
    ("rate beyond 64 bits", dict(fs=2**80),
     f"The sample rate must be a whole number from 1 to 2147483647 Hz, not {2**80}."),
]


@pytest.mark.parametrize("what,keywords,message", VALUE_ERRORS, ids=[e[0] for e in VALUE_ERRORS])
def test_values_out_of_range_raise_value_error(what, keywords, message):
    words = dict(fs=8000, mode="identity", nperseg=256)
    words.update(keywords)
    with pytest.raises(ValueError) as raised:
        trevask.stft_synth(GOOD + 1, **words)
    assert message in str(raised.value)


def test_a_phase_factor_beyond_single_precision_is_refused_as_the_command_refuses_it(sounds, tmp_path):
    result = run_cli("synth", f"{sounds['mono16'][0]}@0", f"{sounds['mono16'][0]}@0", "--n", "1024", "--ampl", "1",
                     "--phase", "2", "--k", "1e6", "-o", tmp_path / "never.wav", check=False)
    assert result.returncode != 0 and "1e6" in result.stderr
    x, _ = trevask.read(sounds["mono16"][0])
    for k in ("1e6", 1e6, np.float32(1e6), -1e6):
        with pytest.raises(ValueError) as raised:
            trevask.synth(x, 0, x, 0, 1024, k=k)
        if k == "1e6":
            assert str(raised.value) in result.stderr
        assert "1024" in str(raised.value)
    trevask.synth(x, 0, x, 0, 64, k=1e4)  # within the bound at a smaller N
    assert os.listdir(tmp_path) == []


# ---- paths and file failures ----------------------------------------------------------------------


def test_paths_are_str_bytes_or_path_like(sounds, tmp_path):
    import pathlib

    y = np.arange(-50, 50, dtype=np.int16) * 300
    trevask.write(tmp_path / "path.wav", y, 8000)
    name = os.fsencode(str(tmp_path)) + b"/caf\xe9.wav"  # not UTF-8: only bytes name it
    trevask.write(name, y, 8000)
    assert b"caf\xe9.wav" in os.listdir(os.fsencode(str(tmp_path)))
    for path in (pathlib.Path(tmp_path / "path.wav"), str(tmp_path / "path.wav"), name):
        x, fs = trevask.read(path)
        assert fs == 8000 and np.array_equal(x[:, 0], y)
    assert (tmp_path / "path.wav").read_bytes() == open(name, "rb").read()
    with pytest.raises(TypeError, match="os.PathLike"):
        trevask.read(7)


@pytest.mark.parametrize("path", ["a\0b.wav", b"a\0b.wav"])
def test_a_nul_in_a_path_is_refused_as_open_refuses_it(tmp_path, path):
    full = os.path.join(os.fsencode(str(tmp_path)) if isinstance(path, bytes) else str(tmp_path), path)
    with pytest.raises(ValueError) as python:
        open(full, "rb")
    with pytest.raises(ValueError) as ours:
        trevask.write(full, np.zeros(10, np.int16), 8000)
    assert str(ours.value) == str(python.value)
    with pytest.raises(ValueError):
        trevask.read(full)
    assert os.listdir(tmp_path) == []


def test_os_errors_carry_errno_and_filename(tmp_path):
    import errno
    import pathlib

    missing = pathlib.Path(tmp_path / "missing.wav")
    with pytest.raises(FileNotFoundError) as raised:
        trevask.read(missing)
    assert raised.value.errno == errno.ENOENT and raised.value.filename == str(missing)
    assert "missing.wav" in raised.value.strerror
    bad = tmp_path / "bad.wav"
    bad.write_bytes(b"RIFF\x04\x00\x00\x00WAVE")
    with pytest.raises(OSError) as refused:
        trevask.read(bad)
    assert refused.value.errno is None and refused.value.filename == str(bad)
    target = tmp_path / "no" / "such.wav"
    with pytest.raises(FileNotFoundError) as unwritten:
        trevask.write(target, np.zeros(10, np.int16), 8000)
    assert unwritten.value.errno == errno.ENOENT and unwritten.value.filename == str(target)
    assert "Could not write" in unwritten.value.strerror
    os.chmod(tmp_path, 0o500)
    try:
        if os.access(tmp_path, os.W_OK):
            return  # root writes anywhere
        with pytest.raises(PermissionError) as denied:
            trevask.write(tmp_path / "locked.wav", np.zeros(10, np.int16), 8000)
        assert denied.value.errno == errno.EACCES
    finally:
        os.chmod(tmp_path, 0o700)


def test_a_flac_name_gets_the_commands_flac_file(sounds, tmp_path):
    out = tmp_path / "cli.flac"
    run_cli("synth", f"{sounds['mono16'][0]}@0", f"{sounds['stereo16'][0]}@100", "--n", "1024", "--ampl", "1",
            "--phase", "2", "-o", out)
    x1, fs = trevask.read(sounds["mono16"][0])
    x2, _ = trevask.read(sounds["stereo16"][0])
    y = trevask.synth(x1, 0, x2, 100, 1024)
    mine = tmp_path / "module.FLAC"
    trevask.write(mine, y, fs)
    assert mine.read_bytes()[:4] == b"fLaC"
    assert mine.read_bytes() == out.read_bytes()
    assert np.array_equal(trevask.read(mine)[0][:, 0], y)


# ---- values the arithmetic cannot hold --------------------------------------------------------------


HUGE = (np.sin(np.arange(5000) * 0.3) * 3e38).astype(np.float32)


@pytest.mark.parametrize("call,says", [
    (lambda: trevask.spectrum(HUGE, 1024), "x: the result cannot be computed: the values overflow"),
    (lambda: trevask.spectrum(np.full(100, 3e37, np.float32), 64, absolute_phase=True),
     "x: the result cannot be computed: the values overflow"),
    (lambda: trevask.stft_synth(HUGE, fs=8000, mode="identity", nperseg=256),
     "x1: the result cannot be computed: the values overflow"),
    (lambda: trevask.stft_synth(HUGE, fs=8000, mode="magnitude-zero-phase", nperseg=256, scale="none"),
     "x1: the result cannot be computed: the values overflow"),
    (lambda: trevask.stft_synth(GOOD + 1000, fs=8000, mode="identity", nperseg=256, snr=-700),
     "The signal-to-noise ratio must be a number of decibels from -300 to 300"),
    (lambda: trevask.stft_synth(np.full(4000, 1e-44, np.float32), fs=8000, mode="identity", nperseg=256),
     "x1: the result cannot be computed: a sound that is not silent gave nothing but zeros"),
], ids=["spectrum", "spectrum at n 64", "stft identity", "stft unscaled", "stft snr -700", "stft tiny"])
def test_what_cannot_be_computed_is_refused_not_given_as_silence(call, says):
    with pytest.raises(ValueError) as raised:
        call()
    assert says in str(raised.value)


def test_the_extremes_that_can_be_computed_still_are():
    x = (np.sin(np.arange(5000) * 0.3) * 1e30).astype(np.float32)
    amplitude, phase = trevask.spectrum(x, 1024)
    assert np.all(np.isfinite(amplitude)) and np.all(np.isfinite(phase)) and amplitude.max() > 0
    y, _ = trevask.stft_synth(x, fs=8000, mode="identity", nperseg=256)
    assert np.abs(y).max() == 32765
    y, _ = trevask.stft_synth(GOOD + 1000 * np.sin(np.arange(5000.0)), fs=8000, mode="identity", nperseg=256,
                              snr=-300, seed=2)
    assert np.count_nonzero(y) > 4000
    silent, _ = trevask.stft_synth(GOOD, fs=8000, mode="identity", nperseg=256)
    assert not silent.any()  # silence in, silence out


# ---- Ctrl-C ----------------------------------------------------------------------------------------


def test_ctrl_c_stops_a_long_call():
    import signal

    class Interrupted(Exception):
        pass

    # Three minutes: long enough that the whole call lasts about a second on an idle machine.
    x = np.sin(np.arange(22050 * 180) * 0.05).astype(np.float32) * 10000
    words = dict(fs=22050, mode="phase-average-magnitude", nperseg=4096, hop=128, threads=1)
    start = time.perf_counter()
    trevask.stft_synth(x, **words)
    whole = time.perf_counter() - start
    assert whole > 0.4, "the call is too short to tell"

    def interrupt(signum, frame):
        raise Interrupted()

    previous = signal.signal(signal.SIGALRM, interrupt)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.05)
        start = time.perf_counter()
        with pytest.raises(Interrupted):
            trevask.stft_synth(x, **words)
        stopped = time.perf_counter() - start
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    # Stopped at the next block of frames, not at the end of the call.
    assert stopped < 0.5 * whole
