// The engine's own shader kernels. Each draw picks one template instance (filter, blend,
// target format, attributes) up front, so the per-texel loop has no branches on them.
// Plain textured sprites into RGBA8 also draw whole spans with packed integer math
// (SpanSampling.h, SpanSteps.h, and SpriteRowsAvx2 where the CPU has it), byte for byte
// what the texel-by-texel operator() writes.
#include <type_traits>

#include "engine/gfx/Gfx.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Raster.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Sampling.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/SpanSampling.h"
#include "engine/gfx/SpanSteps.h"
#include "engine/gfx/SpriteRowsAvx2.h"

namespace eng {

namespace raster::span {
bool& UseAvx2() {
    static bool use = [] {
#if SCRUBLA_SPAN_SIMD
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }();
    return use;
}
}  // namespace raster::span

namespace {

using raster::Sampler;
using raster::Vertex;

template <auto V>
using Const = std::integral_constant<decltype(V), V>;

template <class F>
auto WithFilter(FilterMode m, F&& f) {
    return m == FilterMode::Point ? f(Const<FilterMode::Point>{}) : f(Const<FilterMode::Bilinear>{});
}
template <class F>
auto WithBlend(BlendMode b, F&& f) {
    switch (b) {
        case BlendMode::Replace: return f(Const<BlendMode::Replace>{});
        case BlendMode::Max: return f(Const<BlendMode::Max>{});
        default: return f(Const<BlendMode::Alpha>{});
    }
}
template <class F>
auto WithBool(bool v, F&& f) {
    return v ? f(Const<true>{}) : f(Const<false>{});
}

// The call's target with its scissor (the frame renderer's band).
raster::Target TargetFor(const DrawCall& c) {
    raster::Target t = raster::TargetOf(c.target);
    t.scissor = c.scissor;
    return t;
}

BlendMode BlendOf(const DrawCall& c, BlendMode fallback) {
    if (!c.HasFloat(ShaderIds::Blend())) return fallback;
    const int b = int(c.GetFloat(ShaderIds::Blend()));
    return b == 0 ? BlendMode::Replace : (b == 1 ? BlendMode::Max : BlendMode::Alpha);
}

// ---- sprite / erasable sprite / unlit color --------------------------------------------

template <bool Colors>
struct SpriteVs {
    Mat4 mvp;
    const Mesh* mesh;
    bool hasUv;
    void operator()(int i, Vertex<Colors ? 6 : 2>& out) const {
        out.clip = mvp * Vec4(mesh->vertices()[size_t(i)], 1);
        const Vec2 uv = hasUv ? mesh->uv()[size_t(i)] : Vec2(0);
        out.var[0] = uv.x;
        out.var[1] = uv.y;
        if constexpr (Colors) {
            const Rgba& c = mesh->colors()[size_t(i)];
            out.var[2] = c.r;
            out.var[3] = c.g;
            out.var[4] = c.b;
            out.var[5] = c.a;
        }
    }
};

template <FilterMode F, BlendMode B, bool Colors, bool Masked, bool Textured, bool R8>
struct SpriteFs {
    Sampler tex, mask;
    Vec4 tint;
    int tint256[4];  // tint in 0..256, for the byte path
    bool plainTint;  // tint is white: skip the multiply
    [[gnu::always_inline]] void operator()(uint8_t* dst, const float* v) const {
        if constexpr (R8) {
            Vec4 c = tint;
            if constexpr (Textured) c *= raster::Sample4<F>(tex, v[0], v[1]);
            if constexpr (Colors) c *= Vec4(v[2], v[3], v[4], v[5]);
            if constexpr (Masked) c.a *= 1.0f - raster::SampleChannel<FilterMode::Bilinear>(mask, v[0], v[1], 0);
            raster::WriteR8<B>(dst, c.r, c.a);
        } else {
            // Bytes all the way: the frame's bulk of texels comes through here.
            int c[4];
            if constexpr (Textured) {
                raster::Sample4i<F>(tex, v[0], v[1], c);
                if (!plainTint)
                    for (int k = 0; k < 4; ++k) c[k] = (c[k] * tint256[k] + 128) >> 8;
            } else {
                for (int k = 0; k < 4; ++k) c[k] = tint256[k] - (tint256[k] >> 8);  // 256 -> 255
            }
            if constexpr (Colors)
                for (int k = 0; k < 4; ++k) c[k] = int(float(c[k]) * std::clamp(v[2 + k], 0.0f, 1.0f) + 0.5f);
            if constexpr (Masked) {
                const float m = raster::SampleChannel<FilterMode::Bilinear>(mask, v[0], v[1], 0);
                c[3] = int(float(c[3]) * (1.0f - m) + 0.5f);
            }
            raster::WriteRGBAi<B>(dst, c);
        }
    }

