// HintController: makes the layers a hint points at pulse, by animating their alpha.
//
//     hint->SetTargets(stage.hintMasks);   // sprite and skeletal renderers of those masks
//     hint->PlayAnimation();               // endless pulse: 1 -> 0 over `duration`, again
//     hint->StopAnimation();               // colours back, alpha eases back to 1
//     hint->ClearTargets();                // between levels
// The game controller stops the pulse while a finger is down and plays it again on release.
// `animationCurve` eases each cycle: keys (0, 0), (0.5, 1), (1, 0) fade the layers out and
// back within one cycle, a blink every `duration` seconds.
// Traps: SetTargets replaces the earlier targets (their colours are given back first);
// the targets are weak, so a layer destroyed with its level is simply skipped. Playing
// while a pulse or a fade runs kills it first: only one tween ever moves the alpha.
#pragma once

#include <map>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Component.h"
#include "engine/gfx/Renderer.h"
#include "engine/tween/Tween.h"
#include "erase/RendererMask.h"

namespace scr {

class HintController : public eng::Component {
public:
    eng::AnimationCurve animationCurve;
    float duration = 1.5f;

    // The range designers may give `duration`, in seconds.
    static constexpr float kMinDuration = 0.2f;
    static constexpr float kMaxDuration = 5.0f;

    void SetTargets(const std::vector<eng::Ref<RendererMask>>& rendererMasks);
    void PlayAnimation();
    void StopAnimation();
    void ClearTargets();

    float alphaValue() const { return alpha; }
    size_t targetCount() const { return spriteRenderers.size() + skeletonAnimations.size(); }
    bool pulsing() const { return mainTween.IsActive(); }
    bool fadingBack() const { return stopTween.IsActive(); }

    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    static void KillTween(eng::Tween& tween);
    void OnTweenUpdate();
    // Every target back to the colour it had when taken (opaque white when unknown).
    void RestoreColours();

    std::vector<eng::Ref<eng::SpriteRenderer>> spriteRenderers;
    std::vector<eng::Ref<eng::SkeletonAnimation>> skeletonAnimations;
    eng::Tween mainTween;
    eng::Tween stopTween;
    float alpha = 0;
    std::map<int, eng::Rgba> colorDictionary;
};

}  // namespace scr
