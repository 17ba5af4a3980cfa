// StrokeRecord: a run's pointer input, written as it happens and played back later to
// the same masks and judgements (--record FILE, --replay FILE).
//
//     eng::StrokeRecorder rec;
//     if (!rec.Open("bug.strokes", header, &err)) ...      // header: seed, scene, size, prefs
//     rec.Attach();                                        // every applied pointer event
//     ... each loop turn: rec.Step(frame, dt); engine.Step(dt); ...
//     rec.Judgement(frame, "complete");                    // whatever the game judged
//     rec.Finish(frames, targets);                         // end line and target hashes
//
//     eng::StrokeRecord r;
//     if (!eng::ReadStrokeRecord("bug.strokes", r, &err)) ...  // one line: file, line, why
//     eng::StrokeReplayer play(r);  play.Attach();             // live pointer input dropped
//     ... dt = play.StepFor(frame); ... play.Judgement(frame, text) ...
//     play.Finish(targets) → the first difference from the recording, or "".
// The file is text, one fact a line, so it survives a bug tracker: floats are written
// in their shortest exact form, so a replay sees the very same bits. Lines are flushed
// as they are written: a run that crashes still leaves its strokes (without "end").
// Frames are the engine's frame counter as seen in the Input phase; a step's length is
// written whenever it changes (once for a headless run, every frame for a window).
// Traps: the replay needs the same content, game size and seed; the header carries the
// last two. What the game reads from its store at start-up goes in the header's prefs.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Input.h"

namespace eng {

struct StrokeRecord {
    struct Pref {
        std::string key;
        std::string type;  // "int", "float" or "string"
        std::string value;
    };
    struct Event {
        long frame = 0;
        RawPointerEvent event;
    };
    struct Step {
        long frame = 0;  // from this frame on
        float dt = 0;
    };
    struct Judgement {
        long frame = 0;
        std::string text;
    };
    struct Target {
        std::string name;
        int width = 0, height = 0;
        uint64_t hash = 0;
    };

    std::string gameVersion;
    uint64_t seed = 0;
    std::string scene;  // "" for the start scene
    Vec2i size{540, 960};
    std::vector<Pref> prefs;
    std::vector<Event> events;
    std::vector<Step> steps;
    std::vector<Judgement> judgements;
    std::vector<Target> targets;
    long endFrames = -1;  // loop turns of the recorded run; -1 when it never ended
};

// A render target's name, size and content hash, as the record keeps it.
struct TargetDigest {
    std::string name;
    int width = 0, height = 0;
    uint64_t hash = 0;
};
uint64_t HashBytes(const uint8_t* data, size_t size);

bool ReadStrokeRecord(const std::string& path, StrokeRecord& out, std::string* error);

class StrokeRecorder {
public:
    ~StrokeRecorder();
    // Writes the header (everything but events, steps, judgements and targets).
    bool Open(const std::string& path, const StrokeRecord& header, std::string* error);
    // Starts listening to Input's applied pointer events.
    void Attach();
    void Step(long frame, float dt);
    void Judgement(long frame, const std::string& text);
    void Finish(long frames, const std::vector<TargetDigest>& targets);
    bool open() const { return out_.is_open(); }
    long eventCount() const { return events_; }

private:
    void Line(const std::string& s);
    std::ofstream out_;
    bool attached_ = false;
    bool haveStep_ = false;
    float lastDt_ = 0;
    long events_ = 0;
};

class StrokeReplayer {
public:
    explicit StrokeReplayer(StrokeRecord record);
    ~StrokeReplayer();
    // Takes over Input's pointer events. `scale` maps recorded positions to this run's
    // game area when its size differs.
    void Attach(Vec2 scale = Vec2(1));
    // The step length the recording took at this frame.
    float StepFor(long frame);
    // Compares one judgement with the recording's next.
    void Judgement(long frame, const std::string& text);
    // The first difference from the recording ("" when there is none).
    std::string Finish(const std::vector<TargetDigest>& targets);
    const StrokeRecord& record() const { return record_; }
    long eventsPlayed() const { return static_cast<long>(next_); }

private:
    void Feed();
    StrokeRecord record_;
    Vec2 scale_{1};
    size_t next_ = 0;  // next event to queue
    size_t nextStep_ = 0;
    size_t nextJudgement_ = 0;
    float dt_ = 1.0f / 60.0f;
    bool attached_ = false;
    std::string difference_;
};

}  // namespace eng