    // Plain textured sprites, the bulk of a frame, a span at a time.
    void Span(uint8_t* dst, int count, float* var, const float* step) const
        requires(!R8 && Textured && !Colors && !Masked) {
#if SCRUBLA_SPAN_SIMD
        if (tex.bpt == 4) {
            if constexpr (F == FilterMode::Point)
                PointSpan(dst, count, var, step);
            else
                BilinearSpan(dst, count, var, step);
            return;
        }
#endif
        for (int i = 0; i < count; ++i, dst += 4) {
            (*this)(dst, var);
            var[0] += step[0];
            var[1] += step[1];
        }
    }

#if SCRUBLA_SPAN_SIMD
    __m128i Tint1() const {
        return _mm_setr_epi16(short(tint256[0]), short(tint256[1]), short(tint256[2]), short(tint256[3]), 0, 0, 0, 0);
    }

    // One texel as it is: clear ones add nothing, opaque ones under a white tint are copied.
    [[gnu::always_inline]] void OneTexel(uint8_t* dst, uint32_t t, __m128i tint) const {
        namespace sp = raster::span;
        if constexpr (B == BlendMode::Alpha) {
            if ((t >> 24) == 0) return;
            if ((t >> 24) == 255 && plainTint) {
                std::memcpy(dst, &t, 4);
                return;
            }
        }
        sp::Write<B>(dst, plainTint ? sp::Widen(t) : sp::Tint(sp::Widen(t), tint));
    }

    [[gnu::always_inline]] void PointSpan(uint8_t* dst, int count, const float* var, const float* step) const {
        namespace sp = raster::span;
        alignas(16) float u[sp::kChunk], v[sp::kChunk];
        sp::Coords at;
        // The plain chain of adds: a point read is cheap enough that it hides the chain,
        // and runs would only add their set-up.
        float pos[2] = {var[0], var[1]};
        const __m128i tint = Tint1();
        while (count > 0) {
            const int n = count < sp::kChunk ? count : sp::kChunk;
            sp::Steps(pos, step, n, u, v);
            sp::PointCoords(tex, u, v, n, at);
            for (int i = 0; i < n; ++i, dst += 4) {
                uint32_t t;
                std::memcpy(&t, tex.data + (size_t(at.y[i]) * size_t(tex.width) + size_t(at.x[i])) * 4, 4);
                OneTexel(dst, t, tint);
            }
            count -= n;
        }
    }

