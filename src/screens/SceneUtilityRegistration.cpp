/*
 * Fills two registries at start-up: one lets templates create a component from its type name, the
 * other lets scene events call an operation by name on a given type. The strings are what content
 * refers to, so changing one here breaks the templates that use it. A new component needs an entry
 * in the first, and one in the second if events are to call it.
 */
#include "screens/SceneUtilityRegistration.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneEventRegistry.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "screens/AnimationClipRandomRange.h"
#include "screens/ButtonClickEvent.h"
#include "screens/CheckMark.h"
#include "screens/FollowPosition.h"
#include "screens/ParentAttaching.h"
#include "screens/Rotate.h"
#include "screens/SkeletonAnimationQueuing.h"
#include "screens/Trigger.h"
#include "screens/TweenActions.h"

namespace scr {

namespace {
// Enters a tween action in both registries with one call, so a new action cannot end up creatable
// but not playable from an event. T has to derive from TweenAction, whose ForcePlayTween is bound.
template <class T>
void RegisterTweenAction(const char* name) {
    eng::ComponentRegistry::Register<T>(name);
    eng::SceneEventRegistry::Register<T>("ForcePlayTween", &TweenAction::ForcePlayTween);
}
}  // namespace

void RegisterSceneUtilityComponents() {
    using eng::ComponentRegistry;
    RegisterTweenAction<TweenColorSpriteRenderer>("TweenColorSpriteRenderer");
    RegisterTweenAction<TweenRotate>("TweenRotate");
    RegisterTweenAction<TweenScale>("TweenScale");
    RegisterTweenAction<TweenTranslate>("TweenTranslate");
    RegisterTweenAction<TweenSequence>("TweenSequence");
    ComponentRegistry::Register<Trigger>("Trigger");
    ComponentRegistry::Register<FollowPosition>("FollowPosition");
    ComponentRegistry::Register<ParentAttaching>("ParentAttaching");
    ComponentRegistry::Register<Rotate>("Rotate");
    ComponentRegistry::Register<SkeletonAnimationQueuing>("SkeletonAnimationQueuing");
    ComponentRegistry::Register<AnimationClipRandomRange>("AnimationClipRandomRange");
    ComponentRegistry::Register<CheckMark>("CheckMark");
    ComponentRegistry::Register<CheckMarkStage>("CheckMarkStage");

    RegisterButtonClickEvents();
    eng::SceneEventRegistry::RegisterObjectOperations();
    // The engine's Button, AudioSource and Animator get just their operations here; this function
    // does not register them as components.
    eng::SceneEventRegistry::Register<eng::Button>("SetInteractable", &eng::Button::SetInteractable);
    eng::SceneEventRegistry::Register<ParentAttaching>("Execute", &ParentAttaching::Execute);
    eng::SceneEventRegistry::Register<CheckMark>("PlayAnimation", &CheckMark::PlayAnimation);
    // Operations are entered per type, so CheckMarkStage has its own entry although the method
    // bound is CheckMark's.
    eng::SceneEventRegistry::Register<CheckMarkStage>("PlayAnimation", &CheckMark::PlayAnimation);
    eng::SceneEventRegistry::Register<eng::AudioSource>("Play", &eng::AudioSource::Play);
    eng::SceneEventRegistry::Register<eng::AudioSource>("Stop", &eng::AudioSource::Stop);
    // Play needs an argument, so a small function unpacks it. The declared String type has to
    // match the stringValue field it reads.
    eng::SceneEventRegistry::RegisterFunction<eng::Animator>(
        "Play", eng::SceneEventArgumentType::String,
        [](eng::Animator& a, const eng::SceneEventArgument& arg) { a.Play(arg.stringValue); });
}

}  // namespace scr
