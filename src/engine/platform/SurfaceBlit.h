// SurfaceBlit: copies a frame into a window's own surface, for presenting without a GPU
// renderer (the frame is drawn on the CPU anyway, so a software GL stack would only add
// memory and one more copy).
//
//     SDL_Surface* s = SDL_GetWindowSurface(window);
//     eng::BlitFrame(frame, s, {area.x, area.y, area.w, area.h});   // flips a bottom-up frame
//     eng::BlitFrameRows(frame, s, dst, 100, 40);                    // only frame rows 100..139
//     eng::BlitFrameRect(frame, s, dst, {8, 100, 80, 40});           // only those rows' columns 8..87
//     SDL_UpdateWindowSurfaceRects(window, &changed, 1);
// The frame lands in `dst` (clipped to the surface), scaled to nearest when the sizes
// differ. 32-bit surfaces of any channel order are written directly; other formats go
// through SDL_ConvertPixels a row at a time. FillBars paints what lies outside `dst`.
// BlitFrameRows and BlitFrameRect return the part of the surface they wrote (empty when
// nothing); rows count in the frame's own row order, as FrameView's changed rectangle does.
#pragma once

#include <SDL.h>

#include "engine/platform/Frame.h"

namespace eng {

void BlitFrame(const FrameView& frame, SDL_Surface* surface, const SDL_Rect& dst);
// Frame rows [firstRow, firstRow + rowCount) in the frame's own row order.
SDL_Rect BlitFrameRows(const FrameView& frame, SDL_Surface* surface, const SDL_Rect& dst, int firstRow, int rowCount);
// The surface pixels that show frame texels `part` (x, y in memory rows, w, h).
SDL_Rect BlitFrameRect(const FrameView& frame, SDL_Surface* surface, const SDL_Rect& dst, const SDL_Rect& part);
void FillBars(SDL_Surface* surface, const SDL_Rect& dst);

}  // namespace eng
