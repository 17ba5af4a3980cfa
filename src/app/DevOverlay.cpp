/*
 * Measures frame times and, when switched on, draws them as a label over a copy of the finished
 * frame. The main loop calls FrameStart, AfterStep and FrameEnd around each engine step, then
 * Compose just before presenting. Timing goes on while the label is hidden, so F3 can show figures
 * already gathered. The label's text changes about twice a second, and its pixels are kept between
 * changes.
 */
#include "app/DevOverlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/RenderTargets.h"
#include "app/TextAlpha.h"
#include "engine/platform/Input.h"

namespace scr {
namespace {
constexpr double kWindowSeconds = 0.5;
constexpr int kLabelPixels = 15;
constexpr int kMargin = 8;
}  // namespace

// Without --dump-targets the folder is "render-targets", so F9 has somewhere to write in any run.
DevOverlay::DevOverlay(const eng::CommandLineOptions& o)
    : show_(o.fpsOverlay), targetsDir_(o.dumpTargetsDir.empty() ? "render-targets" : o.dumpTargetsDir) {}

void DevOverlay::FrameStart() {
    start_ = Clock::now();
    // An interval runs from one start to the next and so includes presenting and pacing. The first
    // frame has no earlier start and opens the measuring window instead.
    if (started_)
        intervalSum_ += std::chrono::duration<double>(start_ - lastStart_).count();
    else
        windowStart_ = start_;
    lastStart_ = start_;
}

void DevOverlay::AfterStep(long frame) {
    if (eng::Input::GetKeyDown(eng::KeyCode::F3)) show_ = !show_;
    if (eng::Input::GetKeyDown(eng::KeyCode::F9)) WriteRenderTargets(targetsDir_, "f" + std::to_string(frame) + "-");
}

void DevOverlay::FrameEnd() {
    const Clock::time_point end = Clock::now();
    workSum_ += std::chrono::duration<double>(end - start_).count();
    // Counts intervals, which the first frame lacks.
    if (started_) ++samples_;
    started_ = true;
    // A first frame longer than half a second ends the window with no interval yet; the samples_
    // test keeps UpdateLabel from dividing by zero.
    if (std::chrono::duration<double>(end - windowStart_).count() >= kWindowSeconds && samples_ > 0) {
        UpdateLabel();
        intervalSum_ = workSum_ = 0;
        samples_ = 0;
        windowStart_ = end;
    }
}

void DevOverlay::UpdateLabel() {
    // Thirty intervals adding up to 0.5 s give 16.67 ms a frame, shown as 60.0 fps.
    const double interval = intervalSum_ / samples_;
    const double work = workSum_ / (samples_ + 1);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.1f fps   %.2f ms a frame   %.2f ms work", interval > 0 ? 1.0 / interval : 0.0,
                  interval * 1000.0, work * 1000.0);
    label_ = buf;
    labelW_ = labelH_ = 0;
    // Empty pixels make DrawLabel render the new text the next time it draws.
    labelPixels_.clear();
}

void DevOverlay::DrawLabel(int width, int height) {
    if (labelPixels_.empty()) {
        TextAlpha t = RenderTextAlpha(label_, kLabelPixels);
        if (t.empty()) return;
        labelW_ = t.width;
        labelH_ = t.height;
        labelPixels_ = std::move(t.alpha);
    }
    // A dark plate behind white text at the bottom edge, centred: the HUD's buttons sit in
    // the corners and the title at the top. Rows count from the bottom (frames are bottom-up).
    const int plateW = std::min(width, labelW_ + 2 * kMargin), plateH = std::min(height, labelH_ + kMargin),
              left = (width - plateW) / 2;
    for (int y = 0; y < plateH; ++y) {
        // `y` counts down from the plate's top while the copy's rows count up, so y = 0 is row
        // plateH - 1. On a 540-pixel frame a label 200 wide gets a plate of 216 starting at 162.
        uint8_t* row = copy_.data() + (static_cast<size_t>(plateH - 1 - y) * width + left) * 4;
        for (int x = 0; x < plateW; ++x) {
            uint8_t* p = row + x * 4;
            const int ly = y - kMargin / 2, lx = x - kMargin;
            const int a = (ly >= 0 && ly < labelH_ && lx >= 0 && lx < labelW_)
                              ? labelPixels_[static_cast<size_t>(ly) * labelW_ + lx]
                              : 0;
            for (int c = 0; c < 3; ++c) {
                // The picture is dimmed to about a quarter, then moved towards white by the text's
                // coverage: 200 becomes 50 where `a` is 0 and 255 where it is 255. The fourth byte
                // stays untouched.
                const int dark = p[c] * 64 / 255;
                p[c] = static_cast<uint8_t>(dark + (255 - dark) * a / 255);
            }
        }
    }
}

eng::FrameView DevOverlay::Compose(const eng::FrameView& frame) {
    if (!show_ || !frame.valid()) return frame;
    if (label_.empty()) label_ = "measuring...";
    copy_.assign(frame.rgba, frame.rgba + static_cast<size_t>(frame.width) * frame.height * 4);
    eng::FrameView v = frame;
    // The label changes while the game's frame may not: the window must present it.
    v.number = 0;
    if (!frame.bottomUp) {
        // The label code writes bottom-up rows; flip a top-down copy into that order.
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(copy_.data() + static_cast<size_t>(frame.height - 1 - y) * frame.width * 4,
                        frame.rgba + static_cast<size_t>(y) * frame.width * 4, static_cast<size_t>(frame.width) * 4);
        v.bottomUp = true;
    }
    DrawLabel(frame.width, frame.height);
    // The view points into copy_, so it holds until the next Compose that draws the label.
    v.rgba = copy_.data();
    return v;
}

}  // namespace scr
