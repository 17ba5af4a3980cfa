// The "ui-demo" scene: a panel with buttons, a radial fill, a fading group and one line of
// text in each of the game's 13 languages. RegisterUiDemoScene adds it to the scene list
// (it needs ui::Init for drawing and input).
#pragma once

#include <string>
#include <vector>

namespace eng {

class Scene;

namespace ui {

struct LanguageLine {
    const char* lang;  // fontconfig language code
    const char* text;  // a sample in that language
};
// One sample line per game language, in the order of the game's language table.
const std::vector<LanguageLine>& DemoLanguageLines();

void BuildUiDemoScene(Scene& scene);
void RegisterUiDemoScene();

}  // namespace ui
}  // namespace eng
