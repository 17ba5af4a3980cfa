/*
 * Builds sounds by adding enveloped notes and filtered noise into a shared sample buffer, which
 * can then be filtered and scaled in place. Notes and noise compute one sample at a time and pass
 * it to Mix, which handles the buffer's edges. Because sources add up without clipping, scaling to
 * a peak belongs after the last of them.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

float Osc(Wave w, double phase) {  // phase in turns
    const double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return float(std::sin(kTwoPi * p));
        case Wave::Triangle: return float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Wave::Square: return p < 0.5 ? 0.6f : -0.6f;
        case Wave::Saw: return float(2 * p - 1) * 0.7f;
        case Wave::Bell:  // a few soft harmonics: round and bright without harshness
            return float(std::sin(kTwoPi * p) + 0.35 * std::sin(2 * kTwoPi * p) + 0.12 * std::sin(3 * kTwoPi * p) +
                         0.05 * std::sin(4.2 * kTwoPi * p)) /
                   1.5f;
    }
    return 0;
}

// Attack, decay and release multiply, so they may overlap. With length 0.42 and release 0.09, the
// release factor at t = 0.375 is 0.045 / 0.09 = 0.5.
double Level(const Envelope& e, double t, double length) {
    double a = e.attack > 0 && t < e.attack ? t / e.attack : 1.0;
    if (e.decay > 0) a *= std::exp(-std::max(0.0, t - e.attack) / e.decay);
    const double left = length - t;
    if (e.release > 0 && left < e.release) a *= std::max(0.0, left / e.release);
    return a;
}

void Mix(Buffer& b, long index, float v, bool wrap) {
    const long n = long(b.s.size());
    if (index < 0 || n == 0) return;
    if (index >= n) {
        if (!wrap) return;
        // Modulo folds tails longer than the buffer too: with n = 100, index 250 lands on 50.
        index %= n;
    }
    b.s[size_t(index)] += v;
}

// Gives the share of the remaining distance a one-pole filter covers per sample: 0 at 0 Hz,
// nearing 1 as hz grows.
double Coefficient(double hz, int rate) { return 1.0 - std::exp(-kTwoPi * hz / rate); }
}  // namespace

double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

float Rng::Next() {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits span 0 to just under 2 after the division, so the result can be -1 but never
    // 1.
    return float(double(state >> 8) / double(1u << 23) - 1.0);
}

void AddNote(Buffer& b, double start, double hz, double length, float amp, Wave wave, Envelope env, double endHz,
             bool wrap) {
    const long first = long(std::lround(start * b.rate));
    const long count = long(length * b.rate);
    const double end = endHz > 0 ? endHz : hz;
    double phase = 0;
    for (long i = 0; i < count; ++i) {
        const double t = double(i) / b.rate;
        const double f = hz + (end - hz) * (t / length);
        Mix(b, first + i, amp * float(Level(env, t, length)) * Osc(wave, phase), wrap);
        // Summing the phase step by step keeps the wave continuous while the pitch glides.
        phase += f / b.rate;
    }
}

void AddNoise(Buffer& b, double start, double length, float amp, double lowHz, double highHz, Envelope env,
              uint32_t seed, bool wrap) {
    Rng rng{seed};
    const long first = long(std::lround(start * b.rate));
    const long count = long(length * b.rate);
    const double hp = Coefficient(lowHz, b.rate), lp = Coefficient(highHz, b.rate);
    double low = 0, band = 0;
    for (long i = 0; i < count; ++i) {
        const double x = rng.Next();
        low += hp * (x - low);  // what lies below lowHz, taken away
        band += lp * ((x - low) - band);
        Mix(b, first + i, amp * float(Level(env, double(i) / b.rate, length) * band), wrap);
    }
}

static void OnePole(Buffer& b, double hz, bool circular, bool high) {
    const double k = Coefficient(hz, b.rate);
    double y = 0;
    auto pass = [&](bool write) {
        for (float& x : b.s) {
            y += k * (x - y);
            if (write) x = float(high ? x - y : y);
        }
    };
    // This pass leaves the samples untouched and only carries y to the buffer's end, so the
    // writing pass starts as if the loop had already played once.
    if (circular) pass(false);
    pass(true);
}

void LowPass(Buffer& b, double hz, bool circular) { OnePole(b, hz, circular, false); }
void HighPass(Buffer& b, double hz, bool circular) { OnePole(b, hz, circular, true); }

void Normalise(Buffer& b, float peak) {
    float m = 0;
    for (float x : b.s) m = std::max(m, std::fabs(x));
    // A silent or empty buffer has no peak to divide by.
    if (m <= 0) return;
    for (float& x : b.s) x *= peak / m;
}

}  // namespace synth
