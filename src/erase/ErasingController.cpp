/*
 * Turns pointer input into erased masks and a pass or fail judgement. A press stamps at once,
 * while a drag only moves a target; each frame EraseUpdate brings the eraser closer to it, gathers
 * stamp centres and tests the points along the way, and Erase draws the stamps into the brush
 * target and has the masks update. On release, OnPointerUp asks the point manager for the result
 * and either resets points and masks or marks the stage complete. The expected order is
 * Initialize, StartLevel, StartStage, as each builds on the one before.
 */
#include "erase/ErasingController.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Shader.h"
#include "erase/MaskUpdate.h"
#include "shared/GameContext.h"

namespace scr {

int ErasingController::vpMatrixId = eng::Shader::PropertyToID("_VPMatrix");

namespace {
constexpr int kBrushTargetSize = 1024;
// Compared with a squared length, so a gap of up to about 0.032 world units (the root of 0.001)
// leaves the eraser where it is.
constexpr float kMoveThresholdSquared = 0.001f;
}  // namespace

void ErasingController::Initialize() {
    drawPositions.clear();
    drawPositions.reserve(64);
    brushRenderTexture =
        std::make_shared<eng::RenderTexture>(kBrushTargetSize, kBrushTargetSize, 0, eng::TextureFormat::R8);
    brushRenderTexture->Create();
    lastStampRect = {};
    if (!brushController) {
        eng::Log::Error("ErasingController on \"", gameObject()->name(), "\": no brushController set");
    } else {
        // On a first Initialize the event below is not attached yet, so this skin does not reach
        // the brush material here; StartLevel sets the mask texture instead.
        brushController->Initialize();
        // Held by the brush, which may outlive this controller.
        brushController->ApplyPropertyEvent = [self = eng::Ref<ErasingController>(this)] {
            if (!self || !self->brushMaterial || !self->brushController) return;
            auto sprite = self->brushController->GetSprite();
            self->brushMaterial->SetTexture(eng::ShaderIds::MainTex(), sprite ? sprite->texture() : nullptr);
        };
        cachedEraserTransform = &brushController->transform();
    }
    pointDetectManager = PointDetectManager::Current();
    if (!camera) eng::Log::Error("ErasingController on \"", gameObject()->name(), "\": no camera set");
}

void ErasingController::UpdateViewProjection() {
    // The matrix is computed once and kept until StartLevel drops the flag, so moving the camera
    // in between does not change it. Update calls this too, which covers a camera set after
    // StartLevel.
    if (vpMatrixUpdated || !camera) return;
    viewProjectionMatrix = camera->projectionMatrix() * camera->worldToCameraMatrix();
    if (brushMaterial) brushMaterial->SetMatrix(vpMatrixId, viewProjectionMatrix);
    vpMatrixUpdated = true;
    RendererMask::projectionViewMatrix = viewProjectionMatrix;
}

void ErasingController::StartLevel() {
    isCompleted = false;
    // The camera may have been fitted again between levels (screens/CameraSetup.h).
    vpMatrixUpdated = false;
    UpdateViewProjection();
    if (brushRenderTexture) {
        eng::ActiveTargetScope keep(brushRenderTexture.get());
        eng::Graphics::ClearRenderTarget(false, true, eng::Clear());
    }
    // Goes with the full clear above: the rectangle must describe what the target holds, which is
    // now nothing.
    lastStampRect = {};
    ShowEraser(false);
    if (uvSpaceMaskMaterial) uvSpaceMaskMaterial->SetTexture(eng::ShaderIds::MainTex(), brushRenderTexture);
    if (brushMaterial && brushController) {
        auto sprite = brushController->GetSprite();
        brushMaterial->SetTexture(eng::ShaderIds::MainTex(), sprite ? sprite->texture() : nullptr);
    }
}

// Resets the completed flag as StartLevel does, so several stages can follow one StartLevel. Null
// masks are tolerated here and in the later loops over the list.
void ErasingController::StartStage(const std::vector<eng::Ref<RendererMask>>& masks) {
    isCompleted = false;
    rendererMasks = masks;
    for (auto& mask : rendererMasks) {
        if (!mask) continue;
        mask->UpdateMatrix();
        mask->Initialize();
        mask->ResetMask();
        mask->uvSpaceMaskMaterial = uvSpaceMaskMaterial;
    }
}

// Looks the manager up again if Initialize has not found one. With no manager at all the flag is
// dropped, not remembered for later.
void ErasingController::EnableHintMode(bool flag) {
    if (!pointDetectManager) pointDetectManager = PointDetectManager::Current();
    if (pointDetectManager) pointDetectManager->invalidPointsDisabled = flag;
}

eng::Vec2 ErasingController::WorldPositionOf(eng::Vec2 screenPosition) const {
    // Without a camera the screen position is ignored and the offset alone is returned.
    if (!camera) return eng::Vec2(brushOffset);
    const eng::Vec3 w = camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0}) + brushOffset;
    return {w.x, w.y};
}

