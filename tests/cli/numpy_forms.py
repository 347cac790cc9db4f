"""The numpy forms of trevask-cli spectrum read by numpy itself.

Arguments: the WAV file (16-bit mono), the window's first frame, N, and the tables that trevask-cli
wrote of that window: CSV, .npy, .npz, and .npy with --absolute-phase. Checks that the numpy forms
hold the CSV's numbers exactly, that the zip is stored and sound, and that the amplitudes and phases
are numpy.fft's: the default phase is unwrap(angle(X)) - angle(X[0]), the absolute one
unwrap(angle(X)). Prints one line per fault found, or "ok"; prints the window's sum as well, so
that the caller can tell the case apart.
"""
import sys
import wave
import zipfile

import numpy as np

wav_path, pos, n, csv_path, npy_path, npz_path, absolute_path = sys.argv[1:]
pos, n = int(pos), int(n)
faults = []


def check(ok, what):
    if not ok:
        faults.append(what)


table = np.genfromtxt(csv_path, delimiter=",", names=True)
single = lambda column: table[column].astype(np.float32).astype(np.float64)

rows = np.load(npy_path)
check(rows.dtype == np.float64 and rows.shape == (n // 2, 3), "npy dtype/shape %s %s" % (rows.dtype, rows.shape))
check(np.array_equal(rows[:, 0], table["frequency_hz"]), "npy frequency differs from the CSV")
check(np.array_equal(rows[:, 1], single("amplitude")), "npy amplitude differs from the CSV")
check(np.array_equal(rows[:, 2], single("phase_rad")), "npy phase differs from the CSV")

with zipfile.ZipFile(npz_path) as archive:
    check(archive.testzip() is None, "npz member with a wrong CRC-32")
    check(archive.namelist() == ["frequency.npy", "amplitude.npy", "phase.npy"], "npz members %s" % archive.namelist())
    check(all(i.compress_type == zipfile.ZIP_STORED for i in archive.infolist()), "npz member compressed")
arrays = np.load(npz_path)
for column, name in enumerate(["frequency", "amplitude", "phase"]):
    a = arrays[name]
    check(a.dtype == np.float64 and a.shape == (n // 2,), "npz %s dtype/shape %s %s" % (name, a.dtype, a.shape))
    check(np.array_equal(a, rows[:, column]), "npz %s differs from the npy" % name)

with wave.open(wav_path) as w:
    rate = w.getframerate()
    samples = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
x = np.zeros(n)
part = samples[pos:pos + n]
x[: len(part)] = part
X = np.fft.fft(x)[: n // 2]
check(np.array_equal(rows[:, 0], np.arange(n // 2) * rate / n), "frequencies are not k * rate / N")
check(np.max(np.abs(rows[:, 1] - np.abs(X))) <= 1e-6 * np.max(np.abs(X)), "amplitudes are not numpy's |X|")
unwrapped = np.unwrap(np.angle(X))
check(np.max(np.abs(rows[:, 2] - (unwrapped - np.angle(X[0])))) < 1e-3, "the phase is not measured from bin 0")
absolute = np.load(absolute_path)
check(np.array_equal(absolute[:, :2], rows[:, :2]), "--absolute-phase changed more than the phase")
check(np.max(np.abs(absolute[:, 2] - unwrapped)) < 1e-3, "the absolute phase is not numpy's unwrap(angle(X))")

print("sum %s" % ("negative" if x.sum() < 0 else "positive"))
print("\n".join(faults) if faults else "ok")
