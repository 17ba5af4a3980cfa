// A tiny synthesiser for the game's own sounds: mono float buffers, a few waves,
// envelopes, filters and a noise source. Everything is deterministic (fixed seeds), so a
// rebuild gives the same bytes.
//
//     synth::Buffer b(synth::kRate, 0.5);                    // half a second of silence
//     synth::AddNote(b, 0.0, 440, 0.3, 0.5, synth::Wave::Sine, {0.005, 0.2});
//     synth::Normalise(b, 0.8f);
// Loops: AddNote with wrap = true folds whatever passes the end back to the start, so a
// buffer played in a loop has no seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;

struct Buffer {
    Buffer(int rate, double seconds) : rate(rate), s(std::size_t(seconds * rate + 0.5), 0.0f) {}
    int rate;
    std::vector<float> s;
    double seconds() const { return double(s.size()) / rate; }
};

enum class Wave { Sine, Triangle, Square, Saw, Bell };

// Attack in seconds, then an exponential decay with time constant `decay` (0: none);
// `release` fades the last seconds of the note to silence.
struct Envelope {
    double attack = 0.005;
    double decay = 0;
    double release = 0.02;
};

double MidiToHz(int note);
// One note from `start` for `length` seconds; the pitch glides linearly to `endHz` (0:
// keeps `hz`).
void AddNote(Buffer& b, double start, double hz, double length, float amp, Wave wave, Envelope env, double endHz = 0,
             bool wrap = false);
// Noise burst through a band (one-pole high- and low-pass), shaped like a note.
void AddNoise(Buffer& b, double start, double length, float amp, double lowHz, double highHz, Envelope env,
              uint32_t seed, bool wrap = false);

// One-pole filters over the whole buffer; `circular` warms the state up on the buffer's
// own end, so a loop stays seamless.
void LowPass(Buffer& b, double hz, bool circular = false);
void HighPass(Buffer& b, double hz, bool circular = false);
// Scales so the loudest sample is `peak`.
void Normalise(Buffer& b, float peak);

struct Rng {
    uint32_t state;
    float Next();  // -1..1
};

}  // namespace synth

namespace sounds {

synth::Buffer ButtonClick();
synth::Buffer EraseComplete();
synth::Buffer EraseFailed();
synth::Buffer EraseLoop();
// `loops` > 1 plays the piece that many times end to end (a test compares the second one
// with a single wrapped loop, which shows the loop point is seamless).
synth::Buffer Music(int loops = 1);

}  // namespace sounds
