/*
 * Keeps the size a render target was asked for apart from its pixels, so the pixels can be freed
 * and allocated again later. One shared pointer names the active target. Activating a target
 * allocates it first, and the scope object puts the former one back.
 */
#include "engine/gfx/RenderTexture.h"

#include "engine/gfx/Graphics.h"

namespace eng {

namespace {
RenderTexture* gActive = nullptr;
}

RenderTexture::RenderTexture(int width, int height, int /*depth*/, TextureFormat format)
    : Texture(width, height, format, false),
      requestedWidth_(std::max(0, width)),
      requestedHeight_(std::max(0, height)) {
    filterMode = FilterMode::Bilinear;
}

RenderTexture::~RenderTexture() {
    if (gActive == this) gActive = nullptr;
}

bool RenderTexture::Create() {
    if (IsCreated()) return true;
    if (requestedWidth_ <= 0 || requestedHeight_ <= 0) return false;
    // Checked before Allocate, so a refused size leaves the target without pixels.
    if (requestedWidth_ > kMaxTextureSize || requestedHeight_ > kMaxTextureSize) return false;
    Allocate(requestedWidth_, requestedHeight_);
    return true;
}

void RenderTexture::Release() { FreePixels(); }

void RenderTexture::SetSize(int width, int height) {
    requestedWidth_ = std::max(0, width);
    requestedHeight_ = std::max(0, height);
    FreePixels();
}

RenderTexture* RenderTexture::GetActive() { return gActive; }

void RenderTexture::SetActive(RenderTexture* rt) {
    if (rt) rt->Create();
    gActive = rt;
}

ActiveTargetScope::ActiveTargetScope(RenderTexture* target) : previous_(RenderTexture::GetActive()) {
    RenderTexture::SetActive(target);
}

// Restoring calls Create on the former target, so that target must outlive the scope.
ActiveTargetScope::~ActiveTargetScope() { RenderTexture::SetActive(previous_); }

}  // namespace eng
