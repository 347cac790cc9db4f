#include "engine/fft_reorder.h"

namespace {

// Base-4 digit reversal of i over `bits` bits (two bits per digit): reverse all bits, then swap
// the two bits of each digit back into their order.
inline unsigned ReverseDigits(unsigned i, int bits)
{
    unsigned r = i;
    r = ((r >> 1) & 0x55555555u) | ((r & 0x55555555u) << 1);
    r = ((r >> 2) & 0x33333333u) | ((r & 0x33333333u) << 2);
    r = ((r >> 4) & 0x0F0F0F0Fu) | ((r & 0x0F0F0F0Fu) << 4);
    r = ((r >> 8) & 0x00FF00FFu) | ((r & 0x00FF00FFu) << 8);
    r = (r >> 16) | (r << 16);
    r >>= 32 - bits;
    return ((r >> 1) & 0x55555555u) | ((r & 0x55555555u) << 1);
}

inline void Swap(FFTComplex& a, FFTComplex& b)
{
    const FFTComplex tmp = a;
    a = b;
    b = tmp;
}

// Reorders the N = 4^passes entries by base-4 digit reversal, swapping each pair once.
void DigitReverseSimple(FFTComplex* data, int N, int passes)
{
    const int bits = 2 * passes;
    for (int i = 1; i < N - 1; ++i) {
        const int k = static_cast<int>(ReverseDigits(static_cast<unsigned>(i), bits));
        if (i < k)
            Swap(data[i], data[k]);
    }
}

// The same permutation in tiles, for passes >= 4. An index is split into two top digits a, the
// middle digits m and two bottom digits b; its image is (rev b, rev m, rev a). All 256 entries that
// share m go to the 256 entries that share rev m, 16 rows of 16 adjacent entries each, so the
// swaps stay within two small tiles instead of jumping across the whole buffer.
void DigitReverseTiled(FFTComplex* data, int passes)
{
    static constexpr int kRev2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    const int middleBits = 2 * (passes - 4);
    const int rowStride = 1 << (2 * (passes - 2)); // weight of the top two digits
    const int middleCount = 1 << middleBits;
    for (int m = 0; m < middleCount; ++m) {
        const int rm = middleBits ? static_cast<int>(ReverseDigits(static_cast<unsigned>(m), middleBits)) : 0;
        if (rm < m)
            continue; // swapped together with tile rm
        FFTComplex* tile = data + 16 * m;
        FFTComplex* image = data + 16 * rm;
        for (int a = 0; a < 16; ++a) {
            FFTComplex* row = tile + a * rowStride;
            const int ra = kRev2[a];
            for (int b = 0; b < 16; ++b) {
                const int i = a * rowStride + 16 * m + b;
                const int k = kRev2[b] * rowStride + 16 * rm + ra;
                if (rm != m || i < k)
                    Swap(row[b], image[kRev2[b] * rowStride + ra]);
            }
        }
    }
}

} // namespace

void DigitReverse(FFTComplex* data, int N, int passes)
{
    if (passes >= 4)
        DigitReverseTiled(data, passes);
    else
        DigitReverseSimple(data, N, passes);
}
