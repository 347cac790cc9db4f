/*
 * Computes STOI and ESTOI intelligibility scores of a test signal against a clean reference.
 * PrepareEnvelopes checks the rate, the lengths and the samples, and resamples both signals to
 * kRate. It then drops the frames where the reference is quiet and turns each signal into
 * third-octave band envelopes over frames, using a windowed radix-2 FFT. STOI averages, over every
 * run of kRunFrames frames and every band, the correlation of the clean envelope with a scaled,
 * clipped test envelope. ESTOI instead normalises each run's band-by-frame matrix by rows and then
 * by columns, and averages the columns' inner products. Function-local static tables hold the
 * twiddles, bit reversal, window and bands; each is built on its first use and then shared.
 */
#include "core/intelligibility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/intelligibility_steps.h"
#include "core/rational_resampler.h"

namespace intelligibility {

namespace {

// A real frame has a conjugate-symmetric spectrum, so bins 0 to kDftLength/2 inclusive hold all of
// it (257 for 512).
constexpr size_t kBinCount = kDftLength / 2 + 1;

// Twiddle factors cos and sin of 2 pi k / 512 for k < 256, and the bit-reversed order of 0 .. 511.
struct DftTables {
    std::array<double, kDftLength / 2> cosine{};
    std::array<double, kDftLength / 2> sine{};
    std::array<uint16_t, kDftLength> reversed{};
    DftTables()
    {
        for (size_t k = 0; k < kDftLength / 2; ++k) {
            const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / kDftLength;
            cosine[k] = std::cos(angle);
            sine[k] = std::sin(angle);
        }
        // bits becomes log2 of kDftLength, 9 for 512; the reversal below assumes a power of two.
        size_t bits = 0;
        while ((size_t{1} << bits) < kDftLength)
            ++bits;
        for (size_t i = 0; i < kDftLength; ++i) {
            // With 9 bits, i = 1 maps to 256 and i = 2 to 128.
            size_t r = 0;
            for (size_t b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            reversed[i] = static_cast<uint16_t>(r);
        }
    }
};

const DftTables& Tables()
{
    static const DftTables tables;
    return tables;
}

// Whether all n values are equal (so that, made zero-mean, they have no direction).
bool AllEqual(const double* v, size_t n, size_t stride = 1)
{
    for (size_t i = 1; i < n; ++i)
        if (v[i * stride] != v[0])
            return false;
    return true;
}

// The mean of v[0], v[stride], ... (n values) and the norm of their deviations from it.
struct Spread {
    double mean = 0.0;
    double norm = 0.0;
};

Spread SpreadOf(const double* v, size_t n, size_t stride)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += v[i * stride];
    Spread s;
    // n is a count of kRunFrames or kBandCount from the callers here, so the division has a
    // non-zero divisor.
    s.mean = sum / static_cast<double>(n);
    double squares = 0.0;
    for (size_t i = 0; i < n; ++i)
        squares += (v[i * stride] - s.mean) * (v[i * stride] - s.mean);
    s.norm = std::sqrt(squares);
    return s;
}

// v[0], v[stride], ... (n values) made zero-mean and then unit-norm; all zeros when they are equal.
void CentreAndNormalise(double* v, size_t n, size_t stride)
{
    // Flatness is tested exactly before dividing: a rounded mean of equal values could otherwise
    // leave a tiny non-zero norm to divide by.
    const bool flat = AllEqual(v, n, stride);
    const Spread s = SpreadOf(v, n, stride);
    for (size_t i = 0; i < n; ++i)
        v[i * stride] = flat ? 0.0 : (v[i * stride] - s.mean) / s.norm;
}

double Mean(const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x;
    return sum / static_cast<double>(v.size());
}

} // namespace

const std::array<double, kFrameLength>& FrameWindow()
{
    static const std::array<double, kFrameLength> window = [] {
        std::array<double, kFrameLength> w{};
        // A Hann window sampled at n = 1..kFrameLength over kFrameLength + 1 intervals, so neither
        // end sample is zero.
        for (size_t n = 1; n <= kFrameLength; ++n)
            w[n - 1] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) /
                                             static_cast<double>(kFrameLength + 1));
        return w;
    }();
    return window;
}

size_t FrameCount(size_t n)
{
    // Frame j is counted only when j * kHop + kFrameLength < n, so a signal of exactly
    // kFrameLength samples gives no frame.
    return n <= kFrameLength ? 0 : (n - kFrameLength - 1) / kHop + 1;
}

