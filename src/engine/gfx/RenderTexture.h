// RenderTexture: an off-screen target for the rasterizer, RGBA8 or single-channel R8.
//
//     auto rt = std::make_shared<eng::RenderTexture>(1024, 1024, 0, eng::TextureFormat::R8);
//     rt->Create();
//     eng::RenderTexture* prev = eng::RenderTexture::GetActive();
//     eng::RenderTexture::SetActive(rt.get());
//     eng::Graphics::Clear(eng::Clear());   ...draw...
//     eng::RenderTexture::SetActive(prev);    // always bracket: save, draw, restore
//
// There is no depth buffer (the depth argument is accepted and ignored). Drawing marks
// the touched rectangle dirty, so readers can refresh only what a draw changed.
// Release frees the pixels; Create (or the next draw) allocates them again, cleared.
// A target that dies while active is no longer active.
#pragma once

#include "engine/gfx/Texture.h"

namespace eng {

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depth = 0, TextureFormat format = TextureFormat::RGBA8);
    ~RenderTexture() override;

    bool Create();
    void Release();
    bool IsCreated() const { return !empty(); }
    int depth() const { return 0; }
    // Changes the size; the pixels are released and come back cleared on next use.
    void SetSize(int width, int height);

    static RenderTexture* GetActive();
    static void SetActive(RenderTexture* rt);

private:
    int requestedWidth_, requestedHeight_;
};

// Saves the active target and restores it when it goes out of scope.
class ActiveTargetScope {
public:
    explicit ActiveTargetScope(RenderTexture* target);
    ~ActiveTargetScope();
    ActiveTargetScope(const ActiveTargetScope&) = delete;
    ActiveTargetScope& operator=(const ActiveTargetScope&) = delete;

private:
    RenderTexture* previous_;
};

}  // namespace eng
