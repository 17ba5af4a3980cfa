// ToastView: the overlay that shows eng::Toast messages over the game for two seconds.
//
// ui::Init makes it the Toast handler; then eng::Toast::Show("Saved") draws a dark strip
// with the message near the bottom of the screen, above every other canvas. A new
// message replaces the one showing. It runs on real time (a paused game still shows it),
// lives in the scene that survives scene changes, takes no input, and picks a face that
// has every glyph of the message.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace eng {

class Text;
class CanvasGroup;

class ToastView : public Component {
public:
    static constexpr float kDuration = 2.0f;
    static constexpr float kFade = 0.25f;

    static void Show(const std::string& message);
    // The live overlay, or null before the first message (or after Engine::Reset).
    static ToastView* Current();

    const std::string& message() const { return message_; }
    bool isShowing() const { return remaining_ > 0; }
    float remaining() const { return remaining_; }

    void Update() override;

private:
    void Display(const std::string& message);
    void Apply();
    std::string message_;
    float remaining_ = 0;
    Ref<Text> text_;
    Ref<CanvasGroup> group_;
};

}  // namespace eng
