// Graphics: the active render target, clearing, and immediate mesh drawing.
//
//     eng::ActiveTargetScope keep(rt.get());     // or GetActive / SetActive by hand
//     eng::Graphics::Clear(eng::Clear());        // colour only: there is no depth
//     material->SetPass(0);
//     eng::Graphics::DrawMeshNow(*mesh, eng::Mat4(1));
//
// With no active target, clears and draws do nothing. ViewProjection is the camera
// matrix that world-space kernels use when their material has no _VPMatrix; the frame
// renderer sets it per camera. The screen size is what cameras take their aspect and
// pixel size from: the system layer's eng::Screen (default 540 x 960, portrait), which these
// calls read and write.
// While the frame renderer records a frame (DrawList.h), Clear and DrawMesh first draw
// what it recorded so far, so their order against the renderers holds.
#pragma once

#include "engine/gfx/RenderTexture.h"
#include "engine/math/Types.h"

namespace eng {

class Mesh;
class Material;
class MaterialPropertyBlock;

namespace Graphics {

RenderTexture* GetActive();
void SetActive(RenderTexture* rt);

// Fills the active target with colour (an R8 target takes the red channel).
void Clear(const Rgba& color);
// Same, in the classic form; depth is ignored (no depth buffers).
void ClearRenderTarget(bool clearDepth, bool clearColor, const Rgba& color);

// Draws with the material of the last successful Material::SetPass.
void DrawMeshNow(const Mesh& mesh, const Mat4& model);
// Draws with a given material (and optional per-renderer values).
void DrawMesh(const Mesh& mesh, const Mat4& model, const Material& material,
              const MaterialPropertyBlock* block = nullptr, const MaterialPropertyBlock* overrides = nullptr);

// The material SetPass picked (null before any; cleared when it dies).
const Material* CurrentMaterial();
void SetCurrentMaterial(const Material* m);

const Mat4& ViewProjection();
void SetViewProjection(const Mat4& vp);

int ScreenWidth();
int ScreenHeight();
void SetScreenSize(int width, int height);

}  // namespace Graphics
}  // namespace eng
