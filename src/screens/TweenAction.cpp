/*
 * Carries the part of a scene-made tween that does not depend on what moves: its settings, event
 * hookup, autoplay and cleanup. A kind's PlayTween must put its new tween in `tween` before it
 * calls SubcribeEvents, which works on that field; OnDisable kills whatever the field holds at
 * that moment.
 */
#include "screens/TweenAction.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "screens/ObjectPath.h"

namespace scr {

void TweenAction::SubcribeEvents() {
    tween.SetDelay(delay).SetEase(curve).SetLoops(loop, loopType);
    // The tween may outlive this component inside a sequence: look it up through a Ref.
    eng::Ref<TweenAction> self = this;
    if (useStartEvent)
        tween.OnStart([self] {
            if (self) self->StartEvent.Raise();
        });
    if (usePlayEvent)
        tween.OnPlay([self] {
            if (self) self->PlayEvent.Raise();
        });
    if (useCompleteEvent)
        tween.OnComplete([self] {
            if (self) self->CompleteEvent.Raise();
        });
}

void TweenAction::Awake() {
    if (playOnAwake) PlayTween();
}

void TweenAction::OnDisable() {
    if (tween.IsActive()) tween.Kill();
    // Leaves currentTween() with an empty handle instead of one to a killed tween.
    tween = eng::Tween();
}

void TweenAction::WarnMissing(const char* kind, const char* field) {
    if (warnedMissing_) return;
    warnedMissing_ = true;
    eng::Log::Warning(kind, " on \"", ObjectPath(gameObject()), "\" has no ", field, "; nothing moves");
}

void TweenAction::Reflect(eng::FieldVisitor& f) {
    f.Field("playOnAwake", playOnAwake);
    f.Field("curve", curve);
    f.Field("duration", duration);
    f.Field("delay", delay);
    f.Field("loop", loop);
    // -1 is itself valid, so only lower numbers are refused: -3 is reported and becomes 1.
    if (loop < -1) {
        f.Reject("loop", "expected -1 (endless) or a number of loops");
        loop = 1;
    }
    f.Field("loopType", loopType, eng::LoopTypeNames());
    // Compared as an int, because the field could hold a number that matches no enumerator; the
    // list of names sets the upper bound.
    if (const int t = static_cast<int>(loopType); t < 0 || t >= static_cast<int>(eng::LoopTypeNames().size())) {
        f.Reject("loopType", "expected Restart, Yoyo or Incremental");
        loopType = eng::LoopType::Restart;
    }
    f.Field("useStartEvent", useStartEvent);
    f.Field("StartEvent", StartEvent.calls);
    f.Field("usePlayEvent", usePlayEvent);
    f.Field("PlayEvent", PlayEvent.calls);
    f.Field("useCompleteEvent", useCompleteEvent);
    f.Field("CompleteEvent", CompleteEvent.calls);
}

}  // namespace scr
