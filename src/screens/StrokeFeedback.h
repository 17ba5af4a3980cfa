// StrokeFeedback: shows the player why a stroke failed, for `seconds` after it is undone.
//
// Each point that had to stay and that the stroke touched gets a red ring where it lies,
// fading out; a stroke that left part of what it had to erase shakes the level's picture
// and shows one line (`line`, a group with its text). The points that had to be erased are
// never shown. The judgement and its sound are the erasing controller's, made before this
// is told. Nothing here takes input (rings are sprites, the line has no raycast target),
// and the next press clears everything before the erasing controller draws or tests
// anything, so the picture is back in place for the stroke's first frame.
//     {"type": "StrokeFeedback", "erasingController": "Erasing", "game": "Game",
//      "ringSprite": "art/erase/keep_mark.sprite.json", "line": "Hud/StrokeHint", "camera": "Main Camera"}
// The rings and the shake belong to the level's picture (its root object), so they move
// and vanish with it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "erase/ErasingController.h"
#include "game/GameController.h"

namespace scr {

class StrokeFeedback : public eng::Component {
public:
    eng::Ref<ErasingController> erasingController;
    eng::Ref<GameController> game;
    std::shared_ptr<eng::Sprite> ringSprite;
    int ringSortingOrder = 110;
    eng::Ref<eng::CanvasGroup> line;
    // The line sits over the picture at this world height (the camera places it).
    eng::Ref<eng::Camera> camera;
    float lineWorldY = -2.55f;
    float seconds = 0.8f;
    float shakeAmplitude = 0.15f;  // world units
    float shakeSeconds = 0.35f;

    void OnStrokeFailed(const StrokeFailure& failure);
    // Everything shown goes at once; the picture is back where it was.
    void Clear();

    bool showing() const { return showing_; }
    // The rings now on screen (for tests).
    std::vector<eng::Vec2> RingPositions() const;
    float elapsed() const { return elapsed_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override { Clear(); }
    void Reflect(eng::FieldVisitor& f) override;

private:
    void Apply();
    void PlaceLine();

    bool showing_ = false;
    bool shaking_ = false;
    bool lineShown_ = false;
    float elapsed_ = 0;
    std::vector<eng::Ref<eng::GameObject>> rings_;
    eng::Ref<eng::Transform> picture_;
    eng::Vec3 rest_{0};
};

void RegisterStrokeFeedback();

}  // namespace scr
