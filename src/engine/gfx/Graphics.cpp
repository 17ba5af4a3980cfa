/*
 * Keeps the current material and view-projection matrix as module-wide state and turns clears and
 * mesh draws into pixel writes on the active RenderTexture. DrawMeshNow picks up the current
 * material and goes through DrawMesh, which leaves the pixels to the shader's kernel. Both pixel
 * paths report what they touched to the target as dirty, which is how later readers learn of the
 * change.
 */
#include "engine/gfx/Graphics.h"

#include "engine/system/Screen.h"

#include <cstring>

#include "engine/gfx/DrawList.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"

namespace eng::Graphics {

namespace {
// Borrowed, not owned: the Material destructor resets it to null, so it does not outlive the
// material it points at.
const Material* gMaterial = nullptr;
Mat4 gViewProjection{1};
}  // namespace

RenderTexture* GetActive() { return RenderTexture::GetActive(); }
void SetActive(RenderTexture* rt) { RenderTexture::SetActive(rt); }

void Clear(const Rgba& color) {
    DrawList::FlushRecording();  // what was recorded before this comes first
    RenderTexture* rt = RenderTexture::GetActive();
    if (!rt || !rt->Create()) return;
    uint8_t* p = rt->data();
    const size_t n = size_t(rt->width()) * size_t(rt->height());
    if (rt->format() == TextureFormat::R8) {
        // R8 holds one byte per texel, so n bytes cover the target; the other branch writes four
        // bytes per texel.
        std::memset(p, ToByte(color.r), n);
    } else {
        const Rgba8 c = ToRgba8(color);
        for (size_t i = 0; i < n; ++i) {
            p[i * 4] = c.r;
            p[i * 4 + 1] = c.g;
            p[i * 4 + 2] = c.b;
            p[i * 4 + 3] = c.a;
        }
    }
    rt->MarkAllDirty();
}

void ClearRenderTarget(bool /*clearDepth*/, bool clearColor, const Rgba& color) {
    if (clearColor) Clear(color);
}

void DrawMesh(const Mesh& mesh, const Mat4& model, const Material& material, const MaterialPropertyBlock* block,
              const MaterialPropertyBlock* overrides) {
    RenderTexture* rt = RenderTexture::GetActive();
    Shader* shader = material.shader();
    // These checks come before the flush, so a draw that can produce nothing leaves the recording
    // whole.
    if (!rt || !shader || !shader->kernel() || !rt->Create()) return;
    if (mesh.vertexCount() == 0 || mesh.triangles().empty()) return;
    DrawList::FlushRecording();
    DrawCall call{mesh, model, material, block, overrides, *rt};
    rt->MarkDirty(shader->kernel()(call));
}

void DrawMeshNow(const Mesh& mesh, const Mat4& model) {
    if (gMaterial) DrawMesh(mesh, model, *gMaterial);
}

const Material* CurrentMaterial() { return gMaterial; }
void SetCurrentMaterial(const Material* m) { gMaterial = m; }

const Mat4& ViewProjection() { return gViewProjection; }
void SetViewProjection(const Mat4& vp) { gViewProjection = vp; }

// The screen size lives with the system layer; cameras and canvases read it from there.
int ScreenWidth() { return std::max(1, Screen::width()); }
// Both sizes are at least 1, so an aspect ratio can divide by the height.
int ScreenHeight() { return std::max(1, Screen::height()); }
void SetScreenSize(int width, int height) { Screen::SetSize(std::max(1, width), std::max(1, height)); }

}  // namespace eng::Graphics
