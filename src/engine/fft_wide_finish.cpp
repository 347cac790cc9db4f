// The last two passes (spans 16 and 4) of the wide transform for N >= 256, fused with the digit
// reversal, eight groups of 16 entries at a time with one group per lane.
//
// Compiled with -mavx2 -mfma and run only where the processor has both, like fft_wide.cpp; it
// includes no header with inline code other than the intrinsics. Exactness as there: sums in single
// precision, each product with its sum in double precision (exact products, one rounding), rounded
// once to single precision.
//
// An index splits into its top two digits a, its middle digits m and its bottom two digits b; its
// image is (rev b, rev m, rev a), where rev reverses base-4 digits. The 256 entries that share m
// form tile m: 16 rows a (rowStride = N/16 entries apart), each row one group of span 16 held as
// two blocks of eight split entries. Entry b of row a of tile m goes to row rev b, column rev a of
// tile rev m. With the eight rows whose rev a are 8h .. 8h+7 in the eight lanes, every result of
// the two passes lands in eight adjacent entries of one row of the image tile.
#include "engine/fft_wide.h"

#if defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

namespace fft_wide {
namespace {

// Swaps the two base-4 digits of a 0 .. 15.
constexpr int kRev2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

// The four values at p in both halves of a register. Written out, like the conversions below: a
// broadcast load runs in the load unit, while the compiler would otherwise fold it with the blend
// that follows into an insertion, which competes with the conversions for one unit.
inline __m256 BroadcastHalf(const float* p)
{
    __m256 r;
    asm("vbroadcastf128 %1, %0" : "=x"(r) : "m"(*reinterpret_cast<const __m128*>(p)));
    return r;
}

// The four values at offset `at` of the eight rows, transposed: r[c] lane l = rows[l][at + c].
// The halves are put together by broadcast loads and blends, so no instruction crosses the two
// halves of a register.
inline void LoadTransposedHalf(const float* const* rows, int at, __m256* r)
{
    __m256 v[4], t[4];
    #pragma GCC unroll 16
    for (int l = 0; l < 4; ++l)
        v[l] = _mm256_blend_ps(BroadcastHalf(rows[l] + at), BroadcastHalf(rows[l + 4] + at), 0xF0);
    // Lanes (l, l+4) of v hold rows l and l+4; a transpose of 4 x 4 in each half.
    t[0] = _mm256_unpacklo_ps(v[0], v[1]), t[1] = _mm256_unpackhi_ps(v[0], v[1]);
    t[2] = _mm256_unpacklo_ps(v[2], v[3]), t[3] = _mm256_unpackhi_ps(v[2], v[3]);
    r[0] = _mm256_shuffle_ps(t[0], t[2], _MM_SHUFFLE(1, 0, 1, 0));
    r[1] = _mm256_shuffle_ps(t[0], t[2], _MM_SHUFFLE(3, 2, 3, 2));
    r[2] = _mm256_shuffle_ps(t[1], t[3], _MM_SHUFFLE(1, 0, 1, 0));
    r[3] = _mm256_shuffle_ps(t[1], t[3], _MM_SHUFFLE(3, 2, 3, 2));
}

// Four single-precision values at p as doubles. Converting straight from memory runs about twice
// as fast on this processor as converting from a register, and the upper half of a register then
// needs no extraction, which competes with the conversions for one unit. The instruction is
// written out: left to itself the compiler turns a store and a load back into register moves.
inline __m256d ToDoubleFromMemory(const float* p)
{
    __m256d r;
    asm("vcvtps2pd %1, %0" : "=x"(r) : "m"(*reinterpret_cast<const __m128*>(p)));
    return r;
}

// The constants of the span-16 pass: table twiddles of offsets 1 and 3 and the eighth turn.
struct Span16Constants {
    __m256d c[2][3], s[2][3]; // [offset 1 or 3][k - 1]
    __m256d c45, negC45;
};

Span16Constants MakeConstants()
{
    Span16Constants k;
    #pragma GCC unroll 16
    for (int o = 0; o < 2; ++o) {
        #pragma GCC unroll 16
        for (int t = 1; t <= 3; ++t) {
            const int m = t * (2 * o + 1) * (kMaxFFTSize / 16);
            k.c[o][t - 1] = _mm256_set1_pd(CosTable[m]);
            k.s[o][t - 1] = _mm256_set1_pd(NegSinTable[m]);
        }
    }
    k.c45 = _mm256_set1_pd(Cos45);
    k.negC45 = _mm256_set1_pd(NegCos45);
    return k;
}

// The span-16 pass of eight groups of 16 entries: rows[l] is lane l's group (two blocks of split
// entries). Writes entry n of every group to out[n] (real parts) and out[16 + n] (imaginary parts).
// The sums of all offsets are written first and the products are then applied in place: they read
// the sums back with conversions straight from memory, and by then the processor has the sums of
// both halves to work on beside each product's long chain.
__attribute__((always_inline)) inline void Span16Stage(const float* const* rows, __m256* out, const Span16Constants& K)
{
    // Offsets j = 2*half and 2*half + 1 work on the entries j, j+4 (block 0) and j+8, j+12 (block
    // 1), which are lanes 4*half .. 4*half+3 of the blocks (kLaneOffset).
    #pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
        // re[b][c], im[b][c]: entry kLaneOffset[4*half + c] + 8b of every group.
        __m256 re[2][4], im[2][4];
        #pragma GCC unroll 2
        for (int block = 0; block < 2; ++block) {
            LoadTransposedHalf(rows, 16 * block + 4 * half, re[block]);
            LoadTransposedHalf(rows, 16 * block + 8 + 4 * half, im[block]);
        }
        #pragma GCC unroll 2
        for (int o = 0; o < 2; ++o) {
            const int j = 2 * half + o;
            // Entries j, j+4 are columns o and o+2 of the half; j+8, j+12 the same in block 1.
            const __m256 Ar = _mm256_add_ps(re[0][o], re[1][o]), Ai = _mm256_add_ps(im[0][o], im[1][o]);
            const __m256 Br = _mm256_sub_ps(re[0][o], re[1][o]), Bi = _mm256_sub_ps(im[0][o], im[1][o]);
            const __m256 Cr = _mm256_add_ps(re[0][o + 2], re[1][o + 2]), Ci = _mm256_add_ps(im[0][o + 2], im[1][o + 2]);
            const __m256 Dr = _mm256_sub_ps(re[0][o + 2], re[1][o + 2]), Di = _mm256_sub_ps(im[0][o + 2], im[1][o + 2]);
            out[j] = _mm256_add_ps(Ar, Cr), out[16 + j] = _mm256_add_ps(Ai, Ci);
            out[j + 4] = _mm256_add_ps(Br, Di), out[16 + j + 4] = _mm256_sub_ps(Bi, Dr);
            if (j == 2) {
                // The eighth-turn offset: y2 times -i is (A.im - C.im, C.re - A.re), no product.
                out[j + 8] = _mm256_sub_ps(Ai, Ci), out[16 + j + 8] = _mm256_sub_ps(Cr, Ar);
            } else {
                out[j + 8] = _mm256_sub_ps(Ar, Cr), out[16 + j + 8] = _mm256_sub_ps(Ai, Ci);
            }
            out[j + 12] = _mm256_sub_ps(Br, Di), out[16 + j + 12] = _mm256_add_ps(Bi, Dr);
        }
    }
    // The products in place: outputs 1, 2, 3 of offsets 1 and 3 times their table twiddles.
    float* o = reinterpret_cast<float*>(out);
    auto re = [o](int n) { return o + 8 * n; };
    auto im = [o](int n) { return o + 8 * (16 + n); };
    #pragma GCC unroll 2
    for (int t = 0; t < 2; ++t) {
        const int j = 2 * t + 1;
        #pragma GCC unroll 3
        for (int k = 1; k <= 3; ++k) {
            const __m256d c = K.c[t][k - 1], s = K.s[t][k - 1];
            #pragma GCC unroll 2
            for (int part = 0; part < 2; ++part) {
                float* pr = re(j + 4 * k) + 4 * part;
                float* pi = im(j + 4 * k) + 4 * part;
                const __m256d r = ToDoubleFromMemory(pr), i = ToDoubleFromMemory(pi);
                _mm_store_ps(pr, _mm256_cvtpd_ps(_mm256_fmsub_pd(r, c, _mm256_mul_pd(i, s))));
                _mm_store_ps(pi, _mm256_cvtpd_ps(_mm256_fmadd_pd(i, c, _mm256_mul_pd(r, s))));
            }
        }
    }
    // Offset 2: y1 becomes ((re + im) c, (im - re) c), y3 ((im - re) c, (re + im) (-c)), sums in
    // double, each rounded once.
    #pragma GCC unroll 2
    for (int part = 0; part < 2; ++part) {
        float* r1 = re(6) + 4 * part;
        float* i1 = im(6) + 4 * part;
        float* r3 = re(14) + 4 * part;
        float* i3 = im(14) + 4 * part;
        const __m256d a = ToDoubleFromMemory(r1), b = ToDoubleFromMemory(i1);
        const __m256d e = ToDoubleFromMemory(r3), f = ToDoubleFromMemory(i3);
        _mm_store_ps(r1, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_add_pd(a, b), K.c45)));
        _mm_store_ps(i1, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(b, a), K.c45)));
        _mm_store_ps(r3, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(f, e), K.c45)));
        _mm_store_ps(i3, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_add_pd(e, f), K.negC45)));
    }
}

