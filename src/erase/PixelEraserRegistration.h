// Start-up of the pixel eraser for content: registers its template components
// (BoxCollider2D, ObjectEraser, LevelControl, HintObject, PixelEraserDriver). Call once
// after eng::gfx::Init() and eng::ui::Init() (the Animator its hints and won looks
// drive); calling it again does nothing harmful.
#pragma once

namespace scr {
void RegisterPixelEraserComponents();
}  // namespace scr
