// DevOverlay: the designer's keys in a running game.
//   F3  shows or hides the frame-rate label (bottom centre): frames per second, the time from
//       one frame to the next and the time the game's step took (without presenting,
//       which may wait for the screen), averaged over half a second. --fps starts with it
//       shown.
//   F9  writes every live render target (brush, each mask) as PNG into the --dump-targets
//       folder, or ./render-targets, named after the frame ("f120-brush.png").
//     scr::DevOverlay dev(options);
//     dev.FrameStart();  engine.Step(dt);  dev.AfterStep(frames);  dev.FrameEnd();
//     display->Present(dev.Compose(frame));
// The label is drawn on a copy of the frame, never into the game's own picture.
// Traps: the timings are wall-clock ones: in a headless run they say how fast the
// machine draws, not the 60 steps a second the game believes in.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/platform/CommandLine.h"
#include "engine/platform/Frame.h"

namespace scr {

class DevOverlay {
public:
    explicit DevOverlay(const eng::CommandLineOptions& options);
    void FrameStart();
    // Reads this frame's F3 and F9.
    void AfterStep(long frame);
    void FrameEnd();
    // The frame as it should be shown: the game's own, or a copy with the label on it.
    eng::FrameView Compose(const eng::FrameView& frame);
    bool showing() const { return show_; }
    const std::string& label() const { return label_; }

private:
    using Clock = std::chrono::steady_clock;
    void UpdateLabel();
    void DrawLabel(int width, int height);

    bool show_ = false;
    std::string targetsDir_;
    Clock::time_point start_{}, lastStart_{}, windowStart_{};
    bool started_ = false;
    double intervalSum_ = 0, workSum_ = 0;
    int samples_ = 0;
    std::string label_;
    std::vector<uint8_t> copy_;
    std::vector<uint8_t> labelPixels_;  // coverage, top row first
    int labelW_ = 0, labelH_ = 0;
};

}  // namespace scr
