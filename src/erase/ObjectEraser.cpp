#include "erase/ObjectEraser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Sprite.h"
#include "erase/BoxCollider2D.h"
#include "erase/HintObject.h"

namespace scr {

namespace {
constexpr float kPixelsPerUnit = 100;
constexpr float kHitMargin = 0.26f;   // world units around the sprite that still count as a hit
constexpr float kClearAlpha = 0.05f;  // pixels at or below this are already clear
constexpr float kCountAlpha = 0.1f;   // pixels above this make up the picture's total
// Far-off hit points are clamped before the cast so it never overflows; every loop is
// limited to the texture anyway.
constexpr float kPixelLimit = 1.0e6f;

std::string PathOf(const eng::GameObject* go) {
    std::string path = go->name();
    for (const eng::Transform* t = go->transform().parent(); t; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}
}  // namespace

void ObjectEraser::Awake() { hintObject = gameObject()->GetComponent<HintObject>(); }

void ObjectEraser::Start() {
    spriteRend = gameObject()->GetComponent<eng::SpriteRenderer>();
    const std::shared_ptr<eng::Texture> source =
        spriteRend && spriteRend->sprite ? spriteRend->sprite->texture() : nullptr;
    if (!source || source->empty()) {
        eng::Log::Error("ObjectEraser on ", PathOf(gameObject()),
                        ": needs a SpriteRenderer with a sprite and a texture; it erases nothing");
        return;
    }
    if (!_transform) _transform = &transform();
    if (!m_Collider) m_Collider = gameObject()->GetComponent<BoxCollider2D>();
    if (!m_Collider)
        eng::Log::Error("ObjectEraser on ", PathOf(gameObject()),
                        ": no BoxCollider2D set; hits map through the sprite's bounds");
    spriteRect = spriteRend->sprite->rect();

    m_Texture = std::make_shared<eng::Texture2D>(source->width(), source->height());
    m_Texture->filterMode = eng::FilterMode::Bilinear;
    const std::vector<eng::Rgba8> src = source->GetPixels32();
    m_Colors.resize(src.size());
    std::transform(src.begin(), src.end(), m_Colors.begin(), eng::ToRgba);
    m_ColorDefault = m_Colors;
    m_Texture->SetPixels(m_Colors);
    m_Texture->Apply();
    ShowCopy();

    w = m_Texture->width();
    h = m_Texture->height();
    const eng::Vec3 pos = _transform->position();
    worldRect = {pos.x - w / 200.0f - kHitMargin, pos.y - h / 200.0f - kHitMargin, w / kPixelsPerUnit + 2 * kHitMargin,
                 h / kPixelsPerUnit + 2 * kHitMargin};
    _totalPixel = static_cast<float>(
        std::count_if(m_Colors.begin(), m_Colors.end(), [](const eng::Rgba& c) { return c.a > kCountAlpha; }));
}

void ObjectEraser::ShowCopy() {
    if (spriteRend) spriteRend->sprite = eng::Sprite::Create(m_Texture, spriteRect, {0.5f, 0.5f}, kPixelsPerUnit);
}

ObjectEraser* ObjectEraser::CheckCollision(eng::Vec3 mousePos) {
    return ready() && worldRect.Contains({mousePos.x, mousePos.y}) ? this : nullptr;
}

eng::Vec2i ObjectEraser::PixelOf(eng::Vec2 q) const {
    eng::Bounds b;
    if (m_Collider)
        b = m_Collider->bounds();
    else if (spriteRend)
        b = spriteRend->bounds();
    const eng::Vec2 size(b.size());
    const eng::Vec2 min(b.min());
    // A flat box maps every point of that axis to its first pixel.
    const float px = size.x > 0 ? (q.x - min.x) * (w / size.x) : 0.0f;
    const float py = size.y > 0 ? (q.y - min.y) * (h / size.y) : 0.0f;
    auto toInt = [](float v) {
        return static_cast<int>(std::clamp(std::isfinite(v) ? v : 0.0f, -kPixelLimit, kPixelLimit));
    };
    return {toInt(px), toInt(py)};
}

void ObjectEraser::UpdateLastPos(eng::Vec2 cam) {
    if (!ready()) return;
    isFirstLastPos = true;
    isErased = true;
    lastPos = PixelOf(cam);
}

void ObjectEraser::UpdateTexture(eng::Vec2 hitPoint, int erSize) {
    if (!ready()) return;
    isErased = true;
    const eng::Vec2i p = PixelOf(hitPoint);
    const int64_t r = std::clamp<int64_t>(erSize, 0, int64_t(w) + h);
    // The box is closed on both sides so the disc is whole: a pixel exactly r away on the
    // right or top is cleared like its mirror on the left or bottom.
    const int x0 = int(std::clamp<int64_t>(int64_t(std::min(p.x, lastPos.x)) - r, 0, w));
    const int y0 = int(std::clamp<int64_t>(int64_t(std::min(p.y, lastPos.y)) - r, 0, h));
    const int x1 = int(std::clamp<int64_t>(int64_t(std::max(p.x, lastPos.x)) + r + 1, 0, w));
    const int y1 = int(std::clamp<int64_t>(int64_t(std::max(p.y, lastPos.y)) + r + 1, 0, h));

    const double ax = lastPos.x, ay = lastPos.y;
    const double dx = double(p.x) - ax, dy = double(p.y) - ay;
    const double len2 = dx * dx + dy * dy;
    const double r2 = double(r) * double(r);
    float& counter = _isAccept ? _countPixel : _countPixelFail;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) {
            double cx = p.x, cy = p.y;
            if (len2 > 0) {
                const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0);
                cx = ax + t * dx;
                cy = ay + t * dy;
            }
            const double ex = x - cx, ey = y - cy;
            if (ex * ex + ey * ey > r2) continue;
            eng::Rgba& c = m_Colors[size_t(x) + size_t(y) * size_t(w)];
            if (c.a <= kClearAlpha) continue;
            c = zeroAlpha;
            m_Texture->SetPixel(x, y, zeroAlpha);
            counter += 1;
        }
    lastPos = p;
    m_Texture->MarkDirty({x0, y0, x1, y1});
}

bool ObjectEraser::Checkdone() {
    // With nothing visible in the picture there is nothing to erase: an object to erase is
    // never done and an object that must stay is never spoiled.
    const bool counted = _totalPixel > 0;
    if (_isAccept) {
        const bool done = counted && _ratio <= _countPixel / _totalPixel;
        _countPixel = 0;
        return done;
    }
    const bool spoiled = counted && _ratio <= _countPixelFail / _totalPixel;
    _countPixelFail = 0;
    return !spoiled;
}

void ObjectEraser::BackDefault() {
    if (!ready() || !isErased) return;
    isErased = false;
    m_Texture->SetPixels(m_ColorDefault);
    m_Colors = m_Texture->GetPixels();
    m_Texture->Apply();
    ShowCopy();
}

void ObjectEraser::Reflect(eng::FieldVisitor& f) {
    f.Field("isFirstLastPos", isFirstLastPos);
    f.Field("m_Collider", m_Collider);
    f.Field("_isAccept", _isAccept);
    f.Field("_ratio", _ratio);
    f.Field("_transform", _transform);
}

}  // namespace scr
