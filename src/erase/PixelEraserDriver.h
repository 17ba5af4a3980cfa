// PixelEraserDriver: lets the finger (or mouse) erase a picture made of ObjectErasers and
// judges each stroke, so a pixel-erasing level can be played.
//
// A stroke runs from press to release of one pointer. An eraser joins the stroke at the
// first point that falls in its hit rectangle (CheckCollision) and from then on gets every
// point of it. At release every eraser is judged (Checkdone, once each): when all agree
// (objects to erase erased enough, objects that must stay unspoiled) the level control
// switches to the won look; otherwise every eraser goes back to its untouched picture.
// After `hintDelay` seconds without a stroke the erasers' hints play; a press stops them.
// Template: {"type": "PixelEraserDriver", "erasers": ["Pic/Mud", "Pic/Flower"],
//            "levelControl": "Pic", "erSize": 16, "hintDelay": 4}
// camera empty: Camera::main().
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Camera.h"
#include "erase/LevelControl.h"
#include "erase/ObjectEraser.h"

namespace scr {

class PixelEraserDriver : public eng::Component {
public:
    std::vector<eng::Ref<ObjectEraser>> erasers;
    eng::Ref<LevelControl> levelControl;
    eng::Ref<eng::Camera> camera;
    int erSize = 16;      // brush radius in texture pixels
    float hintDelay = 4;  // seconds without a stroke before hints play; 0 or less: never

    // The stroke, in world points; Update feeds these from the pointer.
    void BeginStroke(eng::Vec2 world);
    void MoveStroke(eng::Vec2 world);
    // Judges the stroke; true when the level was won by it.
    bool EndStroke(eng::Vec2 world);

    bool won() const { return won_; }
    bool stroking() const { return stroking_; }

    void Update() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    void Touch(eng::Vec2 world);
    void SetHints(bool on);

    std::vector<eng::Ref<ObjectEraser>> joined_;
    bool stroking_ = false;
    bool won_ = false;
    bool hinting_ = false;
    int pointer_ = 0;
    float idle_ = 0;
};

}  // namespace scr