// The span-4 pass of eight groups whose span-16 pass is in `in` (as Span16Stage leaves it). Group
// s of a lane is entries 4s .. 4s+3; its results k, for the eight lanes, go to the eight adjacent
// entries at out + (4k + s) * outStride floats, interleaved.
inline void Span4Stage(const __m256* in, float* out, int outStride)
{
    #pragma GCC unroll 16
    for (int s = 0; s < 4; ++s) {
        const __m256* r = in + 4 * s;
        const __m256* i = in + 16 + 4 * s;
        const __m256 Ar = _mm256_add_ps(r[0], r[2]), Ai = _mm256_add_ps(i[0], i[2]);
        const __m256 Br = _mm256_sub_ps(r[0], r[2]), Bi = _mm256_sub_ps(i[0], i[2]);
        const __m256 Cr = _mm256_add_ps(r[1], r[3]), Ci = _mm256_add_ps(i[1], i[3]);
        const __m256 Dr = _mm256_sub_ps(r[1], r[3]), Di = _mm256_sub_ps(i[1], i[3]);
        const __m256 yr[4] = {_mm256_add_ps(Ar, Cr), _mm256_add_ps(Br, Di), _mm256_sub_ps(Ar, Cr), _mm256_sub_ps(Br, Di)};
        const __m256 yi[4] = {_mm256_add_ps(Ai, Ci), _mm256_sub_ps(Bi, Dr), _mm256_sub_ps(Ai, Ci), _mm256_add_ps(Bi, Dr)};
        #pragma GCC unroll 16
        for (int k = 0; k < 4; ++k) {
            // Lanes (0, 1, 4, 5 | 2, 3, 6, 7) interleaved are entries 0 .. 3, then 4 .. 7.
            float* p = out + (4 * k + s) * outStride;
            _mm256_store_ps(p, _mm256_unpacklo_ps(yr[k], yi[k]));
            _mm256_store_ps(p + 8, _mm256_unpackhi_ps(yr[k], yi[k]));
        }
    }
}

