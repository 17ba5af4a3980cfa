// ErasingController: turns the finger into erasing and judges each stroke.
//
// Press, drag and release arrive from the pointer dispatch (screen pixels). While a
// finger is down the eraser follows it with smoothing; every moving frame lays stamps
// each `brushDragDistance` along the eraser's path, draws them in one go into the
// screen-wide brush target, lets every mask of the stage add the covered area, and tests
// the detection points along the same path. At release the stroke either completes the
// stage (every valid point erased, no invalid one) or is undone: points and masks reset.
//     ctrl->brushController->eraserProperty = pool->Get(userData.eraserId);
//     ctrl->Initialize();                  // once
//     ctrl->StartLevel();  ctrl->StartStage(stage.rendererMasks);
//     ctrl->StageCompletedEvent = [&] { ... };
//     ctrl->StrokeFailedEvent = [&](const StrokeFailure& f) { ... };  // why, after the undo
// Traps:
// - The camera's matrix is read on the component's first frame and again at every
//   StartLevel: the camera must not move or zoom while a level is played, and no stage
//   may start before that first frame.
// - The eraser object must sit at the scene root (its local position is its world one).
// - Every release judges, also the first of two fingers; a release after completion
//   judges nothing but still raises PointerUpEvent.
// - brushDragDistance is at least kMinBrushDragDistance in templates, and one frame lays
//   at most kMaxStampsPerFrame stamps: a longer move spreads them out evenly instead.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/ui/EventSystem.h"
#include "erase/EraseBrushController.h"
#include "erase/PointDetectManager.h"
#include "erase/RendererMask.h"

namespace scr {

// What a judgement sounds like, for the session (a game-context value): the erasing
// engine knows no audio; the app plugs the game's sounds into `play`, and tools and tests
// that want to know of every judgement sound listen through `observer`.
struct JudgementSounds {
    std::function<void(bool completed)> play;
    std::function<void(bool completed)> observer;
};

// What a failed stroke did, for a screen that shows the player why (the stroke is already
// judged and undone when this is told).
struct StrokeFailure {
    std::vector<eng::Vec2> touchedInvalidPoints;  // world positions of the points that must stay
    int validPointsLeft = 0;                      // what the stroke did not erase
};

class ErasingController : public eng::Component,
                          public eng::IPointerDownHandler,
                          public eng::IDragHandler,
                          public eng::IPointerUpHandler {
public:
    eng::Ref<eng::Camera> camera;
    std::shared_ptr<eng::Material> uvSpaceMaskMaterial;
    std::shared_ptr<eng::Material> brushMaterial;
    float brushDragDistance = 0.04f;
    static constexpr float kMinBrushDragDistance = 0.001f;  // world units
    static constexpr int kMaxStampsPerFrame = 2048;
    eng::Ref<EraseBrushController> brushController;
    eng::Vec3 brushOffset{0};
    float interpolateFactor = 15;
    std::vector<eng::Ref<RendererMask>> rendererMasks;

    std::function<void()> StageCompletedEvent;
    std::function<void()> PointerDownEvent;
    std::function<void()> PointerUpEvent;
    // First thing of every press, before the eraser shows, anything is tested or drawn.
    std::function<void()> StrokeStartingEvent;
    // After a failed stroke has been undone, before PointerUpEvent.
    std::function<void(const StrokeFailure&)> StrokeFailedEvent;

    static int vpMatrixId;

    void Initialize();
    void StartLevel();
    void StartStage(const std::vector<eng::Ref<RendererMask>>& masks);
    bool IsCompleted() const { return isCompleted; }
    void EnableHintMode(bool flag);

    // Pointer events, screen position in pixels (origin bottom-left).
    void OnPointerDown(eng::Vec2 screenPosition);
    void OnPointerDrag(eng::Vec2 screenPosition);
    void OnPointerUp(eng::Vec2 screenPosition);
    // The same, from the engine's pointer dispatch (this object is a world receiver).
    void OnPointerDown(const eng::PointerEventData& e) override { OnPointerDown(e.position); }
    void OnDrag(const eng::PointerEventData& e) override { OnPointerDrag(e.position); }
    void OnPointerUp(const eng::PointerEventData& e) override { OnPointerUp(e.position); }

    // Read-only views for tools, tests and the autoplayer.
    const std::shared_ptr<eng::RenderTexture>& BrushRenderTexture() const { return brushRenderTexture; }
    eng::Vec2 EraserPosition() const { return eraserPositionCurrent; }
    int PointerDownCount() const { return pointerDownCount; }
    // World position the eraser works at for a screen position (finger + offset).
    eng::Vec2 WorldPositionOf(eng::Vec2 screenPosition) const;
    // Screen position whose eraser position is `world` (the inverse, for drivers).
    eng::Vec2 ScreenPositionFor(eng::Vec2 world) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    void UpdateViewProjection();
    void EraseUpdate();
    void Erase();
    void ShowEraser(bool show);
    void SetEraserPosition(eng::Vec2 p);
    void PlaySound(bool completed);

    std::shared_ptr<eng::RenderTexture> brushRenderTexture;
    eng::Vec2 eraserPositionTarget{0};
    eng::Vec2 eraserPositionCurrent{0};
    std::vector<eng::Vec2> drawPositions;
    eng::Ref<PointDetectManager> pointDetectManager;
    bool isCompleted = false;
    int pointerDownCount = 0;
    eng::Mat4 viewProjectionMatrix{1};
    bool vpMatrixUpdated = false;
    eng::Ref<eng::Transform> cachedEraserTransform;
    // Brush texels that last frame's stamps wrote: all that needs clearing next time.
    eng::IntRect lastStampRect;
};

}  // namespace scr