    // Two texels at a time; pairs whose taps are all clear are passed over, all opaque
    // under a white tint need no blend. A row whose v does not change (sprites drawn
    // upright) reads two fixed texture rows with one vertical weight.
    void BilinearSpan(uint8_t* dst, int count, const float* var, const float* step) const {
        namespace sp = raster::span;
        alignas(16) float u[sp::kRowChunk], v[sp::kRowChunk];
        sp::PairCoords at;
        sp::Stepper su(var[0], step[0], count), sv(var[1], step[1], count);
        const bool upright = step[1] == 0.0f;  // v + 0 is v (or -0 turned +0: the same taps)
        const uint8_t *row0 = nullptr, *row1 = nullptr;
        __m128i wy2 = _mm_setzero_si128();
        int rowWeight = 0;
        if (upright) {
            const float fy = raster::TapPos<FilterMode::Bilinear>(var[1], tex.fh);
            const int y0 = int(fy);
            row0 = tex.data + size_t(y0) * size_t(tex.width) * 4;
            row1 = y0 + 1 < tex.height ? row0 + size_t(tex.width) * 4 : row0;
            rowWeight = int((fy - float(y0)) * 256.0f + 0.5f);
            wy2 = _mm_set1_epi16(short(rowWeight));
        }
        while (count > 0) {
            const int n = count < sp::kRowChunk ? count : sp::kRowChunk;
            su.Fill(u, n);
            if (upright) {
                // Columns move one way along a span: when they grow, only a tail can read the
                // right border, and the texels before it need no check.
                auto clean = [&] {
                    if (at.x[n - 1] < at.x[0]) return 0;
                    int c = n;
                    while (c > 0 && at.x[c - 1] + 1 >= tex.width) --c;
                    return c;
                };
                int done = 0, inside = 0;
                if (sp::UseAvx2()) {
                    for (int i = n; i < ((n + 7) & ~7); ++i) u[i] = u[n - 1];
                    sp::BilinearColumnsAvx2(u, n, tex.fw, at.x, at.w16);
                    inside = clean();
                    if (inside >= 4)
                        done = sp::UprightRowsAvx2(
                            {dst, inside, at.x, at.w16, row0, row1, rowWeight, int(B), plainTint, tint256});
                    if (done < n) sp::BilinearColumns(tex, u + done, n - done, at);  // the rest from at.x[0] on
                } else {
                    sp::PadSteps(n, u, u);
                    sp::BilinearColumns(tex, u, n, at);
                    inside = clean();
                }
                if (done < n) {
                    const int w = inside == n ? tex.width + 1 : tex.width;  // no border: the check always passes
                    PairLoop(dst + size_t(done) * 4, n - done, at, [&](int i, __m128i& t, __m128i& b, __m128i& wy) {
                        sp::LoadTapsAt(row0, row1, at.x[i], w, t, b);
                        wy = wy2;
                    });
                }
            } else {
                sv.Fill(v, n);
                sp::PadSteps(n, u, v);
                sp::BilinearPairCoords(tex, u, v, n, at);
                PairLoop(dst, n, at, [&](int i, __m128i& t, __m128i& b, __m128i& wy) {
                    sp::LoadTaps(tex, at, i, t, b);
                    wy = at.wy2[i / 2];
                });
            }
            dst += size_t(n) * 4;
            count -= n;
        }
    }

