// A crowded frame for exactness checks: every sprite path the frame renderer has (bilinear
// and point, tints with alpha, rotations and odd scales, texels cut at the borders, masks
// half erased, tight meshes, vertex colours, a second camera, particles).
// Needs an engine reset, gfx::Init and an active scene first.
#pragma once

#include <memory>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"

namespace busy {

// Noise with runs of fully clear, fully opaque and part-transparent texels.
inline std::shared_ptr<eng::Texture2D> Noise(int w, int h, unsigned seed) {
    auto t = std::make_shared<eng::Texture2D>(w, h);
    std::mt19937 rng(seed);
    uint8_t* p = t->data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(rng());
            const int band = (x / 7 + y / 5) % 4;
            p[3] = band == 0 ? 0 : band == 1 ? 255 : uint8_t(rng());
        }
    return t;
}

inline eng::SpriteRenderer* Part(std::shared_ptr<eng::Texture2D> tex, eng::Vec3 pos, float angle, eng::Vec3 scale,
                                 eng::Rgba color, int order, float ppu) {
    auto* go = eng::GameObject::Create("Part");
    go->transform().SetPosition(pos);
    go->transform().SetEulerAngles({0, 0, angle});
    go->transform().SetLocalScale(scale);
    auto* sr = go->AddComponent<eng::SpriteRenderer>();
    sr->sprite = eng::Sprite::Create(std::move(tex), ppu);
    sr->color = color;
    sr->sortingOrder = order;
    return sr;
}

// screenW x screenH: the background then sits a texel a pixel over the whole screen.
inline void Build(int screenW, int screenH) {
    auto* camGo = eng::GameObject::Create("Camera");
    camGo->transform().SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<eng::Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = {0.1f, 0.2f, 0.3f, 1};

    // An opaque background at one texel a pixel, then a stretched one with holes.
    auto bg = std::make_shared<eng::Texture2D>(screenW, screenH);
    for (int y = 0; y < screenH; ++y)
        for (int x = 0; x < screenW; ++x) bg->SetPixel(x, y, {float(x % 97) / 97, float(y % 89) / 89, 0.4f, 1});
    Part(bg, {0, 0, 0}, 0, {1, 1, 1}, {1, 1, 1, 1}, -2, float(screenH) / 10);
    Part(Noise(200, 300, 1), {0.3f, -0.2f, 0}, 0, {1.4f, 1.3f, 1}, {1, 1, 1, 1}, -1, 25);

    const eng::Rgba tints[] = {{1, 1, 1, 1}, {1, 0.5f, 0.25f, 1}, {1, 1, 1, 0.6f}, {0.3f, 0.9f, 1, 0.35f}};
    for (int i = 0; i < 10; ++i) {
        auto tex = Noise(37 + i * 23, 29 + i * 17, 10 + unsigned(i));
        if (i % 3 == 2) tex->filterMode = eng::FilterMode::Point;
        const eng::Vec3 pos(-2.7f + 0.61f * i, -4.3f + 0.97f * i, 0);
        auto* sr =
            Part(tex, pos, i * 37.3f, {0.7f + 0.13f * i, i % 2 ? -1.1f : 0.9f, 1}, tints[i % 4], i, 13 + i * 3.0f);
        sr->flipX = i % 4 == 1;
        if (i % 3 == 0) {
            auto mask = std::make_shared<eng::RenderTexture>(31, 23, 0, eng::TextureFormat::R8);
            mask->Create();
            std::mt19937 rng(99 + unsigned(i));
            for (size_t k = 0; k < mask->byteSize(); ++k) mask->data()[k] = k % 3 ? uint8_t(rng()) : 0;
            eng::MaterialPropertyBlock b;
            b.SetTexture("_MaskTex", mask);
            sr->SetPropertyBlock(b);
        }
    }
    {  // tight geometry
        auto* go = eng::GameObject::Create("Tight");
        go->transform().SetPosition({1.1f, 2.3f, 0});
        go->transform().SetEulerAngles({0, 0, -12});
        auto* sr = go->AddComponent<eng::SpriteRenderer>();
        sr->sprite =
            eng::Sprite::Create(Noise(90, 70, 5), {3, 2, 80, 60}, {0.3f, 0.7f}, 30, eng::SpriteMeshType::Tight);
        sr->sortingOrder = 20;
    }
    {  // vertex colours drawn by maximum
        auto* go = eng::GameObject::Create("Fan");
        go->transform().SetPosition({-1, 1.5f, 0});
        auto mesh = std::make_shared<eng::Mesh>();
        mesh->SetVertices({{0, 0, 0}, {2.2f, 0.3f, 0}, {0.4f, 2.9f, 0}, {-1.7f, 0.8f, 0}});
        mesh->SetUVs(0, {{0.5f, 0.5f}, {1, 0}, {0, 1}, {0.1f, 0.2f}});
        mesh->SetColors({{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 0.25f}, {1, 1, 1, 0.8f}});
        mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3});
        go->AddComponent<eng::MeshFilter>()->mesh = mesh;
        auto* mr = go->AddComponent<eng::MeshRenderer>();
        mr->material = std::make_shared<eng::Material>(eng::Shader::Find("sprite"));
        mr->material->SetMainTexture(Noise(16, 16, 7));
        mr->material->SetFloat(eng::ShaderIds::Blend(), 1);
        mr->sortingOrder = 21;
    }
    {  // a second camera drawing over the first, and confetti
        auto* go = eng::GameObject::Create("Overlay camera");
        go->transform().SetPosition({3, 1, -10});
        auto* c2 = go->AddComponent<eng::Camera>();
        c2->orthographicSize = 7;
        c2->clearColor = false;
        c2->depth = 1;
        eng::Camera::SetMain(cam);
    }
    auto* confetti = eng::GameObject::Create("Confetti")->AddComponent<eng::ParticleSystem>();
    confetti->burstCount = 120;
    confetti->colors = {{1, 0.2f, 0.2f, 1}, {0.2f, 1, 0.3f, 0.7f}, {1, 1, 0, 1}};
    eng::Random::Seed(3);
    confetti->Play();
    confetti->Simulate(0.4f);
    auto* sparks = eng::GameObject::Create("Sparks")->AddComponent<eng::ParticleSystem>();
    sparks->burstCount = 40;
    sparks->startSize = {0.3f, 0.6f};
    sparks->texture = Noise(8, 8, 8);
    sparks->sortingOrder = 1;
    sparks->Play();
    sparks->Simulate(0.2f);
}

}  // namespace busy