SilenceRemoved RemoveSilentFrames(std::span<const double> reference, std::span<const double> test)
{
    const auto& w = FrameWindow();
    const size_t nFrames = FrameCount(reference.size());
    std::vector<double> norms(nFrames);
    double largest = 0.0;
    for (size_t j = 0; j < nFrames; ++j) {
        double squares = 0.0;
        for (size_t n = 0; n < kFrameLength; ++n) {
            const double v = reference[j * kHop + n] * w[n];
            squares += v * v;
        }
        norms[j] = std::sqrt(squares);
        largest = std::max(largest, norms[j]);
    }
    SilenceRemoved out;
    // A reference with no energy keeps nothing (nKept stays 0, which the caller reports as
    // silence); returning here also keeps log10 away from 0.
    if (largest == 0.0)
        return out;
    // The levels as the reference code writes them, 20 log10(|w x| / sqrt(256)) dB.
    const double largestDb = 20.0 * std::log10(largest / 16.0);
    std::vector<size_t> kept;
    for (size_t j = 0; j < nFrames; ++j)
        if (norms[j] > 0.0 && 20.0 * std::log10(norms[j] / 16.0) - largestDb + kDynamicRangeDb > 0.0)
            kept.push_back(j);
    out.nKept = kept.size();
    // The kept frames are laid back to back, kHop apart, so the length ends at the last kept
    // frame.
    const size_t length = (out.nKept - 1) * kHop + kFrameLength;
    out.reference.assign(length, 0.0);
    out.test.assign(length, 0.0);
    for (size_t i = 0; i < kept.size(); ++i) {
        const size_t from = kept[i] * kHop;
        const size_t to = i * kHop;
        for (size_t n = 0; n < kFrameLength; ++n) {
            // The test frames are taken at the positions chosen from the reference and added back
            // windowed, so both shortened signals stay aligned sample for sample.
            out.reference[to + n] += reference[from + n] * w[n];
            out.test[to + n] += test[from + n] * w[n];
        }
    }
    return out;
}

const std::array<BinRange, kBandCount>& ThirdOctaveBands()
{
    static const std::array<BinRange, kBandCount> bands = [] {
        // The bin nearest to f hertz, the lower one on a tie (the first minimum of (f_k - f)^2).
        const auto nearestBin = [](double f) {
            size_t best = 0;
            // The search starts at bin 0 with distance f squared, and later bins replace it only
            // when strictly closer, so a tie keeps the lower bin.
            double bestDistance = f * f;
            for (size_t k = 1; k < kBinCount; ++k) {
                const double fk = static_cast<double>(k) * kRate / static_cast<double>(kDftLength);
                const double distance = (fk - f) * (fk - f);
                if (distance < bestDistance) {
                    best = k;
                    bestDistance = distance;
                }
            }
            return best;
        };
        std::array<BinRange, kBandCount> b{};
        for (size_t k = 0; k < kBandCount; ++k) {
            const double centre = std::pow(2.0, static_cast<double>(k) / 3.0) * kLowestCentreHz;
            const double below = std::pow(2.0, (static_cast<double>(k) - 1.0) / 3.0) * kLowestCentreHz;
            const double above = std::pow(2.0, (static_cast<double>(k) + 1.0) / 3.0) * kLowestCentreHz;
            // The band edges lie at the geometric means of neighbouring centres, a sixth of an
            // octave either side, and are read as a half-open range [first, end).
            b[k] = {nearestBin(std::sqrt(centre * below)), nearestBin(std::sqrt(centre * above))};
        }
        return b;
    }();
    return bands;
}

void FrameSpectrum(const double* frame, double* re, double* im)
{
    const DftTables& t = Tables();
    std::array<double, kDftLength> r{};
    std::array<double, kDftLength> i{};
    // The frame is zero-padded from kFrameLength to kDftLength and stored in bit-reversed order,
    // so the butterflies below work in place.
    for (size_t n = 0; n < kFrameLength; ++n)
        r[t.reversed[n]] = frame[n];
    for (size_t length = 2; length <= kDftLength; length *= 2) {
        const size_t half = length / 2;
        // At length 2 the stride is kDftLength / 2 and only twiddle 0 is used; at the full length
        // every table entry is used.
        const size_t step = kDftLength / length;
        for (size_t start = 0; start < kDftLength; start += length) {
            for (size_t k = 0; k < half; ++k) {
                // exp(-2 pi i k / length)
                const double wr = t.cosine[k * step];
                const double wi = -t.sine[k * step];
                const size_t a = start + k;
                const size_t b = a + half;
                const double tr = wr * r[b] - wi * i[b];
                const double ti = wr * i[b] + wi * r[b];
                // b is updated from the old a before a changes, giving b = a - w*b and a = a +
                // w*b.
                r[b] = r[a] - tr;
                i[b] = i[a] - ti;
                r[a] += tr;
                i[a] += ti;
            }
        }
    }
    // Only the bins up to the Nyquist bin are copied out.
    std::copy_n(r.begin(), kBinCount, re);
    std::copy_n(i.begin(), kBinCount, im);
}

