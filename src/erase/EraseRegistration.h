// Start-up of the erasing engine for content: registers its template components
// (PointCollection, PointDetectManager, EraseBrushController, ErasingController, the three
// mask kinds, RenderTextureCache, EraseAutoplayer) and the skin asset loaders. Call once
// after eng::gfx::Init() and the anim module's registration; again does nothing harmful.
#pragma once

namespace scr {
void RegisterEraseComponents();
}  // namespace scr