    // n texels from dst; taps(i, top, bottom, wy2) reads texel i's taps into the low half.
    template <class Taps>
    [[gnu::always_inline]] void PairLoop(uint8_t* dst, int n, const raster::span::PairCoords& at,
                                         const Taps& taps) const {
        namespace sp = raster::span;
        const __m128i tint1 = Tint1(), tint2 = _mm_unpacklo_epi64(tint1, tint1);
        int i = 0;
        for (; i + 2 <= n; i += 2, dst += 8) {
            __m128i t0, b0, t1, b1, wy, unused;
            taps(i, t0, b0, wy);
            taps(i + 1, t1, b1, unused);
            const __m128i top = _mm_unpacklo_epi64(t0, t1), bottom = _mm_unpacklo_epi64(b0, b1);
            if constexpr (B == BlendMode::Alpha) {
                if (sp::AllClear(top, bottom)) continue;
            }
            __m128i c = sp::Filter2(top, bottom, at.wx2[i / 2], wy);
            if (plainTint) {
                if constexpr (B == BlendMode::Alpha) {
                    if (sp::AllOpaque(top, bottom)) {
                        sp::Store2(dst, c);
                        continue;
                    }
                }
            } else {
                c = sp::Tint(c, tint2);
            }
            sp::Write2<B>(dst, c);
        }
        if (i < n) {  // an odd last texel, as a pair with itself (the padding repeats it)
            __m128i t0, b0, wy;
            taps(i, t0, b0, wy);
            __m128i c = sp::Filter2(_mm_unpacklo_epi64(t0, t0), _mm_unpacklo_epi64(b0, b0), at.wx2[i / 2], wy);
            if (!plainTint) c = sp::Tint(c, tint2);
            uint8_t pair[8];
            std::memcpy(pair, dst, 4);
            std::memcpy(pair + 4, dst, 4);
            sp::Write2<B>(pair, c);
            std::memcpy(dst, pair, 4);
        }
    }
#endif
};

IntRect DrawSpriteLike(const DrawCall& call, bool textured, bool masked) {
    const Mesh& mesh = call.mesh;
    const bool hasUv = mesh.uv().size() >= mesh.vertices().size();
    const bool colors = mesh.colors().size() >= mesh.vertices().size();
    const Texture* tex = call.GetTexture(ShaderIds::MainTex());
    const Texture* mask = masked ? call.GetTexture(ShaderIds::MaskTex()) : nullptr;
    const Vec4 tint = call.GetVector(ShaderIds::Color(), Vec4(1));
    if (tint.a <= 0 && BlendOf(call, BlendMode::Alpha) == BlendMode::Alpha) return {};
    const Mat4 mvp = call.ViewProjection() * call.model;
    const raster::Target t = TargetFor(call);
    const FilterMode filter = tex ? tex->filterMode : FilterMode::Point;
    const bool r8 = call.target.format() == TextureFormat::R8;
    const bool useMask = mask && mask->format() == TextureFormat::R8;
    return WithFilter(filter, [&](auto f) {
        return WithBlend(BlendOf(call, BlendMode::Alpha), [&](auto b) {
            return WithBool(colors, [&](auto col) {
                return WithBool(useMask, [&](auto msk) {
                    return WithBool(textured && tex, [&](auto txd) {
                        return WithBool(r8, [&](auto r) {
                            constexpr bool C = decltype(col)::value;
                            SpriteFs<decltype(f)::value, decltype(b)::value, C, decltype(msk)::value,
                                     decltype(txd)::value, decltype(r)::value>
                                fs{Sampler::Of(tex), Sampler::Of(mask), tint, {}, tint == Vec4(1)};
                            for (int k = 0; k < 4; ++k)
                                fs.tint256[k] = int(std::clamp(tint[k], 0.0f, 1.0f) * 256.0f + 0.5f);
                            return raster::DrawMesh < C ? 6 : 2 > (t, mesh, SpriteVs<C>{mvp, &mesh, hasUv}, fs);
                        });
                    });
                });
            });
        });
    });
}

IntRect SpriteKernel(const DrawCall& c) { return DrawSpriteLike(c, true, false); }
IntRect ErasableSpriteKernel(const DrawCall& c) { return DrawSpriteLike(c, true, true); }
IntRect UnlitColorKernel(const DrawCall& c) { return DrawSpriteLike(c, false, false); }

// ---- brush ------------------------------------------------------------------------------

// The span form shared by the max-blending kernels: each texel's values come from the row
// start (start + step * k), so a scissored draw writes the same bytes as a whole one.
template <int N, bool R8, class Fs>
void MaxSpanIndexed(const Fs& fs, uint8_t* dst, int first, int count, const float* var, const float* step) {
    if constexpr (R8) {
        raster::IndexedSpanR8Max<N>(dst, first, count, var, step, fs);
    } else {
        float v[N];
        for (int i = 0; i < count; ++i) {
            raster::IndexedVar<N>(v, var, step, first + i);
            fs(dst + size_t(i) * 4, v);
        }
    }
}

template <FilterMode F, bool R8>
struct BrushFs {
    Sampler tex;
    int channel;
    void operator()(uint8_t* dst, const float* v) const {
        const float value = raster::SampleChannel<F>(tex, v[0], v[1], channel);
        if constexpr (R8) {
            raster::WriteR8<BlendMode::Max>(dst, value, 1);
        } else {
            raster::WriteRGBA<BlendMode::Max>(dst, Vec4(value));
        }
    }
    // Indexed: a texel gets the same bytes however the draw is scissored.
    void IndexedSpan(uint8_t* dst, int first, int count, const float* var, const float* step) const {
        MaxSpanIndexed<2, R8>(*this, dst, first, count, var, step);
    }
};

IntRect BrushKernel(const DrawCall& call) {
    const Mesh& mesh = call.mesh;
    const Texture* tex = call.GetTexture(ShaderIds::MainTex());
    const bool red = tex && (tex->format() == TextureFormat::R8 || call.GetFloat(ShaderIds::UseRed()) > 0.5f);
    const int channel = red ? 0 : 3;
    const Mat4 mvp = call.ViewProjection() * call.model;
    const raster::Target t = TargetFor(call);
    const bool hasUv = mesh.uv().size() >= mesh.vertices().size();
    return WithFilter(tex ? tex->filterMode : FilterMode::Point, [&](auto f) {
        return WithBool(call.target.format() == TextureFormat::R8, [&](auto r) {
            BrushFs<decltype(f)::value, decltype(r)::value> fs{Sampler::Of(tex), channel};
            return raster::DrawMesh<2>(t, mesh, SpriteVs<false>{mvp, &mesh, hasUv}, fs);
        });
    });
}

// ---- uv-space mask ----------------------------------------------------------------------

struct UvSpaceVs {
    Mat4 mvp;
    const Mesh* mesh;
    void operator()(int i, Vertex<3>& out) const {
        const Vec2 uv = mesh->uv()[size_t(i)];
        out.clip = Vec4(uv.x * 2 - 1, uv.y * 2 - 1, 0, 1);
        const Vec4 p = mvp * Vec4(mesh->vertices()[size_t(i)], 1);
        out.var[0] = p.x;
        out.var[1] = p.y;
        out.var[2] = p.w;
    }
};

template <FilterMode F, bool R8>
struct UvSpaceFs {
    Sampler brush;
    int channel;
    void operator()(uint8_t* dst, const float* v) const {
        const float iw = v[2] != 0 ? 1.0f / v[2] : 0.0f;
        const float value = raster::SampleChannel<F>(brush, (v[0] * iw + 1) * 0.5f, (v[1] * iw + 1) * 0.5f, channel);
        if constexpr (R8) {
            raster::WriteR8<BlendMode::Max>(dst, value, 1);
        } else {
            raster::WriteRGBA<BlendMode::Max>(dst, Vec4(value));
        }
    }
    // Indexed: a texel gets the same bytes however the draw is scissored.
    void IndexedSpan(uint8_t* dst, int first, int count, const float* var, const float* step) const {
        MaxSpanIndexed<3, R8>(*this, dst, first, count, var, step);
    }
};

IntRect UvSpaceMaskKernel(const DrawCall& call) {
    const Mesh& mesh = call.mesh;
    if (mesh.uv().size() < mesh.vertices().size()) return {};  // no uv: nowhere to place it
    const Texture* brush = call.GetTexture(ShaderIds::MainTex());
    if (!brush) return {};  // nothing erased
    const int channel = brush->format() == TextureFormat::R8 ? 0 : 3;
    const Mat4 mvp = call.GetMatrix(ShaderIds::MVPMatrix(), Mat4(1)) * call.model;
    const raster::Target t = TargetFor(call);
    return WithFilter(brush->filterMode, [&](auto f) {
        return WithBool(call.target.format() == TextureFormat::R8, [&](auto r) {
            UvSpaceFs<decltype(f)::value, decltype(r)::value> fs{Sampler::Of(brush), channel};
            return raster::DrawMesh<3>(t, mesh, UvSpaceVs{mvp, &mesh}, fs);
        });
    });
}

}  // namespace

namespace gfx {
void RegisterBuiltinShaders() {
    // All of them write each texel from that texel alone, within the call's scissor.
    Shader* sprite = Shader::Register("sprite", SpriteKernel);
    sprite->SetBandSafe(true);
    Shader* erasable = Shader::Register("erasable sprite", ErasableSpriteKernel);
    erasable->SetBakedMaskVariant(sprite);
    erasable->SetBandSafe(true);
    Shader::Register("brush", BrushKernel)->SetBandSafe(true);
    Shader::Register("uv-space-mask", UvSpaceMaskKernel)->SetBandSafe(true);
    Shader::Register("unlit color", UnlitColorKernel)->SetBandSafe(true);
}
}  // namespace gfx

}  // namespace eng
