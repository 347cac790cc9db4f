"""The short-time synthesis computed independently with scipy.signal.stft/istft, held against
trevask's output file.

    stft_oracle.py OUT.wav SCALE MODE WINDOW PARAM L H M IN1.wav [IN2.wav]

Frame m of trevask starts at (m + 1) * H - L, so the sound is padded with L - H zeros in front to
put scipy's frames at the same places (and with L zeros behind). The output was written unscaled
(SCALE "none") or scaled to a peak of 32765 ("peak"), rounded to whole sample values: every sample
must lie within half a step (plus a single-precision margin) of scipy's. Exit status 0 when it does; otherwise the worst sample is
printed.
"""
import sys
import warnings

import numpy as np
from scipy.io import wavfile
from scipy.signal import get_window, istft, stft


def read(path):
    rate, x = wavfile.read(path)
    x = x.astype(np.float64)
    return rate, (x.mean(axis=1) if x.ndim == 2 else x)


def main():
    # scipy warns about the ends of its padded sound, where fewer frames overlap; only the part that
    # trevask writes, under the same frames as trevask's, is compared.
    warnings.filterwarnings("ignore", "NOLA condition failed")
    out, scale, mode, shape, param, L, H, M = sys.argv[1:9]
    L, H, M, param = int(L), int(H), int(M), float(param)
    inputs = [read(p)[1] for p in sys.argv[9:]]
    n = min(len(x) for x in inputs)
    names = {"rect": "boxcar", "hann": "hann", "hamming": "hamming", "blackman": "blackman"}
    if shape in names:
        w = get_window(names[shape], L)
    elif shape == "gaussian":
        w = get_window(("gaussian", param if param > 0 else L / 8), L)
    elif shape == "kaiser":
        w = get_window(("kaiser", param), L)
    else:
        w = get_window(("chebwin", param), L)

    def frames(x):
        padded = np.concatenate([np.zeros(L - H), x[:n], np.zeros(L)])
        _, _, Z = stft(padded, window=w, nperseg=L, noverlap=L - H, nfft=M, detrend=False,
                       boundary=None, padded=False, scaling="spectrum")
        return Z * w.sum()

    X1 = frames(inputs[0])
    mag1 = np.abs(X1)
    unit1 = np.where(mag1 > 0, X1 / np.where(mag1 > 0, mag1, 1), 1)
    if mode == "identity":
        Y = X1
    elif mode == "swap":
        X2 = frames(inputs[1])
        mag2 = np.abs(X2)
        Y = mag1 * np.where(mag2 > 0, X2 / np.where(mag2 > 0, mag2, 1), 1)
    elif mode == "magnitude-zero-phase":
        Y = mag1.astype(complex)
    elif mode == "phase-unit-magnitude":
        Y = unit1
    elif mode == "phase-average-magnitude":
        # trevask averages over its frames: those that start before the end of the sound.
        count = (n + L + H - 1) // H - 1
        Y = mag1[:, :count].mean(axis=1)[:, None] * unit1
    else:
        raise SystemExit("no oracle for " + mode)
    _, y = istft(Y / w.sum(), window=w, nperseg=L, noverlap=L - H, nfft=M, input_onesided=True,
                 boundary=False, scaling="spectrum")
    expected = y[L - H:L - H + n]
    if scale == "peak":
        expected = expected * (32765.0 / max(np.abs(expected).max(), 1e-20))
    expected = np.clip(expected, -32768, 32767)
    rate, got = wavfile.read(out)
    got = got.astype(np.float64)
    if len(got) != n:
        raise SystemExit(f"length {len(got)}, expected {n}")
    error = np.abs(got - expected)
    tolerance = 0.5 + 2e-5 * max(1.0, np.abs(expected).max())
    worst = int(error.argmax())
    if error[worst] > tolerance:
        raise SystemExit(f"sample {worst}: {got[worst]} against {expected[worst]:.4f} (tolerance {tolerance:.4f})")
    print(f"ok: largest difference {error[worst]:.4f} of {n} samples")


if __name__ == "__main__":
    main()
