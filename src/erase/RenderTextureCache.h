// RenderTextureCache: the pool of mask targets (single-channel 8-bit, no depth), handed
// out by exact size and taken back when a mask dies.
//
//     auto state = scr::RenderTextureCache::Instance()->Get(512, 512);   // in use now
//     ... state->texture is the mask target ...
//     scr::RenderTextureCache::Instance()->Free(state);                   // back to the pool
// Free does not release the pixels: the next Get of the same size reuses them (a reused
// target keeps its old texels; masks clear it themselves). Targets are released only by
// Clear: between levels once the pool holds `clearThreshold` entries
// (CheckClearThreshold), and when the cache dies.
#pragma once

#include <memory>
#include <vector>

#include "engine/gfx/RenderTexture.h"
#include "shared/SingletonComponent.h"

namespace scr {

class RenderTextureState {
public:
    std::shared_ptr<eng::RenderTexture> texture;
    int width = 0;
    int height = 0;
    bool isUsed = false;
};

class RenderTextureCache : public SingletonComponent<RenderTextureCache> {
public:
    int clearThreshold = 15;

    std::shared_ptr<RenderTextureState> Get(int width, int height);
    void Free(const std::shared_ptr<RenderTextureState>& textureState);
    void CheckClearThreshold();
    void Clear();

    const std::vector<std::shared_ptr<RenderTextureState>>& States() const { return textureStates; }
    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    std::shared_ptr<RenderTextureState> CreateRenderTexture(int width, int height, bool usedNow = false);
    std::vector<std::shared_ptr<RenderTextureState>> textureStates;
};

}  // namespace scr
