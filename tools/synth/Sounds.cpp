// The recipes of the game's sounds. Durations and pitches are tuned by ear.
#include <cmath>

#include "Synth.h"

namespace sounds {

using namespace synth;

// A short woody tick: a falling sine blip over a very short noise transient.
Buffer ButtonClick() {
    Buffer b(kRate, 0.07);
    AddNote(b, 0, 1800, 0.06, 0.8f, Wave::Sine, {0.001, 0.012, 0.01}, 900);
    AddNoise(b, 0, 0.006, 0.35f, 2000, 9000, {0.0005, 0.002, 0.002}, 7);
    Normalise(b, 0.7f);
    return b;
}

// A rising major arpeggio of bells, the last note ringing out: "well done".
Buffer EraseComplete() {
    Buffer b(kRate, 1.1);
    const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        const double start = 0.085 * i;
        const double ring = i == 3 ? 0.35 : 0.18;
        AddNote(b, start, MidiToHz(notes[i]), 1.1 - start, 0.5f, Wave::Bell, {0.004, ring, 0.08});
        // A quiet octave shimmer makes it sparkle.
        AddNote(b, start, MidiToHz(notes[i] + 12), 0.5, 0.08f, Wave::Sine, {0.002, 0.1, 0.05});
    }
    Normalise(b, 0.75f);
    return b;
}

// Two detuned low saws that beat against each other and sag in pitch: "no".
Buffer EraseFailed() {
    Buffer b(kRate, 0.42);
    const Envelope env{0.01, 0, 0.09};
    AddNote(b, 0, 110, 0.42, 0.5f, Wave::Saw, env, 88);
    AddNote(b, 0, 116, 0.42, 0.4f, Wave::Saw, env, 92);
    AddNote(b, 0, 55, 0.42, 0.35f, Wave::Square, env, 45);
    LowPass(b, 900);
    Normalise(b, 0.7f);
    return b;
}

// Soft scrubbing: band-passed noise swelling three times a loop, like an eraser going
// back and forth. Every part is periodic in the loop length, so it loops without a seam.
Buffer EraseLoop() {
    Buffer b(kRate, 1.2);
    Rng rng{12345};
    for (float& x : b.s) x = rng.Next();
    HighPass(b, 500, true);
    LowPass(b, 2600, true);
    LowPass(b, 3200, true);
    const double strokes = 3;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double phase = double(i) / double(b.s.size()) * strokes;
        const double swell = std::sin(3.14159265358979 * (phase - std::floor(phase)));
        b.s[i] *= float(0.35 + 0.65 * swell * swell);
    }
    Normalise(b, 0.45f);
    return b;
}

}  // namespace sounds
