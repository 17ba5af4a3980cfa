/*
 * Lets templates attach scene-event calls to button clicks by giving the engine's Button a factory
 * for bindings that hold and raise a SceneEvent.
 */
#include "screens/ButtonClickEvent.h"

#include "engine/core/Fields.h"

namespace scr {

namespace {
class SceneEventClickBinding : public eng::ButtonClickBinding {
public:
    eng::SceneEvent event;
    void Reflect(eng::FieldVisitor& f, const char* name) override { f.Field(name, event.calls); }
    void Raise() override { event.Raise(); }
};
}  // namespace

void RegisterButtonClickEvents() {
    eng::Button::SetClickBindingFactory([] { return std::make_unique<SceneEventClickBinding>(); });
}

eng::SceneEvent* ClickEventOf(eng::Button& button) {
    // The cast also yields null when the binding is of another kind.
    auto* b = dynamic_cast<SceneEventClickBinding*>(button.clickBinding());
    return b ? &b->event : nullptr;
}

}  // namespace scr
