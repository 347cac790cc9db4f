#!/usr/bin/env python3
"""One synthesis job the usual way with numpy, for comparison with trevask's own.

Reads the N-sample windows at the given frames of two 16-bit mono WAV files, takes the amplitude
spectrum of one and the unwrapped phase spectrum of the other, builds the Hermitian spectrum
(without its direct component and Nyquist bin), transforms it back, scales it so that its peak is
32765 and writes a mono 16-bit WAV file: the computation of `trevask-cli synth ... --ampl 1
--phase 2`, in double precision with numpy's FFT.

    numpy_synth_job.py FILE1 FILE2 N POS1 POS2 OUT REPETITIONS

prints one line "N <n> median_us <t> min_us <t> cpu_median_us <t>": the wall-clock time of one
whole job (both files read, both windows analysed, mixed, transformed and written), median and
fastest over the repetitions, and the median processor time of this process for one job.
"""
import statistics
import sys
import time
import wave

import numpy as np


def read_window(path, pos, n):
    with wave.open(path, "rb") as w:
        w.setpos(min(pos, w.getnframes()))
        frames = w.readframes(n)
    x = np.zeros(n)
    data = np.frombuffer(frames, dtype="<i2")
    x[: data.size] = data
    return x


def job(file1, file2, n, pos1, pos2, out):
    x1 = read_window(file1, pos1, n)
    x2 = read_window(file2, pos2, n)
    s1 = np.fft.rfft(x1)[: n // 2]
    s2 = np.fft.rfft(x2)[: n // 2]
    amplitude = np.abs(s1)
    phase = np.unwrap(np.angle(s2) - np.angle(s2[0]))
    half = amplitude * np.exp(1j * phase)
    half[0] = 0
    spectrum = np.zeros(n // 2 + 1, dtype=complex)
    spectrum[: n // 2] = half
    r = np.fft.irfft(spectrum, n) * n
    peak = max(np.max(np.abs(r)), 1e-20)
    samples = np.trunc(r / peak * 32765).astype("<i2")
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        with wave.open(file1, "rb") as source:
            w.setframerate(source.getframerate())
        w.writeframes(samples.tobytes())


def main():
    file1, file2, n, pos1, pos2, out, repetitions = sys.argv[1:8]
    n, pos1, pos2, repetitions = int(n), int(pos1), int(pos2), int(repetitions)
    job(file1, file2, n, pos1, pos2, out)  # warm up
    times, cpu = [], []
    for _ in range(repetitions):
        start, start_cpu = time.perf_counter(), time.process_time()
        job(file1, file2, n, pos1, pos2, out)
        times.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
    print(f"N {n} median_us {statistics.median(times) * 1e6:.1f} min_us {min(times) * 1e6:.1f} "
          f"cpu_median_us {statistics.median(cpu) * 1e6:.1f}")


if __name__ == "__main__":
    main()