BandEnvelopes ComputeBandEnvelopes(std::span<const double> x)
{
    const auto& w = FrameWindow();
    const auto& bands = ThirdOctaveBands();
    BandEnvelopes e;
    e.nFrames = FrameCount(x.size());
    // Stored band by band, values[band * nFrames + j], so one band's frames lie next to each
    // other.
    e.values.assign(kBandCount * e.nFrames, 0.0);
    std::array<double, kFrameLength> frame{};
    std::array<double, kBinCount> re{};
    std::array<double, kBinCount> im{};
    for (size_t j = 0; j < e.nFrames; ++j) {
        for (size_t n = 0; n < kFrameLength; ++n)
            frame[n] = x[j * kHop + n] * w[n];
        FrameSpectrum(frame.data(), re.data(), im.data());
        for (size_t band = 0; band < kBandCount; ++band) {
            double energy = 0.0;
            for (size_t k = bands[band].first; k < bands[band].end; ++k)
                energy += re[k] * re[k] + im[k] * im[k];
            // The square root of the summed power of the band's bins is the band's amplitude in
            // that frame.
            e.values[band * e.nFrames + j] = std::sqrt(energy);
        }
    }
    return e;
}

double Correlation(const double* x, const double* y, size_t n)
{
    // A constant run has no spread to divide by, so it scores a correlation of 0.
    if (AllEqual(x, n) || AllEqual(y, n))
        return 0.0;
    const Spread sx = SpreadOf(x, n, 1);
    const Spread sy = SpreadOf(y, n, 1);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (x[i] - sx.mean) / sx.norm * ((y[i] - sy.mean) / sy.norm);
    return sum;
}

void ClipRun(const double* clean, const double* test, double* clipped)
{
    double cleanSquares = 0.0;
    double testSquares = 0.0;
    for (size_t n = 0; n < kRunFrames; ++n) {
        cleanSquares += clean[n] * clean[n];
        testSquares += test[n] * test[n];
    }
    // An all-zero test run has nothing to scale, so its clipped run is zeros and correlates as 0.
    if (testSquares == 0.0) {
        std::fill_n(clipped, kRunFrames, 0.0);
        return;
    }
    // The test run is scaled to the clean run's energy, then capped at (1 + c) times the clean
    // value. If kClipBetaDb were 20, c would be 0.1 and the cap 1.1 times clean.
    const double scale = std::sqrt(cleanSquares / testSquares);
    const double c = std::pow(10.0, -kClipBetaDb / 20.0);
    for (size_t n = 0; n < kRunFrames; ++n)
        clipped[n] = std::min(test[n] * scale, clean[n] + clean[n] * c);
}

std::vector<double> StoiRunScores(const BandEnvelopes& clean, const BandEnvelopes& test)
{
    if (clean.nFrames < kRunFrames)
        return {};
    // Runs slide one frame at a time, so nFrames equal to kRunFrames gives exactly one run.
    const size_t nRuns = clean.nFrames - kRunFrames + 1;
    std::vector<double> scores(nRuns * kBandCount);
    std::array<double, kRunFrames> clipped{};
    for (size_t m = 0; m < nRuns; ++m) {
        for (size_t band = 0; band < kBandCount; ++band) {
            const double* x = clean.Band(band) + m;
            ClipRun(x, test.Band(band) + m, clipped.data());
            // Scores are laid out run by run, m * kBandCount + band, and the caller averages them
            // all.
            scores[m * kBandCount + band] = Correlation(x, clipped.data(), kRunFrames);
        }
    }
    return scores;
}

void NormaliseRowsThenColumns(double* m)
{
    // Rows are the bands, each kRunFrames long; a column steps across the bands with stride
    // kRunFrames.
    for (size_t band = 0; band < kBandCount; ++band)
        CentreAndNormalise(m + band * kRunFrames, kRunFrames, 1);
    for (size_t frame = 0; frame < kRunFrames; ++frame)
        CentreAndNormalise(m + frame, kBandCount, kRunFrames);
}

std::vector<double> EstoiRunScores(const BandEnvelopes& clean, const BandEnvelopes& test)
{
    if (clean.nFrames < kRunFrames)
        return {};
    const size_t nRuns = clean.nFrames - kRunFrames + 1;
    std::vector<double> scores(nRuns);
    std::array<double, kBandCount * kRunFrames> x{};
    std::array<double, kBandCount * kRunFrames> y{};
    for (size_t m = 0; m < nRuns; ++m) {
        for (size_t band = 0; band < kBandCount; ++band) {
            std::copy_n(clean.Band(band) + m, kRunFrames, x.begin() + band * kRunFrames);
            std::copy_n(test.Band(band) + m, kRunFrames, y.begin() + band * kRunFrames);
        }
        NormaliseRowsThenColumns(x.data());
        NormaliseRowsThenColumns(y.data());
        double sum = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
            sum += x[i] * y[i];
        // After column normalisation the sum is the total of kRunFrames column correlations, so
        // this division gives their mean for the run.
        scores[m] = sum / static_cast<double>(kRunFrames);
    }
    return scores;
}

} // namespace intelligibility

