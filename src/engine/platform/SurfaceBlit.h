// SurfaceBlit: copies a frame into a window's own surface, for presenting without a GPU
// renderer (the frame is drawn on the CPU anyway, so a software GL stack would only add
// memory and one more copy).
//
//     SDL_Surface* s = SDL_GetWindowSurface(window);
//     eng::BlitFrame(frame, s, {area.x, area.y, area.w, area.h});   // flips a bottom-up frame
//     eng::BlitFrameRows(frame, s, dst, 100, 40);                    // only frame rows 100..139
//     SDL_UpdateWindowSurfaceRects(window, &changed, 1);
// The frame lands in `dst` (clipped to the surface), scaled to nearest when the sizes
// differ. 32-bit surfaces of any channel order are written directly; other formats go
// through SDL_ConvertPixels a row at a time. FillBars paints what lies outside `dst`.
// BlitFrameRows returns the part of the surface it wrote (empty when nothing).
#pragma once

#include <SDL.h>

#include "engine/platform/Frame.h"

namespace eng {

void BlitFrame(const FrameView& frame, SDL_Surface* surface, const SDL_Rect& dst);
// Frame rows [firstRow, firstRow + rowCount) in the frame's own row order.
SDL_Rect BlitFrameRows(const FrameView& frame, SDL_Surface* surface, const SDL_Rect& dst, int firstRow, int rowCount);
void FillBars(SDL_Surface* surface, const SDL_Rect& dst);

}  // namespace eng
