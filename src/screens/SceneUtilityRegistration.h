// Registers the scene utility components (tween actions, Trigger, FollowPosition,
// ParentAttaching, Rotate, SkeletonAnimationQueuing, AnimationClipRandomRange, CheckMark,
// CheckMarkStage) with the template reader, and the operations that scene events may call
// (theirs, GameObject SetActive / Destroy, Animator Play, AudioSource Play / Stop, Button
// SetInteractable), and the Button "onClick" call list (ButtonClickEvent.h).
// Call once at start-up; calling again only re-registers the same entries.
#pragma once

namespace scr {

void RegisterSceneUtilityComponents();

}  // namespace scr