namespace {

using namespace intelligibility;

// Steps 1 to 3 of both measures, with the checks before and between them.
struct Envelopes {
    // Stays Scored unless one of the checks in PrepareEnvelopes replaces it.
    IntelligibilityStatus status = IntelligibilityStatus::Scored;
    BandEnvelopes clean;
    BandEnvelopes test;
};

bool AllFinite(std::span<const float> x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

Envelopes PrepareEnvelopes(std::span<const float> reference, std::span<const float> test, double rate)
{
    Envelopes e;
    // A NaN rate fails the first comparison. The rate must also be whole, because it is converted
    // to int64_t for the ratio below.
    if (!(rate >= kIntelligibilityMinRate && rate <= kIntelligibilityMaxRate) || rate != std::floor(rate)) {
        e.status = IntelligibilityStatus::BadRate;
        return e;
    }
    if (reference.size() != test.size()) {
        e.status = IntelligibilityStatus::InputsOfDifferentLength;
        return e;
    }
    if (!AllFinite(reference) || !AllFinite(test)) {
        e.status = IntelligibilityStatus::NonFiniteSample;
        return e;
    }
    std::vector<double> x(reference.begin(), reference.end());
    std::vector<double> y(test.begin(), test.end());
    // Both signals go through the same filter, and only when the rate differs from kRate.
    if (rate != kRate) {
        const ResamplingRatio ratio =
            ReducedRatio(static_cast<int64_t>(kRate), static_cast<int64_t>(rate));
        const std::vector<double> filter = ResamplingFilter(ratio);
        x = ResampleRational(x, ratio, filter);
        y = ResampleRational(y, ratio, filter);
    }
    // Checked after resampling, because resampling changes the length.
    if (FrameCount(x.size()) == 0) {
        e.status = IntelligibilityStatus::TooShort;
        return e;
    }
    const SilenceRemoved kept = RemoveSilentFrames(x, y);
    if (kept.nKept == 0) {
        e.status = IntelligibilityStatus::SilentReference;
        return e;
    }
    e.clean = ComputeBandEnvelopes(kept.reference);
    e.test = ComputeBandEnvelopes(kept.test);
    // Envelopes are still returned with their frame count, but a count under
    // kIntelligibilityMinFrames is reported as too short.
    if (e.clean.nFrames < kIntelligibilityMinFrames)
        e.status = IntelligibilityStatus::TooShort;
    return e;
}

} // namespace

const char* IntelligibilityStatusName(IntelligibilityStatus status)
{
    switch (status) {
    case IntelligibilityStatus::Scored:
        return "scored";
    case IntelligibilityStatus::InputsOfDifferentLength:
        return "inputs-of-different-length";
    case IntelligibilityStatus::BadRate:
        return "bad-rate";
    case IntelligibilityStatus::NonFiniteSample:
        return "non-finite-sample";
    case IntelligibilityStatus::TooShort:
        return "too-short";
    case IntelligibilityStatus::SilentReference:
        return "silent-reference";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

IntelligibilityScores StoiAndEstoi(std::span<const float> reference, std::span<const float> test, double rate)
{
    const Envelopes e = PrepareEnvelopes(reference, test, rate);
    IntelligibilityScores s;
    s.status = e.status;
    // nFrames is copied from the clean envelopes whatever the status.
    s.nFrames = e.clean.nFrames;
    if (e.status == IntelligibilityStatus::Scored) {
        // One preparation serves both scores here, whereas Stoi and Estoi each run
        // PrepareEnvelopes themselves.
        s.stoi = Mean(StoiRunScores(e.clean, e.test));
        s.estoi = Mean(EstoiRunScores(e.clean, e.test));
    }
    return s;
}

IntelligibilityResult Stoi(std::span<const float> reference, std::span<const float> test, double rate)
{
    const Envelopes e = PrepareEnvelopes(reference, test, rate);
    // value stays 0.0 unless the status is Scored.
    IntelligibilityResult r{e.status, 0.0, e.clean.nFrames};
    if (e.status == IntelligibilityStatus::Scored)
        r.value = Mean(StoiRunScores(e.clean, e.test));
    return r;
}

IntelligibilityResult Estoi(std::span<const float> reference, std::span<const float> test, double rate)
{
    const Envelopes e = PrepareEnvelopes(reference, test, rate);
    IntelligibilityResult r{e.status, 0.0, e.clean.nFrames};
    if (e.status == IntelligibilityStatus::Scored)
        r.value = Mean(EstoiRunScores(e.clean, e.test));
    return r;
}