// The inverse of WorldPositionOf, so the offset is taken off before projecting. With an offset of
// (0, 0.5), an eraser wanted at (1, 2) is projected from (1, 1.5), and a pointer there brings it
// back to (1, 2).
eng::Vec2 ErasingController::ScreenPositionFor(eng::Vec2 world) const {
    if (!camera) return world;
    const eng::Vec3 s = camera->WorldToScreenPoint(eng::Vec3(world, 0) - eng::Vec3(brushOffset.x, brushOffset.y, 0));
    return {s.x, s.y};
}

void ErasingController::ShowEraser(bool show) {
    if (cachedEraserTransform) cachedEraserTransform->gameObject()->SetActive(show);
}

void ErasingController::SetEraserPosition(eng::Vec2 p) {
    // A world point is written as a local position, so the eraser's parent must have no offset,
    // rotation or scale of its own.
    if (cachedEraserTransform) cachedEraserTransform->SetLocalPosition({p.x, p.y, 0});
}

static float DetectRadius(const eng::Ref<EraseBrushController>& b) { return b ? b->detectPointRadius : 0.0f; }

void ErasingController::OnPointerDown(eng::Vec2 screenPosition) {
    if (StrokeStartingEvent) StrokeStartingEvent();
    ++pointerDownCount;
    ShowEraser(true);
    const eng::Vec2 p = WorldPositionOf(screenPosition);
    // Setting both positions makes the eraser jump to the press instead of gliding from where the
    // last stroke ended. The point is tested with a circle, as there is no segment yet, and
    // stamped right away, so a tap without a drag still erases.
    eraserPositionTarget = eraserPositionCurrent = p;
    SetEraserPosition(p);
    drawPositions.push_back(p);
    if (pointDetectManager) pointDetectManager->CheckCircle(p, DetectRadius(brushController));
    if (PointerDownEvent) PointerDownEvent();
    Erase();
}

void ErasingController::OnPointerDrag(eng::Vec2 screenPosition) {
    // Only the latest target counts: several drags within one frame give a single straight move in
    // the next Update.
    eraserPositionTarget = WorldPositionOf(screenPosition);
}

void ErasingController::Update() {
    UpdateViewProjection();
    if (pointerDownCount > 0) EraseUpdate();
}

void ErasingController::EraseUpdate() {
    const eng::Vec2 d = eraserPositionTarget - eraserPositionCurrent;
    if (!(glm::dot(d, d) > kMoveThresholdSquared)) return;
    // The step is a share of the remaining gap, capped at 1 so that a long frame lands on the
    // target and does not overshoot. With a factor of 10 and a frame of 0.02 s, t is 0.2: a gap of
    // 1 unit closes by 0.2, then by 0.16, and so on down to the threshold.
    const float t = std::min(1.0f, interpolateFactor * eng::Time::deltaTime);
    const eng::Vec2 start = eraserPositionCurrent;
    eraserPositionCurrent = start + d * t;
    SetEraserPosition(eraserPositionCurrent);
    const eng::Vec2 s = eraserPositionCurrent - start;
    const float len = glm::length(s);
    if (len > 0 && brushDragDistance > 0) {
        const eng::Vec2 dir = s / len;
        // A spacing set too fine in code, or a move across the whole picture, costs at
        // most the cap: past it the stamps spread out evenly over the same path.
        const float spacing = std::max(brushDragDistance, len / kMaxStampsPerFrame);
        // With a spacing of 0.1 and a move of 0.25, n is 2: stamps at 0.1 and 0.2, then the end
        // point after the loop. Staying one below the cap leaves room for that end stamp.
        const int n = std::min(static_cast<int>(len / spacing), kMaxStampsPerFrame - 1);
        for (int i = 1; i <= n; ++i) drawPositions.push_back(start + dir * (spacing * static_cast<float>(i)));
    }
    drawPositions.push_back(eraserPositionCurrent);
    // Tests the whole segment rather than the stamps, so a point lying between two stamps is not
    // missed.
    if (pointDetectManager) pointDetectManager->CheckLine(start, eraserPositionCurrent, DetectRadius(brushController));
    Erase();
}

