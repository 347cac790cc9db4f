"""The Python module's costs, with the system's python3 (numpy):

1. the call overhead of trevask.spectrum at N = 4096: a timeit loop of the Python call beside
   bench_values's BM_SpectrumWork/4096 (the same C++ work without Python); the difference is what
   calling from Python costs (target: under 20 µs);
2. trevask.estoi beside the same algorithm written with numpy (tests/core/intelligibility_oracle.py)
   on two 3-second signals at 16 kHz (target: at least 10 times as fast).

    cmake --build --preset release --target trevask_python bench_values
    PYTHONPATH=build/release/src/python /usr/bin/python3 bench/python_module.py build/release/bench/bench_values
"""
import json
import os
import subprocess
import sys
import time
import timeit

import numpy as np

import trevask

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "core"))
import intelligibility_oracle as oracle  # noqa: E402


def median_of(repeats, number, statement, timer=time.perf_counter):
    times = timeit.repeat(statement, repeat=repeats, number=number, timer=timer)
    return float(np.median(times)) / number


def cxx_spectrum_work(bench, n, field):
    out = subprocess.run([bench, f"--benchmark_filter=BM_SpectrumWork/{n}$", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            return b[field] * {"us": 1e-6, "ns": 1e-9, "ms": 1e-3}[b["time_unit"]]
    raise RuntimeError("no median in the benchmark's output")


def numpy_estoi(ref, test, fs):
    x, y = ref.astype(np.float64), test.astype(np.float64)
    if fs != oracle.RATE:
        x, y = oracle.resample(x, oracle.RATE, fs)[1], oracle.resample(y, oracle.RATE, fs)[1]
    xs, ys, _ = oracle.remove_silent_frames(x, y)
    a, _ = oracle.third_octave_bands()
    return float(np.mean(oracle.estoi_runs(oracle.envelopes(xs, a), oracle.envelopes(ys, a))))


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_values"
    n = 4096
    rng = np.random.default_rng(1)
    x = np.round(rng.uniform(-32768, 32767, n + 100)).astype(np.float32)
    trevask.spectrum(x, n, pos=100)
    # Rounds of the Python loop and the C++ benchmark one after the other, so that a busy machine
    # slows both alike; the medians of the rounds, in wall-clock time and in the process's CPU time
    # (which a machine shared with other work disturbs less).
    for name, timer, field in [("wall", time.perf_counter, "real_time"), ("CPU", time.process_time, "cpu_time")]:
        python, cxx = [], []
        for _ in range(5):
            python.append(median_of(5, 1000, lambda: trevask.spectrum(x, n, pos=100), timer))
            cxx.append(cxx_spectrum_work(bench, n, field))
        python, cxx = float(np.median(python)), float(np.median(cxx))
        print(f"spectrum N={n} ({name} time): Python call {python * 1e6:.1f} us, C++ work {cxx * 1e6:.1f} us, "
              f"overhead {(python - cxx) * 1e6:.1f} us (target < 20 us)")
    # The whole call at the smallest N, where the work is about a microsecond: a bound of the overhead.
    small = median_of(7, 5000, lambda: trevask.spectrum(x, 64, pos=100), time.process_time)
    print(f"spectrum N=64: the whole Python call {small * 1e6:.1f} us of CPU time")

    fs = 16000
    t = np.arange(3 * fs) / fs
    ref = (np.sin(2 * np.pi * 220 * t) * (1 + np.sin(2 * np.pi * 4 * t)) * 8000).astype(np.float32)
    test = (ref + rng.standard_normal(ref.size) * 2000).astype(np.float32)
    ours = trevask.estoi(ref, test, fs)
    theirs = numpy_estoi(ref, test, fs)
    assert abs(ours - theirs) < 1e-9, (ours, theirs)
    fast = median_of(7, 5, lambda: trevask.estoi(ref, test, fs))
    slow = median_of(5, 1, lambda: numpy_estoi(ref, test, fs))
    print(f"estoi of two 3 s signals at 16 kHz: trevask {fast * 1e3:.2f} ms, numpy {slow * 1e3:.1f} ms, "
          f"{slow / fast:.1f}x (target >= 10x); values {ours:.12f} / {theirs:.12f}")


if __name__ == "__main__":
    main()
