# Type stubs of the trevask package (the compiled module trevask._core).
from typing import Literal, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

_Sound = Union[npt.NDArray[np.float32], npt.NDArray[np.float64]]

__all__ = ["read", "spectrum", "synth", "stft_synth", "stoi", "estoi", "write"]

def read(path: str, dtype: npt.DTypeLike = ...) -> Tuple[_Sound, int]:
    """Samples (frames, channels) on the signed 16-bit scale and the rate in hertz."""

def spectrum(
    x: _Sound, n: int, pos: int = 0, absolute_phase: bool = False
) -> Tuple[npt.NDArray[np.float32], npt.NDArray[np.float32]]:
    """Amplitude and unwrapped phase (n/2 bins each) of the n-point window at frame pos."""

def synth(
    x1: _Sound,
    pos1: int,
    x2: _Sound,
    pos2: int,
    n: int,
    ampl: Union[int, Literal["1", "2", "flat"]] = 1,
    phase: Union[int, Literal["1", "2", "zero"]] = 2,
    k: Union[float, str] = 0.0,
    invert: bool = False,
) -> npt.NDArray[np.int16]:
    """n samples with the amplitude of one window and the phase of the other."""

def stft_synth(
    x1: _Sound,
    x2: Optional[_Sound] = None,
    *,
    fs: int,
    window: str = "hann",
    nperseg: Union[int, str] = "32ms",
    hop: Union[int, str] = "1/4",
    padding: Literal[1, 2, 4] = 1,
    mode: Literal[
        "swap",
        "magnitude-zero-phase",
        "magnitude-random-phase",
        "phase-unit-magnitude",
        "phase-average-magnitude",
        "identity",
    ] = "swap",
    seed: int = 0,
    snr: Optional[float] = None,
    scale: Literal["peak", "rms", "none"] = "peak",
    threads: int = 0,
) -> Tuple[npt.NDArray[np.int16], int]:
    """The whole-sound short-time synthesis: (samples, how many were clipped)."""

def stoi(ref: _Sound, test: _Sound, fs: float) -> float:
    """STOI of test against the clean reference."""

def estoi(ref: _Sound, test: _Sound, fs: float) -> float:
    """ESTOI of test against the clean reference."""

def write(path: str, samples: npt.NDArray[np.int16], fs: int) -> None:
    """A mono 16-bit WAV file of the samples at fs hertz."""
