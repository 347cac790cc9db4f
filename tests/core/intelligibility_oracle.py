"""STOI and ESTOI, and MATLAB's resample, written out from their formulas with numpy, to be held
against trevask's core/intelligibility.h step by step.

    intelligibility_oracle.py resample IN.f32 UP DOWN OUTDIR
        OUTDIR/filter.f64: the anti-aliasing filter of resample(x, UP, DOWN) (UP/DOWN in lowest
        terms): the ideal low-pass sinc((n - M) / m) times a Kaiser window (beta 5) of 2M + 1 taps,
        m = max(UP, DOWN), M = 10 m, scaled to sum to UP;
        OUTDIR/resampled.f64: the input with UP - 1 zeros after each sample, convolved with the
        filter, sampled at k * DOWN + M for k = 0 .. ceil(n * UP / DOWN) - 1. Exit status 3 when
        scipy's resample_poly (the same design, computed another way) disagrees by more than 1e-12
        of the peak.

    intelligibility_oracle.py steps REF.f32 TEST.f32 RATE OUTDIR
        the signals (resampled to 10 kHz as above unless RATE is 10000) through each step, every
        array written as OUTDIR/<name>.f64: removed_ref, removed_test (silent frames removed),
        kept (the count of kept frames), bands (first and end bin of each band), env_ref, env_test
        (15 x frames), clipped (runs x 15 x 30), stoi_runs (runs x 15), estoi_runs (runs),
        scores (STOI, ESTOI, the count of clipped values).

Signals are raw little-endian float32, arrays raw little-endian float64 in C order.
"""
import os
import sys

import numpy as np

RATE = 10000
FRAME = 256
HOP = 128
NFFT = 512
BANDS = 15
LOWEST = 150.0
RUN = 30
BETA = -15.0
DYN_RANGE = 40.0


def matlab_hanning(n):
    k = np.arange(1, n + 1)
    return 0.5 - 0.5 * np.cos(2 * np.pi * k / (n + 1))


def resampling_filter(up, down):
    m = max(up, down)
    half = 10 * m
    n = np.arange(2 * half + 1)
    h = np.sinc((n - half) / m) * np.kaiser(2 * half + 1, 5.0)
    return up * h / np.sum(h)


