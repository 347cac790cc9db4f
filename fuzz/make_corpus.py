#!/usr/bin/env python3
"""Writes the seed corpus of the sound-file fuzzer: well-formed files of every format the reader
decodes, and malformed families of every kind a hostile file can take. Files named found_* are
inputs the fuzzer failed on once; they are kept as they are.

    python3 fuzz/make_corpus.py [folder]      (default: fuzz/corpus beside this script)

Encoded seeds (mu-law, A-law, ADPCM, GSM 6.10, MP3) are written by sox, which must be installed.

The harness takes its operation choices from the last bytes of a file (nOps, then per operation
its kind and arguments), so some seeds carry a short tail after the RIFF chunk that selects a
particular sequence: the analysis at the end of the data, a window length the format cannot hold,
decoding across the data's edges.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

GUID_TAIL = bytes([0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])


def chunk(cid, payload, size=None, pad=True):
    n = len(payload) if size is None else size
    body = cid.encode("latin-1") + struct.pack("<I", n & 0xFFFFFFFF) + payload
    if pad and len(payload) % 2:
        body += b"\0"
    return body


def riff(body, form=b"WAVE", size=None, magic=b"RIFF"):
    n = len(body) + 4 if size is None else size
    return magic + struct.pack("<I", n & 0xFFFFFFFF) + form + body


def fmt(tag, channels, rate, align, bits, cb=None):
    p = struct.pack("<HHIIHH", tag, channels, rate & 0xFFFFFFFF, (rate * align) & 0xFFFFFFFF, align, bits)
    if cb is not None:
        p += struct.pack("<H", cb)
    return p


def ext_fmt(channels, rate, align, bits, subtag, tail=GUID_TAIL):
    return fmt(0xFFFE, channels, rate, align, bits, 22) + struct.pack("<HI", bits, 3) + struct.pack("<H", subtag) + tail


def samples(kind, channels, frames):
    out = bytearray()
    for i in range(frames):
        for c in range(channels):
            x = math.sin(2 * math.pi * (i * (c + 1)) / 37.0) * 0.8
            if kind == "u8":
                out += struct.pack("<B", int(128 + x * 127))
            elif kind == "i16":
                out += struct.pack("<h", int(x * 32767))
            elif kind == "i24":
                out += struct.pack("<i", int(x * 8388607))[:3]
            elif kind == "i32":
                out += struct.pack("<i", int(x * 2147483647))
            elif kind == "f32":
                out += struct.pack("<f", x)
            elif kind == "f64":
                out += struct.pack("<d", x)
    return bytes(out)


KINDS = {"u8": (1, 8), "i16": (1, 16), "i24": (1, 24), "i32": (1, 32), "f32": (3, 32), "f64": (3, 64)}


def wave(kind, channels, frames=300, extensible=False, after=b"", before=b""):
    tag, bits = KINDS[kind]
    align = channels * bits // 8
    f = ext_fmt(channels, 8000, align, bits, tag) if extensible else fmt(tag, channels, 8000, align, bits)
    return riff(before + chunk("fmt ", f) + chunk("data", samples(kind, channels, frames)) + after)


def tail(*choices):
    """A tail that the harness reads as these choices, first consumed first."""
    return bytes(reversed(choices))


files = {}


def add(name, data):
    assert name not in files, name
    files[name] = data


# Operation tails: (nOps-1 | 0x80 to silence the object, kind, args...). Kinds: 0-2 analysis (length index, position kind),
# 3 window length, 4 position, 5 decode, 6 reopen, 7 close.
# Length choices: 0xFF 65536, 0xFE 16384, else an index into a small table (3 256, 5 1024, 7 4096).
TAILS = {
    "end": tail(3, 0, 0xFF, 1, 5, 3, 6, 1, 0, 4, 0, 0),   # 65536 at the end, decode, 256 at the start
    "edges": tail(3, 1, 7, 2, 0xF0, 4, 3, 4, 9, 3, 1),    # 4096 straddling the end, windows before the data
    "reopen": tail(3, 0, 5, 0, 6, 2, 0xFE, 1, 5, 3, 4),   # analysis, reopen, 16384 at the end, decode before
}

# Well-formed files of every decodable format, mono and stereo, plain and extensible.
for kind in KINDS:
    for ch in (1, 2):
        add(f"ok_{kind}_{ch}ch.wav", wave(kind, ch))
        add(f"ok_ext_{kind}_{ch}ch.wav", wave(kind, ch, extensible=True, frames=120))
for name, t in TAILS.items():
    add(f"ok_i16_2ch_{name}.wav", wave("i16", 2) + t)
    add(f"ok_u8_1ch_{name}.wav", wave("u8", 1) + t)
    add(f"ok_f64_2ch_{name}.wav", wave("f64", 2, frames=100) + t)
add("ok_i16_1ch_cbsize.wav", riff(chunk("fmt ", fmt(1, 1, 8000, 2, 16, 0)) + chunk("data", samples("i16", 1, 200))))
add("ok_i16_1ch_empty_data.wav", riff(chunk("fmt ", fmt(1, 1, 8000, 2, 16)) + chunk("data", b"")) + TAILS["end"])
add("ok_i16_3ch_padded_frames.wav", riff(chunk("fmt ", fmt(1, 3, 8000, 8, 16)) + chunk("data", bytes(range(256)) * 4)))
add("ok_f32_nan_inf.wav", riff(chunk("fmt ", fmt(3, 1, 8000, 4, 32)) +
                               chunk("data", struct.pack("<8f", float("nan"), float("inf"), -float("inf"), 1e30,
                                                         -1e30, 1.0, -1.0, 0.5) * 8)) + TAILS["end"])
add("ok_f64_huge.wav", riff(chunk("fmt ", fmt(3, 1, 8000, 8, 64)) +
                            chunk("data", struct.pack("<4d", 1e300, -1e300, float("nan"), 5e-324) * 16)))

# Truncated at every byte of the header of a plain 16-bit file, and inside the data.
base = wave("i16", 1, frames=20)
for n in range(0, 48):
    add(f"trunc_{n:02d}.wav", base[:n])
add("trunc_in_data.wav", base[:60])
add("trunc_ext_in_guid.wav", wave("i16", 2, frames=10, extensible=True)[:50])

# Chunk sizes near 2^32 whose sums wrap in 32 bits.
data16 = chunk("data", samples("i16", 1, 50))
fmt16 = chunk("fmt ", fmt(1, 1, 8000, 2, 16))
for size in (0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFF8, 0xFFFFFFF4, 0x80000000, 0x7FFFFFFF):
    add(f"wrap_riff_{size:08x}.wav", riff(fmt16 + data16, size=size))
    add(f"wrap_junk_{size:08x}.wav", riff(chunk("junk", b"\x11" * 8, size=size) + fmt16 + data16))
    add(f"wrap_fmt_{size:08x}.wav", riff(chunk("fmt ", fmt(1, 1, 8000, 2, 16), size=size) + data16))
    add(f"wrap_data_{size:08x}.wav", riff(fmt16 + chunk("data", samples("i16", 1, 50), size=size)) + TAILS["end"])

# Odd sizes with and without the pad byte.
for pad in (True, False):
    p = "pad" if pad else "nopad"
    add(f"odd_junk_{p}.wav", riff(chunk("junk", b"\x7f\x7f\x7f", pad=pad) + fmt16 + data16))
    add(f"odd_fmt17_{p}.wav", riff(chunk("fmt ", fmt(1, 1, 8000, 2, 16) + b"\x00", pad=pad) + data16))
    add(f"odd_data_{p}.wav", riff(fmt16 + chunk("data", samples("u8", 1, 51), pad=pad)
                                  + chunk("LIST", b"\x7f" * 9, pad=pad)) + TAILS["edges"])
    add(f"odd_u8_data_{p}.wav", riff(chunk("fmt ", fmt(1, 1, 8000, 1, 8)) + chunk("data", samples("u8", 1, 51), pad=pad)
                                     + chunk("LIST", b"\x7f" * 10)) + TAILS["end"])

# "fmt " chunks of 0 to 40 bytes (prefixes of an extensible record), followed by data.
full = ext_fmt(2, 44100, 4, 16, 1)
for n in range(0, 41):
    add(f"fmt_len_{n:02d}.wav", riff(chunk("fmt ", full[:n]) + chunk("data", samples("i16", 2, 40))))

# Extensible formats whose sub-format is missing, cut short, foreign or unsupported.
sub_cases = {
    "cb0": fmt(0xFFFE, 1, 8000, 2, 16, 0),
    "short24": full[:24],
    "short39": full[:39],
    "guid_other": ext_fmt(1, 8000, 2, 16, 1, tail=b"\x00" * 14),
    "sub_adpcm": ext_fmt(1, 8000, 2, 16, 2),
    "sub_float16": ext_fmt(1, 8000, 2, 16, 3),
    "sub_ext": ext_fmt(1, 8000, 2, 16, 0xFFFE),
}
for name, f in sub_cases.items():
    add(f"ext_{name}.wav", riff(chunk("fmt ", f) + data16))
add("ext_riff_ends_in_fmt.wav", riff(chunk("fmt ", full) + data16, size=4 + 8 + 30))
add("ext_file_ends_in_guid.wav", riff(chunk("fmt ", full), size=4 + 8 + 40)[:4 + 4 + 4 + 8 + 30])

# nBlockAlign that disagrees with the channels and the bits; odd encodings.
for name, (tag, ch, align, bits) in {
    "align0": (1, 1, 0, 16), "align1_16bit": (1, 1, 1, 16), "align3_stereo16": (1, 2, 3, 16),
    "align2_stereo16": (1, 2, 2, 16), "align8_mono16": (1, 1, 8, 16), "align65535": (1, 1, 65535, 16),
    "align5_f32": (3, 1, 5, 32), "align7_24bit": (1, 2, 7, 24), "channels0": (1, 0, 2, 16),
    "bits12": (1, 1, 2, 12), "bits0": (1, 1, 2, 0), "float16": (3, 1, 2, 16), "adpcm": (2, 1, 256, 4),
    "tag0": (0, 1, 2, 16), "channels65535": (1, 65535, 65535, 8),
}.items():
    add(f"fmt_{name}.wav", riff(chunk("fmt ", fmt(tag, ch, 8000, align, bits)) + chunk("data", bytes(range(256)) * 3))
        + TAILS["edges"])
# Frames of tens of kilobytes (nBlockAlign far beyond the samples): the window cannot hold even a
# short analysis, whose values then come from the file; the largest N must not cost N frames' worth.
for align, ch, frames in ((32768, 2, 2), (4096, 2, 5), (65535, 1, 0)):
    add(f"big_frames_{align}_{ch}ch.wav", riff(chunk("fmt ", fmt(1, ch, 8000, align, 16))
                                               + chunk("data", bytes(range(256)) * (align * frames // 256 + 1)))
        + tail(2, 0, 0xFF, 0, 5, 0xFF, 3, 0, 0x05, 0))
# Rates a synthesised file cannot carry (0, or a byte rate beyond 32 bits) are refused; the highest
# one it can carry is accepted.
for rate in (0, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF):
    add(f"rate_{rate:08x}.wav", riff(chunk("fmt ", fmt(1, 1, rate, 2, 16)) + data16) + TAILS["end"])

# Thousands of empty chunks: before the format, between format and data, after the data.
empties = chunk("junk", b"") * 3000
add("many_before_fmt.wav", riff(empties + fmt16 + data16))
add("many_before_data.wav", riff(fmt16 + empties + data16))
add("many_no_data.wav", riff(fmt16 + empties))

# Data chunks that claim more than there is; chunks after the data.
add("data_past_file.wav", riff(fmt16 + chunk("data", samples("i16", 1, 50), size=1000), size=4 + 24 + 1008)
    + TAILS["end"])
add("data_past_riff.wav", riff(fmt16 + chunk("data", samples("i16", 1, 50), size=1000)) + TAILS["edges"])
add("riff_past_file.wav", riff(fmt16 + data16, size=100000))
add("after_data_list.wav", riff(fmt16 + chunk("data", samples("i16", 2, 30)) + chunk("LIST", b"\x7f" * 64))
    + TAILS["edges"])
add("after_data_list_u8.wav", riff(chunk("fmt ", fmt(1, 1, 8000, 1, 8)) + chunk("data", samples("u8", 1, 33))
                                   + chunk("LIST", b"\xff" * 64)) + TAILS["end"])
add("after_data_many.wav", riff(fmt16 + data16 + chunk("junk", b"\x55" * 2) * 2000))
add("before_fmt_bytes.wav", riff(chunk("junk", b"\x7f" * 64) + fmt16 + chunk("junk", b"\x7f" * 30) + data16)
    + TAILS["edges"])

# Files cut short or never finished: the data chunk (and the RIFF chunk) claim more than the file
# holds, with real cuts and with the placeholder sizes streaming writers leave; the whole frames
# present count. A cut inside the format chunk is refused.
streamed = bytearray(wave("i16", 2, frames=200))
for size in (0xFFFFFFFF, 0x7FFFFFFF):
    both = bytearray(streamed)
    both[4:8] = struct.pack("<I", size)
    both[40:44] = struct.pack("<I", size)
    add(f"cut_placeholders_{size:08x}.wav", bytes(both) + TAILS["end"])
    add(f"cut_placeholders_{size:08x}_mid_frame.wav", bytes(both[:44 + 4 * 150 + 3]) + TAILS["edges"])
    data_only = bytearray(streamed)
    data_only[40:44] = struct.pack("<I", size)
    add(f"cut_placeholder_data_{size:08x}.wav", bytes(data_only) + TAILS["reopen"])
    add(f"cut_in_fmt_{size:08x}.wav", bytes(both[:30]))
add("cut_mid_data.wav", streamed[:44 + 4 * 120] + TAILS["edges"])
add("cut_mid_frame_u8.wav", wave("u8", 2, frames=90)[:44 + 2 * 60 + 1] + TAILS["end"])
add("cut_after_data_header.wav", streamed[:44] + TAILS["end"])
add("cut_pair.wav", streamed[:44 + 4 * 80 + 1] + wave("i24", 1, frames=50)[:44 + 3 * 20 + 2] + TAILS["reopen"])

# The "sparse giant": a RIFF chunk that declares 4 GiB, filled with empty chunks (zero bytes, as
# the holes of a sparse file read). The search gives up after 4096 headers, so the data chunk
# behind 4096 of them is not found; behind 4095 it is (with a placeholder size).
for empties, name in ((4096, "beyond"), (4095, "within")):
    body = chunk("fmt ", fmt(1, 1, 8000, 2, 16)) + bytes(8 * empties) + b"data" + struct.pack("<I", 0xFFFFFFFF)
    add(f"giant_empty_chunks_{name}_cap.wav", riff(body, size=0xFFFFFFFF) + samples("i16", 1, 64) + TAILS["end"])

# Two format or two data chunks; data before the format; other forms and magics.
add("two_fmt.wav", riff(fmt16 + chunk("fmt ", fmt(1, 2, 8000, 4, 16)) + data16))
add("two_data.wav", riff(fmt16 + data16 + chunk("data", b"\x7f" * 40)) + TAILS["end"])
add("data_before_fmt.wav", riff(data16 + fmt16))
add("form_avi.wav", riff(fmt16 + data16, form=b"AVI "))
add("magic_rifx.wav", riff(fmt16 + data16, magic=b"RIFX"))
add("second_riff.wav", riff(b"", form=b"AVI ") + riff(fmt16 + data16))
add("riff_size_0.wav", riff(fmt16 + data16, size=0))
add("riff_size_3.wav", riff(fmt16 + data16, size=3))
add("not_riff.wav", b"This is not a sound file at all.\n" * 4)
add("list_wraps_fmt.wav", riff(chunk("LIST", b"INFO" + fmt16) + data16))

# Silenced objects (bit 7 of the first choice): refused and accepted files, nothing may be shown.
add("silent_refused.wav", riff(fmt16) + tail(0x80))
add("silent_ok_reopen.wav", wave("i16", 1, frames=40) + riff(chunk("fmt ", b"")) + tail(0x83, 0, 3, 1, 6, 7, 5, 3, 9))

# Two files in one: the second replaces the first in the same object (other frame sizes).
for a, b in (("i16", "i24"), ("u8", "f64"), ("f32", "i16")):
    add(f"pair_{a}_{b}.wav", wave(a, 1, frames=100) + wave(b, 2, frames=90) + TAILS["reopen"])
add("pair_ok_refused.wav", wave("i16", 2, frames=60) + riff(fmt16) + TAILS["reopen"])

# Encoded files as sox writes them (mu-law, A-law, IMA ADPCM, MS ADPCM, GSM 6.10; MP3 from sox in a
# WAVE file of our own), intact and with damaged blocks: the decoding paths of the reader.
def sox_encode(src, args, suffix=".wav"):
    with tempfile.TemporaryDirectory() as d:
        a, b = os.path.join(d, "a.wav"), os.path.join(d, "b" + suffix)
        with open(a, "wb") as f:
            f.write(src)
        subprocess.run(["sox", a] + args + [b], check=True, stderr=subprocess.DEVNULL)
        with open(b, "rb") as f:
            return f.read()


def data_of(wav):
    at = 12
    while at + 8 <= len(wav):
        n = struct.unpack_from("<I", wav, at + 4)[0]
        if wav[at:at + 4] == b"data":
            return at + 8, n
        at += 8 + n + (n & 1)
    raise ValueError("no data chunk")


def mp3_in_wave(stream, channels, frames):
    f = fmt(0x55, channels, 8000, 1, 0, 12) + struct.pack("<HIHHH", 1, 2, 0x68, 1, 1393)
    return riff(chunk("fmt ", f) + chunk("fact", struct.pack("<I", frames)) + chunk("data", stream))


src = {ch: wave("i16", ch, frames=1200) for ch in (1, 2)}
encoded = {}
for name, enc in (("mulaw", "u-law"), ("alaw", "a-law"), ("ima", "ima-adpcm"), ("ms", "ms-adpcm")):
    for ch in (1, 2):
        encoded[f"{name}_{ch}ch"] = sox_encode(src[ch], ["-e", enc])
encoded["gsm_1ch"] = sox_encode(src[1], ["-e", "gsm-full-rate"])
encoded["mp3_1ch"] = mp3_in_wave(sox_encode(src[1], ["-C", "64"], ".mp3"), 1, 1200)
for name, data in encoded.items():
    add(f"enc_{name}.wav", data + TAILS["edges"])
    add(f"enc_{name}_end.wav", data + TAILS["end"])
for name, tag in (("mulaw", 7), ("alaw", 6)):
    at, n = data_of(encoded[f"{name}_2ch"])
    add(f"enc_ext_{name}_2ch.wav", riff(chunk("fmt ", ext_fmt(2, 8000, 2, 8, tag)) +
                                        chunk("data", encoded[f"{name}_2ch"][at:at + n])) + TAILS["edges"])


def damaged(data, offsets):
    d = bytearray(data)
    at, _ = data_of(data)
    for off, value in offsets:
        d[at + off] = value
    return bytes(d)


def cut(data, keep):
    """The data chunk cut to keep bytes, with the sizes saying so."""
    at, _ = data_of(data)
    d = bytearray(data[:at + keep])
    struct.pack_into("<I", d, at - 4, keep)
    struct.pack_into("<I", d, 4, len(d) - 8)
    return bytes(d)


add("enc_ima_bad_step.wav", damaged(encoded["ima_2ch"], [(512 + 2, 200), (1024 + 6, 89)]) + TAILS["edges"])
add("enc_ms_bad_predictor.wav", damaged(encoded["ms_2ch"], [(512, 7), (1024 + 1, 255)]) + TAILS["edges"])
add("enc_ima_cut.wav", cut(encoded["ima_1ch"], 256 + 100) + TAILS["end"])
add("enc_ms_cut.wav", cut(encoded["ms_2ch"], 512 + 3) + TAILS["end"])
add("enc_gsm_cut.wav", cut(encoded["gsm_1ch"], 65 * 3 + 20) + TAILS["end"])
add("enc_mp3_garbage.wav", damaged(encoded["mp3_1ch"], [(i, (i * 151) & 0xFF) for i in range(100, 300)]) + TAILS["end"])
add("enc_gsm_stereo.wav", riff(chunk("fmt ", fmt(0x31, 2, 8000, 65, 0, 2) + struct.pack("<H", 320))
                              + chunk("data", bytes(range(65)) * 4)))
add("enc_ima_block_tiny.wav", riff(chunk("fmt ", fmt(0x11, 1, 8000, 4, 4, 2) + struct.pack("<H", 1))
                                  + chunk("data", bytes(64))))

# Inputs the fuzzer once failed on are kept beside the generated files as found_*; everything
# else in the folder is generated here.
os.makedirs(OUT, exist_ok=True)
for name in os.listdir(OUT):
    if not name.startswith("found_") and name not in files:
        os.remove(os.path.join(OUT, name))
for name, data in sorted(files.items()):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(f"{len(files)} files, {sum(len(d) for d in files.values())} bytes in {OUT}")
