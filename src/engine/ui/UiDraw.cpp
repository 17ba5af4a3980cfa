#include "engine/ui/UiDraw.h"

#include <cmath>

#include "engine/gfx/Raster.h"
#include "engine/gfx/Sampling.h"

namespace eng::uidraw {

namespace {

struct BlendFrag {
    raster::Sampler sampler;
    Rgba color;
    void operator()(uint8_t* px, const float* var) const {
        Vec4 s = sampler.valid() ? raster::Sample4<FilterMode::Bilinear>(sampler, var[0], var[1])
                                 : Vec4(1);
        s *= color;
        const float a = s.a;
        if (a <= 0.0f) return;
        const float inv = 1.0f - a;
        for (int c = 0; c < 3; ++c) px[c] = ToByte(s[c] * a + px[c] * raster::kInv255 * inv);
        px[3] = ToByte(a + px[3] * raster::kInv255 * inv);
    }
};

}  // namespace

void Polygon(RenderTexture& target, const std::vector<Vec2>& pixels, const std::vector<Vec2>& uv,
             const Texture* tex, const Rgba& color, const Rect* clip) {
    if (pixels.size() < 3 || uv.size() != pixels.size() || color.a <= 0.0f) return;
    if (target.format() != TextureFormat::RGBA8) return;
    if (target.empty()) target.Create();
    raster::Target t = raster::TargetOf(target);
    if (clip) {
        // Pixel centres inside the clip: the same rule the rasterizer fills by.
        const IntRect whole{0, 0, target.width(), target.height()};
        const IntRect c{int(std::ceil(clip->xMin() - 0.5f)), int(std::ceil(clip->yMin() - 0.5f)),
                        int(std::ceil(clip->xMax() - 0.5f)), int(std::ceil(clip->yMax() - 0.5f))};
        t.scissor = c.Intersect(whole);
        if (t.scissor.empty()) return;  // an empty scissor would mean "no scissor"
    }
    const float w = float(target.width()), h = float(target.height());
    auto vert = [&](size_t i) {
        raster::Vertex<2> v;
        v.clip = Vec4(pixels[i].x / w * 2 - 1, pixels[i].y / h * 2 - 1, 0, 1);
        v.var = {uv[i].x, uv[i].y};
        return v;
    };
    BlendFrag frag{raster::Sampler::Of(tex), color};
    IntRect touched;
    const raster::Vertex<2> v0 = vert(0);
    for (size_t i = 1; i + 1 < pixels.size(); ++i)
        touched = touched.Union(raster::DrawTriangle<2>(t, v0, vert(i), vert(i + 1), frag));
    if (!touched.empty()) target.MarkDirty(touched);
}

std::vector<Vec2> ToPixels(const Mat4& m, const std::vector<Vec2>& local) {
    std::vector<Vec2> out;
    out.reserve(local.size());
    for (Vec2 p : local) out.push_back(Vec2(MultiplyPoint(m, Vec3(p, 0))));
    return out;
}

}  // namespace eng::uidraw
