// StrokeSession: --record FILE and --replay FILE for one run of the game.
//
//     scr::StrokeSession strokes;
//     if (!strokes.Prepare(options)) return 2;       // after the data folder is chosen
//     display = headless ? Headless(strokes.GameSize({540, 960})) : ...;
//     strokes.Begin(display->gameSize(), firstScene);
//     while (...) engine.Step(strokes.Step(clock.Tick()));
//     code = strokes.Finish(frames, code);            // before the objects go
// A recording holds the seed, the start scene, the game size, what the game reads from
// its store at start-up, every pointer event with its frame, the step lengths, every
// judgement and, at the end, a hash of each live render target. A replay feeds the
// pointer events back (the live pointer is ignored), on a throwaway data folder seeded
// with the recorded store values, for as many frames as the recording ran, then checks
// judgements and targets against the recording: one line saying they are identical, or
// the first difference and exit code 1.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Types.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/StrokeRecord.h"

namespace scr {

class StrokeSession {
public:
    ~StrokeSession();
    // Checks the options, reads the replay, seeds the random numbers and, for a replay,
    // swaps in the throwaway data folder. False after one error line.
    // `autoplay`: the levels --autoplay asks for (-1: not given).
    bool Prepare(const eng::CommandLineOptions& options, int autoplay);
    bool replaying() const { return replay_ != nullptr; }
    eng::Vec2i GameSize(eng::Vec2i otherwise) const;
    std::string Scene(const std::string& otherwise) const;
    int FrameLimit(int otherwise) const;

    // Once the display exists and before the first frame; false (one error line) when
    // the recording cannot be started.
    bool Begin(eng::Vec2i gameSize, const std::string& scene);
    // The length to step this frame (the replay's recorded one).
    float Step(float dt);
    // Ends the record or checks the replay; returns the exit code to use.
    int Finish(long frames, int code);

private:
    std::string recordPath_, replayPath_;
    uint64_t seed_ = 0;
    std::unique_ptr<eng::StrokeRecorder> recorder_;
    std::unique_ptr<eng::StrokeReplayer> replay_;
    std::string scratchDataDir_;
};

}  // namespace scr
