// SpanSteps: the values a span's float accumulation (x += step, texel after texel) takes,
// worked out without the serial chain of adds, bit for bit the same.
//
//     span::Stepper s(var0, step0, count);   // count: texels the span will ask for
//     s.Fill(out, n);                         // out[i] = value at the next n texels
// How: within one binade every float is a multiple of that binade's ulp, so adding a
// fixed step adds the step rounded to that ulp, the same amount every time, as long as
// each exact sum stays inside the binade and the step is not a tie. Such a run is
// x0 + k * d, and every product and sum of it is exact.
// Traps: runs end at binade edges; there, and at zero, ties, denormals and non-finite
// values, one plain float add is taken instead, which is the reference itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::raster::span {

// 2^k as a double, for the exponents of float binades.
inline double Pow2(int k) {
    const uint64_t bits = uint64_t(k + 1023) << 52;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// How many steps from x follow x + k * d (k = 1, 2, ...), at most `limit`; 0 when the next
// step must be a plain add. Sets d to the run's increment.
inline int RunFrom(float x, float step, int limit, float& d) {
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    const int biased = int((bits >> 23) & 0xFF);
    if (biased == 0 || biased >= 0xFE || !std::isfinite(step)) return 0;  // zero, denormal, top binade
    if (step == 0.0f) {
        d = 0.0f;  // x + 0 is x for every nonzero finite x
        return limit;
    }
    // In magnitudes: x > 0 and s the step toward or away from zero.
    const double m = std::fabs(double(x)), s = x > 0 ? double(step) : -double(step);
    const double lo = Pow2(biased - 127), hi = 2.0 * lo, ulp = Pow2(biased - 150);
    const double q = s / ulp;                    // exact: a power of two apart
    if (!(std::fabs(q) < 16777216.0)) return 0;  // a step past the binade
    const int64_t whole = int64_t(q);            // toward zero
    const double frac = q - double(whole);       // exact
    if (frac == 0.5 || frac == -0.5) return 0;   // a tie rounds to even, which alternates
    const double inc = double(whole + (frac > 0.5) - (frac < -0.5)) * ulp;
    // Exact sum m + k * inc + s must stay in [lo, hi). m + k * inc is exact in double; the
    // rounded add of s errs toward the bound, so a passing test is a true pass.
    auto inside = [&](int k) {
        const double t = (m + double(k) * inc) + s;
        return s > 0 ? t < hi : t > lo;
    };
    int n = 0;
    if (inc != 0.0) {
        const double room = (s > 0 ? hi - m - s : m + s - lo) / std::fabs(inc);
        n = room <= 0 ? 0 : (room >= double(limit) ? limit : int(room));
        while (n > 0 && !inside(n - 1)) --n;
    } else {
        n = inside(0) ? limit : 0;
    }
    while (n < limit && inside(n)) ++n;
    if (n > 0) d = float(x > 0 ? inc : -inc);  // |inc| <= 2^24 ulp: a float
    return n;
}

class Stepper {
public:
    Stepper(float x, float step, int count) : x_(x), step_(step), left_(count) {}

    // The values at the next n texels; the stepper moves past them.
    void Fill(float* out, int n) {
        int i = 0;
        while (i < n) {
            if (run_ == 0) {
                run_ = RunFrom(x_, step_, left_, d_);
                k_ = 0;
                if (run_ == 0) {  // a plain add: the reference itself
                    out[i++] = x_;
                    x_ += step_;
                    --left_;
                    continue;
                }
            }
            const int m = run_ < n - i ? run_ : n - i;
            Run(out + i, m);
            i += m;
            k_ += m;
            run_ -= m;
            left_ -= m;
            if (run_ == 0) x_ += float(k_) * d_;  // exact: the run's last sum
        }
    }

private:
    // out[j] = x + (k + j) * d, j < m: each product and sum exact.
    void Run(float* out, int m) const {
        int j = 0;
#if defined(__SSE2__)
        const __m128 x = _mm_set1_ps(x_), d = _mm_set1_ps(d_), four = _mm_set1_ps(4.0f);
        __m128 k = _mm_add_ps(_mm_set1_ps(float(k_)), _mm_setr_ps(0, 1, 2, 3));
        for (; j + 4 <= m; j += 4, k = _mm_add_ps(k, four)) _mm_storeu_ps(out + j, _mm_add_ps(x, _mm_mul_ps(k, d)));
#endif
        for (; j < m; ++j) out[j] = x_ + float(k_ + j) * d_;
    }

    float x_, step_, d_ = 0;
    int left_, run_ = 0, k_ = 0;
};

}  // namespace eng::raster::span