void ErasingController::Erase() {
    if (!isCompleted && !drawPositions.empty() && brushController && brushRenderTexture) {
        brushController->UpdateMesh(drawPositions);
        const bool fast = RendererMask::updateMode == RendererMask::UpdateMode::Fast;
        {
            eng::ActiveTargetScope keep(brushRenderTexture.get());
            // The target holds only last frame's stamps, so clearing their area clears it all.
            if (fast)
                ClearRect(*brushRenderTexture, lastStampRect);
            else
                eng::Graphics::ClearRenderTarget(false, true, eng::Clear());
            // Taken after the clear, so that DirtySince below reports the area of the new stamps
            // and not the area just cleared.
            const uint64_t before = brushRenderTexture->version();
            // DrawStamps serves only the shader named "brush" in fast mode; other cases take the
            // general draw, with an identity matrix because the vertices are already in world
            // space.
            if (fast && brushMaterial && brushMaterial->shader() && brushMaterial->shader()->name() == "brush") {
                static const int useRed = eng::Shader::PropertyToID("_UseRed");
                const auto tex = brushMaterial->GetTexture(eng::ShaderIds::MainTex());
                DrawStamps(*brushRenderTexture, *brushController->brushMesh,
                           brushMaterial->GetMatrix(vpMatrixId, eng::Graphics::ViewProjection()),
                           tex && !tex->empty() ? tex.get() : nullptr, brushMaterial->GetFloat(useRed) > 0.5f);
            } else if (brushMaterial && brushMaterial->SetPass(0)) {
                eng::Graphics::DrawMeshNow(*brushController->brushMesh, eng::Mat4(1));
            }
            lastStampRect = brushRenderTexture->DirtySince(before);
        }
        // Published before the loop, so that the mask updates see this frame's stamp area and not
        // the previous one.
        RendererMask::brushStampRect = lastStampRect;
        for (auto& mask : rendererMasks)
            if (mask) mask->UpdateMask();
    }
    // Emptied even when nothing was drawn, as after completion; otherwise the leftover stamps
    // would appear in the next stage's first draw.
    drawPositions.clear();
}

void ErasingController::PlaySound(bool completed) {
    const JudgementSounds* sounds = GameContext::Of(*this).Find<JudgementSounds>();
    // Without a JudgementSounds in the game context the judgement is silent; either of its two
    // callbacks may be unset.
    if (!sounds) return;
    if (sounds->play) sounds->play(completed);
    if (sounds->observer) sounds->observer(completed);
}

void ErasingController::OnEnable() { eng::EventSystem::Get().AddWorldReceiver(this); }
void ErasingController::OnDisable() { eng::EventSystem::Get().RemoveWorldReceiver(this); }

void ErasingController::OnPointerUp(eng::Vec2 screenPosition) {
    // Clamped so that a release without a press cannot leave -1, which the next press would raise
    // only to 0, and Update would then not move the eraser.
    pointerDownCount = std::max(0, pointerDownCount - 1);
    eraserPositionTarget = WorldPositionOf(screenPosition);
    // One last smoothing step, whose stretch still counts in the judgement. The eraser may stop
    // short of the release point: with t at 0.2 it covers a fifth of what is left.
    EraseUpdate();
    ShowEraser(false);
    if (!isCompleted) {
        int remaining = 0, removedInvalid = 0;
        if (pointDetectManager) pointDetectManager->GetResults(remaining, removedInvalid);
        // One valid point left or one invalid point touched is enough to fail. Without a manager
        // both counts stay 0 and the stroke passes.
        if (remaining > 0 || removedInvalid >= 1) {
            StrokeFailure failure;
            failure.validPointsLeft = remaining;
            // The touched points are collected before ResetPoints below puts the points back.
            if (pointDetectManager && removedInvalid > 0)
                failure.touchedInvalidPoints = pointDetectManager->ErasedPoints(false);
            PlaySound(false);
            if (pointDetectManager) pointDetectManager->ResetPoints();
            for (auto& mask : rendererMasks)
                if (mask) mask->ResetMask();
            if (StrokeFailedEvent) StrokeFailedEvent(failure);
        } else {
            // Set before the sound and the events, so that their listeners read the new state.
            // From here on Erase draws nothing and releases are not judged until StartStage or
            // StartLevel resets the flag.
            isCompleted = true;
            PlaySound(true);
            if (pointDetectManager) pointDetectManager->Clear();
            if (StageCompletedEvent) StageCompletedEvent();
        }
    }
    // Raised last on every release, judged or not, so a listener can read the outcome.
    if (PointerUpEvent) PointerUpEvent();
}

void ErasingController::OnDestroy() {
    drawPositions = {};
    // The uv-space material may still refer to this target after StartLevel, so it is released
    // explicitly and not just by dropping the pointer.
    if (brushRenderTexture) brushRenderTexture->Release();
    brushRenderTexture.reset();
}

void ErasingController::Reflect(eng::FieldVisitor& f) {
    f.Field("camera", camera);
    f.Field("uvSpaceMaskMaterial", uvSpaceMaskMaterial);
    f.Field("brushMaterial", brushMaterial);
    f.Field("brushDragDistance", brushDragDistance);
    // The negated comparison refuses NaN as well. A value assigned in code does not pass through
    // here, so EraseUpdate limits the stamp count itself.
    if (!(brushDragDistance >= kMinBrushDragDistance))
        f.Reject("brushDragDistance", "must be at least " + std::to_string(kMinBrushDragDistance) +
                                          " world units, got " + std::to_string(brushDragDistance));
    f.Field("brushController", brushController);
    f.Field("brushOffset", brushOffset);
    f.Field("interpolateFactor", interpolateFactor);
}

}  // namespace scr
