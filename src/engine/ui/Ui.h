// The UI module's start-up.
//
// Call eng::ui::Init() once at start-up, after eng::gfx::Init(): it registers the
// components templates may name (RectTransform, Canvas, CanvasScaler, CanvasGroup, Image,
// Text, Button, InputField, Animator, RectMask, ScrollRect), the asset loaders (Font from
// .font.json / .ttf / .ttc / .otf, AnimatorController from .controller.json), draws the canvases in
// the frame renderer's overlay pass, dispatches eng::Input's pointer events through the
// EventSystem, and shows eng::Toast messages. eng::ui::Shutdown() at the end (the app
// as it quits, a test in its TearDown) takes the Toast handler back, so messages go to
// the log again; the registrations stay, and Init after Shutdown shows toasts again.
// Calling Init twice without Shutdown does nothing more.
// Tests that only lay out, raycast or render a canvas by hand need none of it.
#pragma once

namespace eng::ui {
void Init();
void Shutdown();
}  // namespace eng::ui
