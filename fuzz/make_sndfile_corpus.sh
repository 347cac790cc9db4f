#!/usr/bin/env bash
# Writes the seed corpus of the libsndfile fuzzer (fuzz/corpus_sndfile): tiny files of every format
# it reads, made by sox and (Opus, RF64) by libsndfile itself, then cut and damaged copies of some.
# Run from the repository root; the committed corpus was made by this script.
set -euo pipefail
out=fuzz/corpus_sndfile
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

sox -n -r 8000 -c 1 -b 16 "$work/mono.wav" synth 0.05 sine 440 vol 0.5
sox -n -r 8000 -c 2 -b 16 "$work/stereo.wav" synth 0.05 sine 440 sine 700 vol 0.5
sox -n -r 48000 -c 2 -b 16 "$work/stereo48.wav" synth 0.03 sine 440 sine 700 vol 0.5

sox "$work/mono.wav" "$out/flac_mono16.flac"
sox "$work/stereo.wav" -b 24 "$out/flac_stereo24.flac"
sox "$work/mono.wav" "$out/vorbis_mono.ogg"
sox "$work/stereo.wav" -C 32 "$out/mp3_stereo.mp3"
sox "$work/mono.wav" -C 8 "$out/mp3_mono.mp3"
sox "$work/stereo.wav" "$out/aiff_stereo16.aiff"
sox "$work/mono.wav" -b 24 "$out/aiff_mono24.aifc"
sox "$work/mono.wav" "$out/caf_mono16.caf"
sox "$work/stereo.wav" "$out/w64_stereo16.w64"
sox "$work/mono.wav" -e u-law "$out/au_ulaw.au"

cat >"$work/write.c" <<'C'
#include <sndfile.h>
#include <stdlib.h>
int main(int argc, char** argv)
{
    SF_INFO in = {0};
    SNDFILE* from = sf_open(argv[1], SFM_READ, &in);
    float* samples = malloc(sizeof(float) * in.frames * in.channels);
    sf_count_t n = sf_readf_float(from, samples, in.frames);
    sf_close(from);
    SF_INFO out = in;
    out.format = atoi(argv[3]);
    SNDFILE* to = sf_open(argv[2], SFM_WRITE, &out);
    if (!to)
        return 1;
    sf_writef_float(to, samples, n);
    return sf_close(to);
}
C
cc -O1 "$work/write.c" -o "$work/write" -lsndfile
"$work/write" "$work/stereo48.wav" "$out/opus_stereo.opus" $((0x200000 | 0x0064))
"$work/write" "$work/stereo.wav" "$out/rf64_stereo16.rf64" $((0x220000 | 0x0002))

# Cut copies (two fifths of the bytes) and damaged copies (bytes overwritten in the middle).
for f in flac_mono16.flac vorbis_mono.ogg mp3_stereo.mp3 opus_stereo.opus aiff_stereo16.aiff; do
  size=$(stat -c %s "$out/$f")
  head -c $((size * 2 / 5)) "$out/$f" >"$out/cut_$f"
  cp "$out/$f" "$out/bad_$f"
  printf '\xff\x00\x7f\x80\x55\xaa\x01\xfe' | dd of="$out/bad_$f" bs=1 seek=$((size / 2)) conv=notrunc status=none
done
