// FrameTimes: what each frame of a run cost, tagged with what the game was doing, for
// scripts/frame-times. On when SCRUBLA_FRAME_TIMES names a file; at the end of the run one
// line a frame is written there: "<frame> <ms> <phase>", the time from the start of the
// frame's step to the end of its present (the pacer's wait left out).
//     scr::FrameTimes times;              // reads the variable
//     times.Begin();  engine.Step(dt);  display->Present(frame);  times.End();
// Phases, the first that holds: "art" (assets were read or handed over this frame),
// "transition" (the level cover or the loading bar shows), "dialog" (a dialog is open),
// "win" (the next button shows), "stroke" (a pointer is down), else "idle".
// The first frame (the launch) is left out: it is measured from outside the process.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace scr {

class FrameTimes {
public:
    FrameTimes();
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;
    bool enabled() const { return !file_.empty(); }
    void Begin();
    void End();

private:
    struct Entry {
        long frame;
        float ms;
        const char* phase;
    };
    std::string file_;
    std::vector<Entry> entries_;
    std::chrono::steady_clock::time_point start_;
    uint64_t assetWork_ = 0;
    long frame_ = 0;
};

}  // namespace scr