// The span-16 pass of all 16 rows of the tile at src (rows srcStride floats apart) into
// stage[0 .. 63]: the eight rows whose rev a are 8h .. 8h+7 to stage + 32h.
inline void TileSpan16(const float* src, int srcStride, __m256* stage, const Span16Constants& K)
{
    #pragma GCC unroll 16
    for (int h = 0; h < 2; ++h) {
        const float* rows[8];
        #pragma GCC unroll 16
        for (int l = 0; l < 8; ++l)
            rows[l] = src + kRev2[8 * h + kLaneOffset[l]] * srcStride;
        Span16Stage(rows, stage + 32 * h, K);
    }
}

// The span-4 pass of a tile staged by TileSpan16, into the image tile at image (rows imageStride
// floats apart).
inline void TileSpan4(const __m256* stage, float* image, int imageStride)
{
    #pragma GCC unroll 16
    for (int h = 0; h < 2; ++h)
        Span4Stage(stage + 32 * h, image + 16 * h, imageStride);
}

inline unsigned ReverseDigits(unsigned i, int digits)
{
    unsigned r = 0;
    #pragma GCC unroll 16
    for (int d = 0; d < digits; ++d, i >>= 2)
        r = (r << 2) | (i & 3u);
    return r;
}

} // namespace

void FinishWide(float* x, int passes)
{
    const Span16Constants K = MakeConstants();
    // The span-16 results of a tile and of its image tile. Every input of the two tiles is read
    // before any result is written, so a tile needs no copy of its own.
    alignas(32) __m256 stage[2][64];
    const int middleDigits = passes - 4;
    const int stride = 2 << (2 * (passes - 2)); // floats between rows: 2 * N/16
    const int middleCount = 1 << (2 * middleDigits);
    for (int m = 0; m < middleCount; ++m) {
        const int rm = static_cast<int>(ReverseDigits(static_cast<unsigned>(m), middleDigits));
        if (rm < m)
            continue; // done together with tile rm
        float* tile = x + 32 * m;
        float* image = x + 32 * rm;
        TileSpan16(tile, stride, stage[0], K);
        if (rm != m)
            TileSpan16(image, stride, stage[1], K);
        TileSpan4(stage[0], image, stride);
        if (rm != m)
            TileSpan4(stage[1], tile, stride);
    }
}

} // namespace fft_wide

#else

namespace fft_wide {
void FinishWide(float*, int) {}
} // namespace fft_wide

#endif
