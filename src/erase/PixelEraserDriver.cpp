/*
 * Turns one pointer's press, drags and release into a single erasing stroke and decides at release
 * whether it wins. Update converts screen points to world points and passes them to BeginStroke,
 * MoveStroke and EndStroke, which all clear pixels through Touch. stroking_ gates the later steps,
 * and won_, once set, blocks new strokes and hints.
 */
#include "erase/PixelEraserDriver.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "erase/HintObject.h"

namespace scr {

void PixelEraserDriver::Update() {
    eng::Camera* cam = camera ? camera.get() : eng::Camera::main();
    for (const eng::PointerEvent& e : eng::Input::pointerEvents()) {
        if (!cam) break;
        const eng::Vec2 world(cam->ScreenToWorldPoint({e.position.x, e.position.y, 0}));
        // A second finger pressed during a stroke is ignored, so pointer_ stays on the finger that
        // began it.
        if (e.type == eng::PointerEventType::Down && !stroking_) {
            pointer_ = e.pointerId;
            BeginStroke(world);
        } else if (stroking_ && e.pointerId == pointer_) {
            if (e.type == eng::PointerEventType::Drag) MoveStroke(world);
            if (e.type == eng::PointerEventType::Up) EndStroke(world);
        }
    }
    // idle_ stands still during a stroke and restarts at 0 when one ends; hinting_ keeps the hints
    // from being started again every frame.
    if (stroking_ || won_) return;
    idle_ += eng::Time::deltaTime;
    if (hintDelay > 0 && idle_ >= hintDelay && !hinting_) SetHints(true);
}

void PixelEraserDriver::BeginStroke(eng::Vec2 world) {
    if (won_) return;
    SetHints(false);
    stroking_ = true;
    joined_.clear();
    Touch(world);
}

void PixelEraserDriver::MoveStroke(eng::Vec2 world) {
    if (stroking_) Touch(world);
}

void PixelEraserDriver::Touch(eng::Vec2 world) {
    for (const eng::Ref<ObjectEraser>& e : erasers) {
        if (!e) continue;
        if (std::find(joined_.begin(), joined_.end(), e) == joined_.end()) {
            if (!e->CheckCollision({world, 0})) continue;
            // Starts the eraser's segment at this point; otherwise UpdateTexture would clear a
            // band from where the previous stroke left off.
            e->UpdateLastPos(world);
            joined_.push_back(e);
        }
        // The joining point clears too, so a tap leaves a dot.
        e->UpdateTexture(world, erSize);
    }
}

bool PixelEraserDriver::EndStroke(eng::Vec2 world) {
    if (!stroking_) return false;
    Touch(world);
    stroking_ = false;
    idle_ = 0;
    bool ok = false;
    bool all = true;
    for (const eng::Ref<ObjectEraser>& e : erasers) {
        if (!e) continue;
        const bool done = e->Checkdone();  // every counter is read and zeroed, never skipped
        all = all && done;
        ok = ok || e->isAccept();
    }
    // A win needs at least one object to erase: with only unspoiled objects that must stay, all is
    // true but ok is false, so the pictures are restored.
    ok = ok && all;
    if (ok) {
        won_ = true;
        if (levelControl) levelControl->CallWin();
    } else {
        for (const eng::Ref<ObjectEraser>& e : erasers)
            if (e) e->BackDefault();
    }
    return ok;
}

void PixelEraserDriver::SetHints(bool on) {
    hinting_ = on;
    for (const eng::Ref<ObjectEraser>& e : erasers) {
        if (!e || !e->hintObject) continue;
        if (on)
            e->hintObject->CallHint();
        else
            e->hintObject->CancelHint();
    }
}

void PixelEraserDriver::Reflect(eng::FieldVisitor& f) {
    f.Field("erasers", erasers);
    f.Field("levelControl", levelControl);
    f.Field("camera", camera);
    f.Field("erSize", erSize);
    f.Field("hintDelay", hintDelay);
    if (erSize < 0) {
        f.Reject("erSize", "must not be negative");
        erSize = 0;
    }
}

}  // namespace scr
