// MaskUpdate: the erasing engine's fast path for adding the brush target to a mask.
//
// The result is byte for byte what the built-in "uv-space-mask" shader draws (each mesh
// vertex placed at its uv in the mask, the brush target read at the clip position of the
// same surface point, kept by maximum), but only mask texels whose screen position can
// see a non-zero brush texel are visited. The caller names the brush texels that may be
// non-zero (`brushRect`: this frame's stamps; everything else in the brush target must
// be 0), and each triangle's affine uv -> screen map is inverted to find the mask texels
// that land there.
//     IntRect touched = scr::UpdateMaskRegion(*mask, mesh, mvp, *brush, stampRect, &plan);
// With a MaskPlan (kept per mask between calls) a mesh that stays as it is, seen from a
// view that stays, is drawn by the plan's row kernels instead (same bytes).
// Traps: the mask must be an R8 target; perspective triangles are visited whole (still
// exact, only slower); an empty brushRect visits nothing; the brush's pixels must change
// only through calls that mark them dirty (drawing, ClearRect, Apply), since what its
// rows hold is kept between calls while its version stays the same.
#pragma once

#include <cstdint>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderTexture.h"

namespace scr {

class MaskPlan;

eng::IntRect UpdateMaskRegion(eng::RenderTexture& mask, const eng::Mesh& mesh, const eng::Mat4& mvp,
                              const eng::Texture& brush, const eng::IntRect& brushRect, MaskPlan* plan = nullptr);

// Draws brush stamp quads (world positions, uv 0..1) into an R8 target by maximum,
// byte for byte as the built-in "brush" shader does with an identity model matrix.
eng::IntRect DrawStamps(eng::RenderTexture& target, const eng::Mesh& stamps, const eng::Mat4& viewProjection,
                        const eng::Texture* stampTexture, bool useRed);

// Stamps that land on the target at their picture's scale, unrotated, drawn straight from
// the picture (same bytes); false rasterizes every stamp. Set only while nothing draws.
inline bool oneToOneStamps = true;
// Stamps drawn that way on this thread so far.
uint64_t OneToOneStampCount();

// Sets the texels of `rect` to 0 (clipped to the target) and records the change.
void ClearRect(eng::RenderTexture& target, const eng::IntRect& rect);

}  // namespace scr
