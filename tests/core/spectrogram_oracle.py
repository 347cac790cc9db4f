"""The spectrogram's levels computed independently with scipy.signal.stft, held against the levels
trevask computed (a raw float32 file of frames x bins).

    spectrogram_oracle.py LEVELS.f32 SOUND.wav SHAPE PARAM L H M

trevask's frame m starts at (m + 1) * H - L, so the sound is padded with L - H zeros in front to put
scipy's frames at the same places. Levels are 20 log10(2 |X| / (sum w * 32768)). Every level within
90 dB of the loudest must agree to 0.01 dB; quieter ones reach the rounding noise of a
single-precision transform (about 130 dB below the loudest, where they differ by tenths of a dB).
Exit status 0 when they agree; otherwise the worst cell is printed.
"""
import sys

import numpy as np
from scipy.io import wavfile
from scipy.signal import get_window, stft


def main():
    levels_path, sound, shape, param, L, H, M = sys.argv[1:8]
    L, H, M, param = int(L), int(H), int(M), float(param)
    rate, x = wavfile.read(sound)
    x = x.astype(np.float64)
    x = x.mean(axis=1) if x.ndim == 2 else x
    n = len(x)
    names = {"rect": "boxcar", "hann": "hann", "hamming": "hamming", "blackman": "blackman"}
    if shape in names:
        w = get_window(names[shape], L)
    elif shape == "kaiser":
        w = get_window(("kaiser", param), L)
    else:
        raise SystemExit("no oracle for " + shape)
    count = (n + L + H - 1) // H - 1
    padded = np.concatenate([np.zeros(L - H), x, np.zeros(L + H)])
    _, _, Z = stft(padded, window=w, nperseg=L, noverlap=L - H, nfft=M, detrend=False,
                   boundary=None, padded=False, scaling="spectrum")
    X = np.abs(Z[:, :count] * w.sum()).T
    with np.errstate(divide="ignore"):
        expected = 20 * np.log10(2 * X / (w.sum() * 32768.0))
    got = np.fromfile(levels_path, dtype=np.float32).reshape(-1, M // 2 + 1).astype(np.float64)
    if got.shape != expected.shape:
        raise SystemExit(f"shape {got.shape}, expected {expected.shape}")
    loud = expected > expected.max() - 90
    error = np.abs(np.where(loud, got - expected, 0))
    worst = np.unravel_index(error.argmax(), error.shape)
    if error[worst] > 0.01:
        raise SystemExit(f"frame {worst[0]} bin {worst[1]}: {got[worst]:.4f} dB against {expected[worst]:.4f}")
    print(f"ok: largest difference {error[worst]:.5f} dB over {loud.sum()} cells")


if __name__ == "__main__":
    main()
