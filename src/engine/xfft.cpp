#include "engine/xfft.h"

#include <cmath>

alignas(64) FFTComplex FFTData[kMaxFFTSize];
alignas(64) float CosTable[kCosTableSize];
const float* NegSinTable = CosTable + kCosTableSize - kMaxFFTSize;
float Cos45 = 0.0f;
float NegCos45 = 0.0f;

namespace {

// Number of radix-4 passes for N = 4^P, or 0 for a length the engine does not transform.
int PassCount(int N)
{
    switch (N) {
    case 16: return 2;
    case 64: return 3;
    case 256: return 4;
    case 1024: return 5;
    case 4096: return 6;
    case 16384: return 7;
    case 65536: return 8;
    default: return 0;
    }
}

// The sums and differences shared by every butterfly, each part rounded to single precision.
struct Butterfly {
    FFTComplex y0, y1, y2, y3;
};

inline Butterfly Radix4(FFTComplex a0, FFTComplex a1, FFTComplex a2, FFTComplex a3)
{
    const float Are = a0.re + a2.re, Aim = a0.im + a2.im;
    const float Bre = a0.re - a2.re, Bim = a0.im - a2.im;
    const float Cre = a1.re + a3.re, Cim = a1.im + a3.im;
    const float Dre = a1.re - a3.re, Dim = a1.im - a3.im;
    Butterfly r;
    r.y0 = {Are + Cre, Aim + Cim};
    r.y1 = {Bre + Dim, Bim - Dre};
    r.y2 = {Are - Cre, Aim - Cim};
    r.y3 = {Bre - Dim, Bim + Dre};
    return r;
}

// y * (c + i*s) with both products and their sum in double precision, rounded once.
inline FFTComplex Twiddle(FFTComplex y, double c, double s)
{
    const double re = static_cast<double>(y.re) * c - static_cast<double>(y.im) * s;
    const double im = static_cast<double>(y.im) * c + static_cast<double>(y.re) * s;
    return {static_cast<float>(re), static_cast<float>(im)};
}

// Offset 0 of a group: the twiddles are all 1.
inline void ButterflyPlain(FFTComplex* x, int q)
{
    const Butterfly r = Radix4(x[0], x[q], x[2 * q], x[3 * q]);
    x[0] = r.y0;
    x[q] = r.y1;
    x[2 * q] = r.y2;
    x[3 * q] = r.y3;
}

// Offset q/2 of a group: the twiddles are (1-i)/sqrt2, -i and (-1-i)/sqrt2.
inline void ButterflyEighth(FFTComplex* x, int q, double c, double negC)
{
    const FFTComplex a0 = x[0], a1 = x[q], a2 = x[2 * q], a3 = x[3 * q];
    const Butterfly r = Radix4(a0, a1, a2, a3);
    const float Are = a0.re + a2.re, Aim = a0.im + a2.im;
    const float Cre = a1.re + a3.re, Cim = a1.im + a3.im;
    x[0] = r.y0;
    x[q] = {static_cast<float>((static_cast<double>(r.y1.re) + r.y1.im) * c),
            static_cast<float>((static_cast<double>(r.y1.im) - r.y1.re) * c)};
    x[2 * q] = {Aim - Cim, Cre - Are};
    x[3 * q] = {static_cast<float>((static_cast<double>(r.y3.im) - r.y3.re) * c),
                static_cast<float>((static_cast<double>(r.y3.re) + r.y3.im) * negC)};
}

// Any other offset: each output k = 1, 2, 3 multiplied by its table twiddle.
inline void ButterflyTwiddled(FFTComplex* x, int q, const double* w)
{
    const Butterfly r = Radix4(x[0], x[q], x[2 * q], x[3 * q]);
    x[0] = r.y0;
    x[q] = Twiddle(r.y1, w[0], w[1]);
    x[2 * q] = Twiddle(r.y2, w[2], w[3]);
    x[3 * q] = Twiddle(r.y3, w[4], w[5]);
}

// One pass of span L over all N/L groups.
void RunPass(FFTComplex* data, int N, int L)
{
    const int q = L / 4;
    const int t = kMaxFFTSize / L;
    for (int b = 0; b < N; b += L)
        ButterflyPlain(data + b, q);
    if (q < 4) {
        return; // L = 4: offset 0 is the only one
    }
    const double c45 = Cos45, negC45 = NegCos45;
    for (int j = 1; j < q; ++j) {
        if (j == q / 2) {
            for (int b = 0; b < N; b += L)
                ButterflyEighth(data + b + j, q, c45, negC45);
            continue;
        }
        const int m = j * t;
        const double w[6] = {CosTable[m], NegSinTable[m], CosTable[2 * m],
                             NegSinTable[2 * m], CosTable[3 * m], NegSinTable[3 * m]};
        for (int b = 0; b < N; b += L)
            ButterflyTwiddled(data + b + j, q, w);
    }
}

// Base-4 digit reversal of the N entries, carrying the reversed counter k along with i.
void DigitReverse(FFTComplex* data, int N)
{
    int k = 0;
    for (int i = 0; i < N - 1; ++i) {
        if (i < k) {
            const FFTComplex tmp = data[i];
            data[i] = data[k];
            data[k] = tmp;
        }
        int m = N / 4;
        while (k >= 3 * m) {
            k -= 3 * m;
            m /= 4;
        }
        k += m;
    }
}

} // namespace

CXFFT::CXFFT()
{
    const double twoPi = 8.0 * std::atan(1.0);
    for (int i = 0; i < kCosTableSize; ++i)
        CosTable[i] = static_cast<float>(std::cos(i * twoPi * (1.0 / 65536.0)));
    NegSinTable = CosTable + 16384;
    Cos45 = CosTable[8192];
    NegCos45 = -Cos45;
    nSize = 65536;
}

CXFFT::~CXFFT() = default;

void CXFFT::Transform()
{
    const int N = nSize;
    const int passes = PassCount(N);
    if (passes == 0) {
        // Not a supported length: clear what a transform of this length would have written.
        for (int n = 0; n < N && n < kMaxFFTSize; ++n)
            FFTData[n] = {0.0f, 0.0f};
        return;
    }
    for (int L = N; L >= 4; L /= 4)
        RunPass(FFTData, N, L);
    DigitReverse(FFTData, N);
}
