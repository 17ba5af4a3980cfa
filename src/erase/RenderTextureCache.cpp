/*
 * Pools mask targets so that masks of a repeated size need no new texture. Get and Free only flip
 * isUsed on an existing entry, and a miss in Get adds one. The pool never shrinks entry by entry:
 * Clear empties it whole.
 */
#include "erase/RenderTextureCache.h"

#include "engine/core/Fields.h"

namespace scr {

std::shared_ptr<RenderTextureState> RenderTextureCache::Get(int width, int height) {
    for (const auto& s : textureStates)
        if (!s->isUsed && s->width == width && s->height == height) {
            // Marked before it is returned, so the next Get can't hand the same target to a second
            // mask.
            s->isUsed = true;
            return s;
        }
    return CreateRenderTexture(width, height, true);
}

std::shared_ptr<RenderTextureState> RenderTextureCache::CreateRenderTexture(int width, int height, bool usedNow) {
    auto s = std::make_shared<RenderTextureState>();
    s->texture = std::make_shared<eng::RenderTexture>(width, height, 0, eng::TextureFormat::R8);
    s->texture->Create();
    s->width = width;
    s->height = height;
    s->isUsed = usedNow;
    textureStates.push_back(s);
    return s;
}

void RenderTextureCache::Free(const std::shared_ptr<RenderTextureState>& textureState) {
    if (textureState) textureState->isUsed = false;
}

void RenderTextureCache::CheckClearThreshold() {
    // Entries in use count too: with a threshold of 15, 14 entries are kept and 15 are cleared.
    if (static_cast<int>(textureStates.size()) >= clearThreshold) Clear();
}

void RenderTextureCache::Clear() {
    // Targets still in use are released as well, so masks must be finished with them by now.
    for (const auto& s : textureStates)
        if (s->texture) s->texture->Release();
    textureStates.clear();
}

void RenderTextureCache::OnDestroy() {
    SingletonComponent<RenderTextureCache>::OnDestroy();
    Clear();
}

void RenderTextureCache::Reflect(eng::FieldVisitor& f) {
    SingletonComponent<RenderTextureCache>::Reflect(f);
    f.Field("clearThreshold", clearThreshold);
}

}  // namespace scr
