// The drawing demo ("gfx-demo"): one screen that shows what the drawing engine does.
//
// A meadow backdrop; a framed cat picture under gift wrapping with a soft disc of the
// wrapping erased by an R8 mask painted in code; a skinned flag waving on a pole (bones
// turned by tweens); the skeletal flower cheering; a cake; confetti bursts. Every few
// seconds the flower cheers again and the confetti flies, so a window stays lively.
//
//     eng::SceneManager::Register("gfx-demo", scr::BuildGfxDemo);
//     // then: scrubla --headless --scene gfx-demo --frames 40 --screenshot shot.png
// The builder starts the drawing and animation modules itself and needs the content
// folder set (Assets::SetContentDir). Missing art is logged by the asset layer and that
// piece is left out; the rest of the scene still builds.
// Tests and tools reach the pieces through the GfxDemo component on the "GfxDemo" root.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace eng {
class ParticleSystem;
class RenderTexture;
class Scene;
class SkeletonAnimation;
class SpriteRenderer;
}  // namespace eng

namespace scr {

class GfxDemo : public eng::Component {
public:
    // Where the mask erases, in the cover's texture coordinates.
    static constexpr eng::Vec2 kEraseCentre{0.5f, 0.55f};
    static constexpr float kEraseRadius = 0.4f;  // about half the picture's area
    static constexpr float kEraseFeather = 0.06f;
    static constexpr float kCheerEvery = 4.0f;  // seconds between celebrations

    eng::Ref<eng::SpriteRenderer> picture;  // the cat, beneath
    eng::Ref<eng::SpriteRenderer> cover;    // the wrapping, masked
    std::shared_ptr<eng::RenderTexture> mask;
    eng::Ref<eng::SkeletonAnimation> flower;
    eng::Ref<eng::ParticleSystem> confetti;  // the parent of both emitters

    // Flower plays its cheer (then idles) and the confetti bursts.
    void Cheer();
    void Update() override;

private:
    float untilCheer_ = kCheerEvery;
};

void BuildGfxDemo(eng::Scene& scene);

// Paints a disc into an R8 target laid out in texture coordinates: 1 inside
// radius - feather, falling smoothly to 0 at radius, blended by max so earlier paint
// stays. Drawn by the rasterizer (one triangle fan and a ring), so only the disc's
// texels are touched and marked changed. Needs the built-in shaders (eng::gfx::Init).
void PaintSoftDisc(eng::RenderTexture& mask, eng::Vec2 centre, float radius, float feather);

}  // namespace scr
