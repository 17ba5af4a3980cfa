// LevelButtonBase: what both level-select cells hold (LevelViewButton on the normal grid,
// EventLevelViewButton on the event grid): the number label, the frame, the icon and the
// level the cell stands for. The cell's Button calls the subclass's "ButtonPressed".
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace scr {

class LevelButtonBase : public eng::Component {
  public:
    eng::Ref<eng::Text> text;
    eng::Ref<eng::Image> btnImage;
    eng::Ref<eng::Image> image;
    eng::Ref<eng::RectTransform> rectTransform;
    int level = 1;

    void Awake() override;
    void Reflect(eng::FieldVisitor& f) override;
};

// The common step of both cells: store the choice, then let the HUD's level-load
// sequence hide the change (no rating prompt) with `closeGrid` as its preload step, and
// send "select_level".
// False (nothing done, no sound) when `level` is past `reachable`.
bool ChooseLevel(int level, int reachable, bool eventTrack, std::function<void()> closeGrid);

}  // namespace scr
