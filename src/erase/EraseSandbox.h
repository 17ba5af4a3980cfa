// EraseSandbox: the scene "erase-sandbox", a playground for the erasing engine with one
// erasable layer of each mask kind (sprite, skeletal, skinned), valid and invalid points
// and the eraser with a skin. Play it with the mouse; every judgement goes to the log.
// With --autoplay the built-in player solves the stage and prints one summary line.
//     scr::RegisterEraseSandboxScene();        // once, after RegisterEraseComponents()
//     eng::SceneManager::LoadScene("erase-sandbox");
// The scene is content (erase/sandbox.json); this component drives it like the game
// controller would: skin, Initialize, StartLevel, StartStage.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "erase/EraserProperty.h"
#include "erase/ErasingController.h"

namespace scr {

class EraseSandbox : public eng::Component {
public:
    eng::Ref<ErasingController> controller;
    std::vector<eng::Ref<RendererMask>> rendererMasks;
    std::shared_ptr<EraserPropertyPool> eraserPool;
    std::string eraserId = "eraser_0";
    // Stages for the built-in player; 0 = off (the command line's --autoplay when set).
    int autoplay = 0;

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

    int strokes() const { return strokes_; }
    int failures() const { return failures_; }

private:
    eng::Routine Run();
    void StartAutoplay();
    int strokes_ = 0, failures_ = 0;
};

void RegisterEraseSandboxScene();

}  // namespace scr
