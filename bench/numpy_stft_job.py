#!/usr/bin/env python3
"""The whole-sound short-time swap the usual way with numpy and scipy, for comparison with
`trevask-cli stft FILE1 FILE2 --mode swap --window hann --length 1024 --hop 256`.

Reads two 16-bit WAV files whole (scipy.io.wavfile; several channels become their mean), takes
scipy.signal.stft of both with a periodic Hann window of L = 1024 samples and hop H = 256, keeps the
magnitude of the first with the phase of the second frame by frame, puts the sound back together
with scipy.signal.istft (least-squares overlap-add), scales it so that its peak is 32765, rounds it
and writes a mono 16-bit WAV file at the first file's rate, as long as the shorter sound.

The frames lie where trevask's do (frame m starts at (m + 1) * H - L: the sound is padded with
L - H zeros in front and L behind), so the two output files can be compared sample by sample.

    numpy_stft_job.py FILE1 FILE2 OUT

Run as a whole process and timed from outside (bench_stft --whole-processes); it prints nothing.
A 10-minute 48 kHz pair takes about 3.7 GB of memory.
"""
import sys
import warnings

import numpy as np
from scipy.io import wavfile
from scipy.signal import istft, stft

L, H = 1024, 256


def read(path):
    rate, x = wavfile.read(path)
    x = x.astype(np.float64)
    return rate, (x.mean(axis=1) if x.ndim == 2 else x)


def main():
    file1, file2, out = sys.argv[1:4]
    # The padded ends, where fewer frames overlap, are cut away below.
    warnings.filterwarnings("ignore", "NOLA condition failed")
    rate, x1 = read(file1)
    _, x2 = read(file2)
    n = min(len(x1), len(x2))

    def frames(x):
        padded = np.concatenate([np.zeros(L - H), x[:n], np.zeros(L)])
        _, _, Z = stft(padded, window="hann", nperseg=L, noverlap=L - H, detrend=False, boundary=None,
                       padded=False)
        return Z

    Z1 = frames(x1)
    Z2 = frames(x2)
    Y = np.abs(Z1) * np.exp(1j * np.angle(Z2))
    del Z1, Z2
    _, y = istft(Y, window="hann", nperseg=L, noverlap=L - H, input_onesided=True, boundary=False)
    y = y[L - H:L - H + n]
    y *= 32765.0 / max(np.abs(y).max(), 1e-20)
    wavfile.write(out, rate, np.rint(y).astype("<i2"))


if __name__ == "__main__":
    main()
