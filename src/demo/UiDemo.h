// The "ui-demo" scene: a panel with buttons, a radial fill, a fading group and one line of
// text in each of the game's 13 languages. The "scroll-demo" scene: a scroll view over a
// grid of 312 numbered cells, with a line saying how many graphics the last frame drew.
// RegisterUiDemoScene adds both to the scene list (they need eng::ui::Init for drawing and
// input). Game-shaped (the game's languages, its level-grid size), so it lives beside the
// drawing demo, not in the engine.
#pragma once

#include <string>
#include <vector>

namespace eng {
class Scene;
}

namespace scr {

struct LanguageLine {
    const char* lang;  // fontconfig language code
    const char* text;  // a sample in that language
};
// One sample line per game language, in the order of the game's language table.
const std::vector<LanguageLine>& DemoLanguageLines();

void BuildUiDemoScene(eng::Scene& scene);
void BuildScrollDemoScene(eng::Scene& scene);
void RegisterUiDemoScene();

}  // namespace scr
