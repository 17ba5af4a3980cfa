// The background music: a 40-bar piece at 100 beats a minute (96 s) in C major, written
// out below as a score and played by the synthesiser's instruments. Sections: a quiet
// intro, theme A, theme B, A again with a counter-line, a half-time bridge in another
// colour, and a turnaround that leads back into the intro, so the loop point is a cadence
// rather than a cut. Every note and filter wraps, so the loop has no seam.
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Synth.h"

namespace sounds {

using namespace synth;

namespace {

constexpr double kBeat = 0.6;  // 100 beats a minute
constexpr double kEighth = kBeat / 2;
constexpr double kBar = 4 * kBeat;

enum class Drums { None, Hats, Straight, Busy, Full, HalfTime, Sparse };
enum class Bass { Whole, Pulse, Roots, Eighths, Halves };
enum class Lead { None, Bell, Pluck, Reed };

// One section of the score. `chords` has a name a bar; `melody` has eight slots a bar
// (eighth notes): a note name starts a note, "-" holds the one before, "." is a rest.
struct Section {
    const char* name;
    std::vector<std::string_view> chords;
    const char* melody;
    Lead lead;
    Drums drums;
    Bass bass;
    bool arpeggio;
    bool pad;
    bool counterLine;
};

// clang-format off
const Section kScore[] = {
    {"intro", {"C", "Am", "F", "G"},
     ". . . . . . . .  . . . . . . . .  . . . . . . . .  . . . . . . . .",
     Lead::None, Drums::Hats, Bass::Whole, true, true, false},
    {"theme A", {"C", "G", "Am", "F", "C", "G", "F", "G"},
     "e5 - g5 - c6 b5 g5 -  d5 - g5 - b5 a5 g5 -  c5 - e5 - a5 g5 e5 -  f5 e5 d5 c5 d5 - - .  "
     "e5 - g5 - c6 - d6 -  b5 - g5 - d6 c6 b5 -  a5 - c6 - a5 g5 f5 -  g5 - - - d5 - - .",
     Lead::Bell, Drums::Straight, Bass::Roots, true, false, false},
    {"theme B", {"Am", "F", "C", "G", "Am", "F", "Dm", "G"},
     "a5 - - - c6 - b5 a5  a5 - g5 - f5 - - .  g5 - - - e5 - g5 -  d6 - - - b5 - - .  "
     "a5 - - - c6 - e6 -  d6 - c6 - a5 - - .  f5 - a5 - d6 - c6 -  b5 - - - g5 - - -",
     Lead::Pluck, Drums::Busy, Bass::Eighths, true, true, false},
    {"theme A again", {"C", "G", "Am", "F", "C", "G", "F", "C"},
     "e5 - g5 - c6 b5 g5 -  d5 - g5 - b5 a5 g5 -  c5 - e5 - a5 g5 e5 -  f5 e5 d5 c5 d5 - - .  "
     "e5 - g5 - c6 - d6 -  b5 - g5 - d6 c6 b5 -  a5 - c6 - a5 g5 f5 -  e5 d5 c5 - - - . .",
     Lead::Bell, Drums::Full, Bass::Pulse, true, false, true},
    {"bridge", {"F", "G", "Em", "Am", "Dm", "G", "C", "F"},
     "c5 - a4 - c5 - f5 -  d5 - b4 - d5 - g5 -  e5 - - - b4 - e5 -  c5 - - - a4 - - .  "
     "d5 - f5 - a5 - f5 -  g5 - f5 - d5 - b4 -  c5 - e5 - g5 - c6 -  a5 - - - g5 - - -",
     Lead::Reed, Drums::HalfTime, Bass::Halves, false, true, false},
    {"turnaround", {"F", "G", "Am", "G"},
     ". . a5 - g5 - f5 -  g5 - a5 - b5 - - .  e5 - c5 - e5 - a5 -  g5 - - - b4 - d5 -",
     Lead::Bell, Drums::Sparse, Bass::Whole, true, true, false},
};
// clang-format on

// Root and chord tones as MIDI notes (triads in the octave above middle C's neighbourhood).
std::array<int, 3> Chord(std::string_view name) {
    static const std::map<std::string_view, std::array<int, 3>> chords = {
        {"C", {60, 64, 67}}, {"Dm", {62, 65, 69}}, {"Em", {64, 67, 71}},
        {"F", {65, 69, 72}}, {"G", {67, 71, 74}},  {"Am", {69, 72, 76}},
    };
    return chords.at(name);
}

int NoteNumber(std::string_view n) {                    // "c5", "f#4", "bb3" → MIDI
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    int note = steps[n[0] - 'a'];
    size_t i = 1;
    if (n[i] == '#')
        note += 1, ++i;
    else if (n[i] == 'b' && i + 1 < n.size())
        note -= 1, ++i;
    return note + 12 * (n[i] - '0' + 1);
}

struct Note {
    double start, length;
    int midi;
};

std::vector<Note> ParseMelody(const char* text, double t0) {
    std::vector<Note> notes;
    std::istringstream in(text);
    std::string slot;
    int index = 0;
    while (in >> slot) {
        const double t = t0 + index * kEighth;
        if (slot == "-") {
            if (!notes.empty()) notes.back().length += kEighth;
        } else if (slot != ".") {
            notes.push_back({t, kEighth, NoteNumber(slot)});
        }
        ++index;
    }
    return notes;
}

// A soft accent pattern, so repeated eighths do not sound like a machine gun.
float Accent(int eighth) {
    static const float a[8] = {1.0f, 0.7f, 0.85f, 0.7f, 0.95f, 0.7f, 0.85f, 0.75f};
    return a[eighth & 7];
}

void Kick(Buffer& b, double t, float amp) { AddNote(b, t, 130, 0.22, amp, Wave::Sine, {0.001, 0.08, 0.04}, 42, true); }
void Snare(Buffer& b, double t, float amp, uint32_t seed) {
    AddNoise(b, t, 0.16, amp, 900, 6000, {0.001, 0.055, 0.03}, seed, true);
    AddNote(b, t, 200, 0.08, amp * 0.5f, Wave::Triangle, {0.001, 0.03, 0.02}, 150, true);
}
void Hat(Buffer& b, double t, float amp, uint32_t seed, bool open = false) {
    AddNoise(b, t, open ? 0.22 : 0.05, amp, 7000, 14000, {0.001, open ? 0.09 : 0.014, 0.01}, seed, true);
}

void AddDrums(Buffer& b, Drums kind, double t0, int bar, int barsInSection, uint32_t seed) {
    const bool last = bar == barsInSection - 1;
    for (int e = 0; e < 8; ++e) {
        const double t = t0 + e * kEighth;
        const uint32_t s = seed + uint32_t(e);
        switch (kind) {
            case Drums::None: break;
            case Drums::Hats:
                if (bar >= barsInSection / 2 && e % 2 == 1) Hat(b, t, 0.05f, s);
                break;
            case Drums::Straight:
                if (e == 0 || e == 4) Kick(b, t, 0.55f);
                if (e == 2 || e == 6) Snare(b, t, 0.16f, s);
                if (e % 2 == 1) Hat(b, t, 0.08f, s + 50);
                break;
            case Drums::Busy:
                if (e == 0 || e == 3 || e == 4) Kick(b, t, e == 3 ? 0.4f : 0.55f);
                if (e == 2 || e == 6) Snare(b, t, 0.17f, s);
                Hat(b, t, 0.07f * Accent(e), s + 50);
                if (last && e >= 6) Snare(b, t + kEighth / 2, 0.12f, s + 90);
                break;
            case Drums::Full:
                if (e == 0 || e == 3 || e == 4) Kick(b, t, e == 3 ? 0.4f : 0.58f);
                if (e == 2 || e == 6) Snare(b, t, 0.18f, s);
                Hat(b, t, 0.075f * Accent(e), s + 50, e == 7);
                if (last && e >= 4) Snare(b, t + kEighth / 2, 0.1f + 0.02f * (e - 4), s + 90);
                break;
            case Drums::HalfTime:
                if (e == 0 || (e == 7 && bar % 2 == 1)) Kick(b, t, 0.5f);
                if (e == 4) Snare(b, t, 0.17f, s);
                if (e % 2 == 0) Hat(b, t, 0.06f, s + 50);
                AddNoise(b, t + kEighth / 2, 0.04, 0.025f, 5000, 11000, {0.004, 0.012, 0.01}, s + 70,
                         true);  // shaker on the in-between sixteenths
                break;
            case Drums::Sparse:
                if (e == 0) Kick(b, t, 0.45f);
                if (e % 2 == 1) Hat(b, t, 0.06f, s + 50);
                if (last && e >= 5) Snare(b, t, 0.08f + 0.03f * (e - 5), s);
                break;
        }
    }
}

void AddBass(Buffer& b, Bass kind, int root, double t0) {
    const int low = root - 24;
    auto note = [&](double t, int midi, double len, float amp) {
        AddNote(b, t, MidiToHz(midi), len, amp, Wave::Triangle, {0.006, 0.45, 0.06}, 0, true);
        AddNote(b, t, MidiToHz(midi), len, amp * 0.6f, Wave::Sine, {0.004, 0.6, 0.06}, 0, true);
    };
    switch (kind) {
        case Bass::Whole: note(t0, low, kBar, 0.3f); break;
        case Bass::Halves:
            note(t0, low, 2 * kBeat, 0.32f);
            note(t0 + 2 * kBeat, low + 7, 2 * kBeat, 0.28f);
            break;
        case Bass::Roots:
            for (int q = 0; q < 4; ++q) note(t0 + q * kBeat, q == 2 ? low + 7 : low, 0.5, 0.32f);
            break;
        case Bass::Pulse:
            for (int q = 0; q < 4; ++q) {
                note(t0 + q * kBeat, low, 0.32, 0.32f);
                note(t0 + q * kBeat + kEighth, q == 3 ? low + 7 : low + 12, 0.22, 0.18f);
            }
            break;
        case Bass::Eighths:
            for (int e = 0; e < 8; ++e) note(t0 + e * kEighth, e == 6 ? low + 7 : low, 0.26, 0.27f * Accent(e));
            break;
    }
}

void AddLeadNote(Buffer& b, Lead lead, const Note& n) {
    const double hz = MidiToHz(n.midi);
    switch (lead) {
        case Lead::None: break;
        case Lead::Bell:
            AddNote(b, n.start, hz, n.length + 0.35, 0.3f, Wave::Bell, {0.004, 0.32, 0.12}, 0, true);
            AddNote(b, n.start, hz * 2, 0.4, 0.04f, Wave::Sine, {0.002, 0.1, 0.05}, 0, true);
            break;
        case Lead::Pluck:  // a rounder voice for the second theme, doubled an octave down
            AddNote(b, n.start, hz, n.length + 0.15, 0.24f, Wave::Triangle, {0.003, 0.4, 0.1}, 0, true);
            AddNote(b, n.start, hz / 2, n.length + 0.1, 0.1f, Wave::Bell, {0.004, 0.3, 0.1}, 0, true);
            break;
        case Lead::Reed:  // the bridge: a soft square, slightly detuned, that swells in
            AddNote(b, n.start, hz, n.length, 0.14f, Wave::Square, {0.04, 0, 0.08}, 0, true);
            AddNote(b, n.start, hz * 1.003, n.length, 0.1f, Wave::Triangle, {0.05, 0, 0.08}, 0, true);
            break;
    }
}

int MusicBars() {
    int bars = 0;
    for (const Section& s : kScore) bars += int(s.chords.size());
    return bars;
}

}  // namespace

Buffer Music(int loops) {
    const double seconds = loops * MusicBars() * kBar;
    Buffer lead(kRate, seconds), reed(kRate, seconds), accomp(kRate, seconds), pad(kRate, seconds),
        bass(kRate, seconds), drums(kRate, seconds);
    double t0 = 0;
    for (int loop = 0; loop < loops; ++loop) {
        uint32_t seed = 1000;
        for (const Section& sec : kScore) {
            const int bars = int(sec.chords.size());
            for (const Note& n : ParseMelody(sec.melody, t0))
                AddLeadNote(sec.lead == Lead::Reed ? reed : lead, sec.lead, n);
            for (int bar = 0; bar < bars; ++bar) {
                const double tb = t0 + bar * kBar;
                const auto chord = Chord(sec.chords[size_t(bar)]);
                if (sec.arpeggio) {
                    static const int pattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
                    for (int e = 0; e < 8; ++e)
                        AddNote(accomp, tb + e * kEighth, MidiToHz(chord[size_t(pattern[e])] - 12), 0.26,
                                0.09f * Accent(e), Wave::Triangle, {0.003, 0.09, 0.05}, 0, true);
                }
                if (sec.pad)
                    for (int tone : chord)
                        AddNote(pad, tb, MidiToHz(tone - 12), kBar + 0.1, 0.06f, Wave::Triangle, {0.35, 0, 0.3}, 0,
                                true);
                if (sec.counterLine)  // long notes on the chord's third, under the tune
                    AddNote(pad, tb, MidiToHz(chord[1]), kBar, 0.07f, Wave::Sine, {0.2, 0, 0.25}, 0, true);
                AddBass(bass, sec.bass, chord[0], tb);
                AddDrums(drums, sec.drums, tb, bar, bars, seed);
                seed += 10;
            }
            t0 += bars * kBar;
        }
    }
    LowPass(reed, 2200, true);
    LowPass(pad, 1800, true);
    LowPass(bass, 900, true);
    Buffer mix(kRate, seconds);
    for (size_t i = 0; i < mix.s.size(); ++i)
        mix.s[i] = lead.s[i] + reed.s[i] + accomp.s[i] + pad.s[i] + bass.s[i] + drums.s[i];
    // The effects (their first quarter second) sit about 6 dB above this at the music
    // source's volume in content/audio/audio_manager.json; a test keeps it so.
    Normalise(mix, 0.75f);
    return mix;
}

}  // namespace sounds
