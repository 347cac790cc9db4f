"""Trevask's analysis, synthesis and measures on numpy arrays.

The same code as the program and trevask-cli, so the same bits: read() and write() are the
program's reader and writer, spectrum() its window analysis, synth() its window synthesis,
stft_synth() its whole-sound short-time synthesis, stoi() and estoi() its intelligibility
measures. Bad input raises ValueError (OSError for files) with the program's English text.
"""

from ._core import estoi, read, spectrum, stft_synth, stoi, synth, write

__all__ = ["read", "spectrum", "synth", "stft_synth", "stoi", "estoi", "write"]