def resample(x, up, down):
    g = np.gcd(up, down)
    up, down = up // g, down // g
    h = resampling_filter(up, down)
    taps = len(h)
    delay = (taps - 1) // 2
    n_out = -(-len(x) * up // down)
    upsampled = np.zeros(len(x) * up)
    upsampled[::up] = x
    # Room for the filter before the first sample and after the last output's window.
    padded = np.concatenate([np.zeros(taps), upsampled, np.zeros(n_out * down + taps)])
    reversed_h = h[::-1]
    y = np.empty(n_out)
    for k in range(n_out):
        t = k * down + delay  # index of the filtered, upsampled signal
        y[k] = np.dot(reversed_h, padded[taps + t - taps + 1:taps + t + 1])
    return h, y


def frame_starts(n):
    # The reference's 1:HOP:(n - FRAME), 0-based.
    return np.arange(0, n - FRAME, HOP)


def remove_silent_frames(x, y):
    w = matlab_hanning(FRAME)
    starts = frame_starts(len(x))
    xf = np.array([x[s:s + FRAME] * w for s in starts])
    yf = np.array([y[s:s + FRAME] * w for s in starts])
    with np.errstate(divide="ignore"):
        level = 20 * np.log10(np.linalg.norm(xf, axis=1) / np.sqrt(FRAME))
    keep = (level - np.max(level) + DYN_RANGE) > 0
    xf, yf = xf[keep], yf[keep]
    length = (len(xf) - 1) * HOP + FRAME
    xs, ys = np.zeros(length), np.zeros(length)
    for i in range(len(xf)):
        xs[i * HOP:i * HOP + FRAME] += xf[i]
        ys[i * HOP:i * HOP + FRAME] += yf[i]
    return xs, ys, int(np.sum(keep))


def third_octave_bands():
    f = np.linspace(0, RATE, NFFT + 1)[:NFFT // 2 + 1]
    k = np.arange(BANDS)
    low = np.sqrt((2.0 ** (k / 3) * LOWEST) * 2.0 ** ((k - 1) / 3) * LOWEST)
    high = np.sqrt((2.0 ** (k / 3) * LOWEST) * 2.0 ** ((k + 1) / 3) * LOWEST)
    a = np.zeros((BANDS, len(f)))
    bins = []
    for i in range(BANDS):
        first = int(np.argmin((f - low[i]) ** 2))
        end = int(np.argmin((f - high[i]) ** 2))
        a[i, first:end] = 1
        bins.append((first, end))
    # The reference keeps the bands up to the last whose bin count is nonzero and not smaller than
    # its predecessor's; at 10 kHz and 512 points that is all of them.
    count = a.sum(axis=1)
    grows = np.nonzero((count[1:] >= count[:-1]) & (count[1:] != 0))[0]
    assert grows[-1] + 2 == BANDS, "the band matrix would be cut"
    return a, np.array(bins, dtype=np.float64)


def envelopes(x, a):
    w = matlab_hanning(FRAME)
    spectra = np.array([np.fft.fft(x[s:s + FRAME] * w, NFFT)[:NFFT // 2 + 1] for s in frame_starts(len(x))])
    if len(spectra) == 0:
        return np.zeros((BANDS, 0))
    return np.sqrt(a @ (np.abs(spectra) ** 2).T)


def unit(v, axis):
    """v made zero-mean and unit-norm along axis; slices whose values are all equal become zero."""
    flat = np.ptp(v, axis=axis, keepdims=True) == 0
    centred = v - np.mean(v, axis=axis, keepdims=True)
    norm = np.sqrt(np.sum(centred ** 2, axis=axis, keepdims=True))
    return np.where(flat, 0.0, centred / np.where(flat, 1.0, norm))


def stoi_runs(xe, ye):
    c = 10 ** (-BETA / 20)
    runs = xe.shape[1] - RUN + 1
    clipped = np.zeros((runs, BANDS, RUN))
    scores = np.zeros((runs, BANDS))
    n_clipped = 0
    for m in range(runs):
        xs = xe[:, m:m + RUN]
        ys = ye[:, m:m + RUN]
        ysq = np.sum(ys ** 2, axis=1)
        alpha = np.sqrt(np.sum(xs ** 2, axis=1) / np.where(ysq == 0, 1.0, ysq))
        alpha[ysq == 0] = 0.0
        scaled = ys * alpha[:, None]
        bound = xs + xs * c
        clipped[m] = np.minimum(scaled, bound)
        n_clipped += int(np.sum(scaled > bound))
        scores[m] = np.sum(unit(xs, 1) * unit(clipped[m], 1), axis=1)
    return clipped, scores, n_clipped


def estoi_runs(xe, ye):
    runs = xe.shape[1] - RUN + 1
    scores = np.zeros(runs)
    for m in range(runs):
        xs = unit(unit(xe[:, m:m + RUN], 1), 0)
        ys = unit(unit(ye[:, m:m + RUN], 1), 0)
        scores[m] = np.sum(xs * ys) / RUN
    return scores


def read_signal(path):
    return np.fromfile(path, dtype="<f4").astype(np.float64)


def write(folder, name, array):
    np.asarray(array, dtype="<f8").tofile(os.path.join(folder, name + ".f64"))


def main():
    if sys.argv[1] == "resample":
        x = read_signal(sys.argv[2])
        up, down, folder = int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
        h, y = resample(x, up, down)
        write(folder, "filter", h)
        write(folder, "resampled", y)
        from scipy.signal import resample_poly  # only here: scipy is slow to load

        other = resample_poly(x, up, down)
        worst = np.max(np.abs(other - y)) / np.max(np.abs(y))
        if len(other) != len(y) or worst > 1e-12:
            print(f"scipy's resample_poly differs: lengths {len(other)} {len(y)}, worst {worst}")
            return 3
        return 0
    x, y = read_signal(sys.argv[2]), read_signal(sys.argv[3])
    rate, folder = int(sys.argv[4]), sys.argv[5]
    if rate != RATE:
        x = resample(x, RATE, rate)[1]
        y = resample(y, RATE, rate)[1]
    xs, ys, kept = remove_silent_frames(x, y)
    a, bins = third_octave_bands()
    xe, ye = envelopes(xs, a), envelopes(ys, a)
    clipped, stoi, n_clipped = stoi_runs(xe, ye)
    estoi = estoi_runs(xe, ye)
    for name, array in [("removed_ref", xs), ("removed_test", ys), ("kept", [kept]), ("bands", bins),
                        ("env_ref", xe), ("env_test", ye), ("clipped", clipped), ("stoi_runs", stoi),
                        ("estoi_runs", estoi), ("scores", [np.mean(stoi), np.mean(estoi), n_clipped])]:
        write(folder, name, array)
    return 0


if __name__ == "__main__":
    sys.exit(main())
