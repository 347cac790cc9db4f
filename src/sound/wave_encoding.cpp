/*
 * Maps a file's decoding kind and format tag to the encoding the reader reports, and turns that
 * into display text. ResolveEncoding takes the encoding from the sample kind; only when the kind
 * is None does the tag decide, among the four block-compressed tags. EncodingName formats the
 * result for display.
 */
#include "sound/wave_encoding.h"

#include "sound/block_decoder.h"

ResolvedEncoding ResolveEncoding(SampleKind kind, uint16_t wFormatTag)
{
    ResolvedEncoding resolved;
    resolved.bExtensible = wFormatTag == kWaveTagExtensible;
    switch (kind) {
    case SampleKind::Unsigned8:
    case SampleKind::Int16:
    case SampleKind::Int24:
    case SampleKind::Int32: resolved.eEncoding = WaveEncoding::Pcm; break;
    case SampleKind::Float32:
    case SampleKind::Float64: resolved.eEncoding = WaveEncoding::IeeeFloat; break;
    case SampleKind::MuLaw: resolved.eEncoding = WaveEncoding::MuLaw; break;
    case SampleKind::ALaw: resolved.eEncoding = WaveEncoding::ALaw; break;
    case SampleKind::None:
        // With no sample kind the tag alone names the encoding, so the flag is cleared; an
        // extensible tag here matches none of the four and gives None.
        resolved.bExtensible = false;
        resolved.eEncoding = wFormatTag == kWaveTagImaAdpcm     ? WaveEncoding::ImaAdpcm
                             : wFormatTag == kWaveTagMsAdpcm    ? WaveEncoding::MsAdpcm
                             : wFormatTag == kWaveTagGsm610     ? WaveEncoding::Gsm610
                             : wFormatTag == kWaveTagMpegLayer3 ? WaveEncoding::Mp3
                                                                : WaveEncoding::None;
        break;
    }
    return resolved;
}

std::string EncodingName(const ResolvedEncoding& encoding)
{
    const char* name = "";
    switch (encoding.eEncoding) {
    // Returns "" before the prefix, so None never reads as "extensible ".
    case WaveEncoding::None: return {};
    case WaveEncoding::Pcm: name = "PCM"; break;
    case WaveEncoding::IeeeFloat: name = "IEEE float"; break;
    case WaveEncoding::MuLaw: name = "mu-law"; break;
    case WaveEncoding::ALaw: name = "A-law"; break;
    case WaveEncoding::ImaAdpcm: name = "IMA ADPCM"; break;
    case WaveEncoding::MsAdpcm: name = "MS ADPCM"; break;
    case WaveEncoding::Gsm610: name = "GSM 6.10"; break;
    case WaveEncoding::Mp3: name = "MP3"; break;
    }
    // For example, Pcm with bExtensible set gives "extensible PCM".
    return std::string(encoding.bExtensible ? "extensible " : "") + name;
}
