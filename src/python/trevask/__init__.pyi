# Type stubs of the trevask package (the compiled module trevask._core).
import os
from typing import Literal, Optional, SupportsFloat, SupportsIndex, Tuple, Union

import numpy as np
import numpy.typing as npt

_Sound = Union[npt.NDArray[np.float32], npt.NDArray[np.float64]]
# str, bytes (a name that is not UTF-8) or os.PathLike, as open() takes them.
_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

__all__ = ["read", "spectrum", "synth", "stft_synth", "stoi", "estoi", "write"]

def read(path: _Path, dtype: npt.DTypeLike = ...) -> Tuple[_Sound, int]:
    """Samples (frames, channels) on the signed 16-bit scale and the rate in hertz."""

def spectrum(
    x: _Sound, n: SupportsIndex, pos: SupportsIndex = 0, absolute_phase: bool = False
) -> Tuple[npt.NDArray[np.float32], npt.NDArray[np.float32]]:
    """Amplitude and unwrapped phase (n/2 bins each) of the n-point window at frame pos."""

def synth(
    x1: _Sound,
    pos1: SupportsIndex,
    x2: _Sound,
    pos2: SupportsIndex,
    n: SupportsIndex,
    ampl: Union[SupportsIndex, Literal["1", "2", "flat"]] = 1,
    phase: Union[SupportsIndex, Literal["1", "2", "zero"]] = 2,
    k: Union[SupportsFloat, str] = 0.0,
    invert: bool = False,
) -> npt.NDArray[np.int16]:
    """n samples with the amplitude of one window and the phase of the other."""

def stft_synth(
    x1: _Sound,
    x2: Optional[_Sound] = None,
    *,
    fs: SupportsIndex,
    window: str = "hann",
    nperseg: Union[SupportsIndex, str] = "32ms",
    hop: Union[SupportsIndex, str] = "1/4",
    padding: Union[Literal[1, 2, 4], SupportsIndex] = 1,
    mode: Literal[
        "swap",
        "magnitude-zero-phase",
        "magnitude-random-phase",
        "phase-unit-magnitude",
        "phase-average-magnitude",
        "identity",
    ] = "swap",
    seed: Union[SupportsIndex, str] = 0,
    snr: Optional[SupportsFloat] = None,
    scale: Literal["peak", "rms", "none"] = "peak",
    threads: SupportsIndex = 0,
) -> Tuple[npt.NDArray[np.int16], int]:
    """The whole-sound short-time synthesis: (samples, how many were clipped)."""

def stoi(ref: _Sound, test: _Sound, fs: float) -> float:
    """STOI of test against the clean reference."""

def estoi(ref: _Sound, test: _Sound, fs: float) -> float:
    """ESTOI of test against the clean reference."""

def write(path: _Path, samples: npt.NDArray[np.int16], fs: SupportsIndex) -> None:
    """A mono 16-bit WAV file of the samples at fs hertz (FLAC for a name ending in .flac)."""
