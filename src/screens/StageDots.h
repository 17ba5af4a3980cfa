// StageDots: the stages of a multi-stage level, one dot each, under the description.
//
//     {"type": "StageDots", "dotSprite": "art/ui/dot.png", "follow": "Hud/Top/Description"}
//     dots->Show(1, 3);   // stage 1 done, stage 2 being played, stage 3 ahead
// Stages done are filled, the one being played is brighter and a little larger, the
// rest are pale. A level of one stage shows no dots. When `follow` is set the row sits
// `gap` canvas units under that text's drawn lines (they wrap to one, two or three).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Sprite.h"
#include "engine/math/Types.h"

namespace eng {
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace scr {

class StageDots : public eng::Component {
public:
    std::shared_ptr<eng::Sprite> dotSprite;
    float dotSize = 30;
    float spacing = 50;
    float currentScale = 1.3f;
    eng::Rgba doneColor{0.353f, 0.196f, 0.078f, 1};
    eng::Rgba currentColor{0.949f, 0.549f, 0.157f, 1};
    eng::Rgba aheadColor{0.353f, 0.196f, 0.078f, 0.25f};
    eng::Ref<eng::Text> follow;
    float gap = 18;

    // `done` stages completed of `count`; count < 2 hides the row.
    void Show(int done, int count);
    int shownCount() const { return shown_; }
    // How dot i looks now (for tests): 0 done, 1 current, 2 ahead, -1 not shown.
    int Look(int i) const;

    void LateUpdate() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Image* Dot(int i);
    std::vector<eng::Ref<eng::Image>> dots_;
    int shown_ = 0;
    int done_ = 0;
};

void RegisterStageDots();

}  // namespace scr
