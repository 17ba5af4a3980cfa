#include "engine/platform/Autoplay.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace eng::Autoplay {
namespace {

// A scene's objects get Awake when it loads and Start on the first frame.
constexpr int kClaimFrames = 2;
// 30 s of game time at 60 fps: far longer than any stroke or level load.
constexpr int kDefaultStallFrames = 1800;

struct State {
    int count = 0;
    std::string player;
    int framesChecked = 0;
    int framesSinceProgress = 0;
    int stallFrames = kDefaultStallFrames;
    Verdict finished = Verdict::Running;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void Begin(int count) {
    // The stall limit outlives the reset, so SetStallFrames may come before Begin.
    const int stall = S().stallFrames;
    S() = State{};
    S().count = std::max(0, count);
    S().stallFrames = stall;
}

Verdict Check() {
    State& s = S();
    if (s.count <= 0) return Verdict::Off;
    if (s.finished != Verdict::Running) return s.finished;
    ++s.framesChecked;
    if (s.player.empty()) return s.framesChecked >= kClaimFrames ? Verdict::Unclaimed : Verdict::Running;
    return ++s.framesSinceProgress > s.stallFrames ? Verdict::Stalled : Verdict::Running;
}

bool Requested() { return S().count > 0; }
int Count() { return S().count; }
void Claim(const std::string& player) { S().player = player.empty() ? "player" : player; }
const std::string& Player() { return S().player; }
void Progress() { S().framesSinceProgress = 0; }

void Finish(bool succeeded) {
    S().finished = succeeded ? Verdict::Succeeded : Verdict::Failed;
    Engine::Get().RequestQuit();
}

int ClaimFrames() { return kClaimFrames; }
int StallFrames() { return S().stallFrames; }
void SetStallFrames(int frames) { S().stallFrames = std::max(1, frames); }

}  // namespace eng::Autoplay
