#include "engine/ui/UiDraw.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/gfx/Raster.h"
#include "engine/gfx/Sampling.h"
#include "engine/gfx/SpanSampling.h"
#include "engine/gfx/SpanSteps.h"
#include "engine/gfx/SpriteRowsAvx2.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRowsAvx2.h"

namespace eng::uidraw {

namespace {

// ToByte without the library call: the same float product, rounded half up (exact for
// 0..255, where lround's half-away-from-zero is half up). NaN gives 0 as there.
inline uint8_t FastByte(float v) {
    const float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    if (!(x >= 0.0f)) return 0;
    const int t = int(x);
    return uint8_t(t + (x - float(t) >= 0.5f));
}

// What a plain-coloured polygon writes over each old byte value, channel by channel:
// with one colour everywhere, a blended texel depends only on what it held.
struct PlainTable {
    std::array<std::array<uint8_t, 256>, 4> out{};
    // Over a run of equal old texels (a plain background) one look-up serves them all.
    [[gnu::always_inline]] void Apply(uint8_t* px, int count) const {
        const uint8_t* const o0 = out[0].data();
        const uint8_t* const o1 = out[1].data();
        const uint8_t* const o2 = out[2].data();
        const uint8_t* const o3 = out[3].data();
        uint32_t lastIn = 0, lastOut = 0;
        bool have = false;
        for (int i = 0; i < count; ++i, px += 4) {
            uint32_t in;
            std::memcpy(&in, px, 4);
            if (!have || in != lastIn) {
                lastIn = in;
                lastOut = uint32_t(o0[in & 0xFF]) | uint32_t(o1[(in >> 8) & 0xFF]) << 8 |
                          uint32_t(o2[(in >> 16) & 0xFF]) << 16 | uint32_t(o3[in >> 24]) << 24;
                have = true;
            }
            std::memcpy(px, &lastOut, 4);
        }
    }
};

// Reads whose four taps hold one and the same texel give that texel whatever the
// weights (glyph and picture interiors), so what they write depends only on the old
// texel: remembered for the last such value, as bytes when opaque, else as a table once
// the value has come back often enough to pay for one.
struct SameTaps {
    enum class Kind { Unknown, Clear, Opaque, Blended };
    uint32_t value = 0;
    Kind kind = Kind::Unknown;
    uint8_t bytes[4] = {0, 0, 0, 0};
    int seen = 0;
    bool tabled = false;
    PlainTable table;
};

#if SCRUBLA_SPAN_SIMD
// The texel kernel's float steps four channels at a time, one channel a lane, in the same
// order and in single precision, so every texel gets the bytes Blend gives it.

// FastByte of four lanes: max(x, 0) takes 0 for NaN, as FastByte does.
[[gnu::always_inline]] inline __m128i RoundBytes(__m128 v) {
    const __m128 x = _mm_mul_ps(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f)), _mm_set1_ps(255.0f));
    const __m128i t = _mm_cvttps_epi32(x);
    const __m128 up = _mm_cmpge_ps(_mm_sub_ps(x, _mm_cvtepi32_ps(t)), _mm_set1_ps(0.5f));
    return _mm_sub_epi32(t, _mm_castps_si128(up));  // the mask is -1 where it rounds up
}

[[gnu::always_inline]] inline __m128 OldTexel(const uint8_t* px) {
    int old;
    std::memcpy(&old, px, 4);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(old), _mm_setzero_si128());
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(b, _mm_setzero_si128()));
}

[[gnu::always_inline]] inline void StoreBytes(uint8_t* px, __m128i v) {
    const __m128i p = _mm_packs_epi32(v, v);
    const int out = _mm_cvtsi128_si32(_mm_packus_epi16(p, p));
    std::memcpy(px, &out, 4);
}

// Blend of a colour already tinted (s * color): colour lanes s * a + d / 255 * (1 - a),
// the alpha lane a + d / 255 * (1 - a).
[[gnu::always_inline]] inline void BlendSimd(uint8_t* px, __m128 s) {
    const __m128 a = _mm_shuffle_ps(s, s, 0xFF);
    if (_mm_cvtss_f32(a) <= 0.0f) return;
    const __m128 inv = _mm_sub_ps(_mm_set1_ps(1.0f), a);
    const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    const __m128 src = _mm_or_ps(_mm_and_ps(alphaLane, a), _mm_andnot_ps(alphaLane, _mm_mul_ps(s, a)));
    const __m128 old = _mm_mul_ps(_mm_mul_ps(OldTexel(px), _mm_set1_ps(raster::kInv255)), inv);
    StoreBytes(px, RoundBytes(_mm_add_ps(src, old)));
}

// raster::Mix of a quad's taps, four channels: the integer sums are below 2^24, so the
// float steps are exact and equal to them.
[[gnu::always_inline]] inline __m128 QuadMix(const raster::span::Quad& q, int wx, int wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128((long long)q.top), zero);
    const __m128i b16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128((long long)q.bottom), zero);
    // (left, right) pairs per channel against (256 - wx, wx): one multiply-add each.
    const __m128i w = _mm_set1_epi32(int(uint32_t(256 - wx) | uint32_t(wx) << 16));
    const __m128i top = _mm_madd_epi16(_mm_unpacklo_epi16(t16, _mm_srli_si128(t16, 8)), w);
    const __m128i bottom = _mm_madd_epi16(_mm_unpacklo_epi16(b16, _mm_srli_si128(b16, 8)), w);
    return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(top), _mm_set1_ps(float(256 - wy))),
                      _mm_mul_ps(_mm_cvtepi32_ps(bottom), _mm_set1_ps(float(wy))));
}
#endif

struct BlendFrag {
    raster::Sampler sampler;
    Rgba color;
    const PlainTable* plain = nullptr;  // plain colour, some alpha below 1
    SameTaps* same = nullptr;           // textured
    bool opaque = false;                // plain colour, alpha 1
    uint8_t bytes[4] = {0, 0, 0, 0};    // the opaque colour's texel

    // Round is ToByte in the texel kernel (the plain form the spans are held to) and
    // FastByte in the spans.
    template <uint8_t (*Round)(float) = FastByte>
    [[gnu::always_inline]] void Blend(uint8_t* px, Vec4 s) const {
        s *= color;
        const float a = s.a;
        if (a <= 0.0f) return;
        const float inv = 1.0f - a;
        for (int c = 0; c < 3; ++c) px[c] = Round(s[c] * a + px[c] * raster::kInv255 * inv);
        px[3] = Round(a + px[3] * raster::kInv255 * inv);
    }
    // One texel of a textured polygon; reads whose four taps are all clear draw nothing.
    [[gnu::always_inline]] void Textured(uint8_t* px, const float* var) const {
        if (sampler.bpt == 4) {
            const raster::Bilinear q = raster::BilinearAt(sampler, var[0], var[1]);
            const uint8_t* d = sampler.data;
            if ((d[q.i00 + 3] | d[q.i10 + 3] | d[q.i01 + 3] | d[q.i11 + 3]) == 0) return;
            Blend(px, Vec4(float(raster::Mix(d, q, 0)), float(raster::Mix(d, q, 1)), float(raster::Mix(d, q, 2)),
                           float(raster::Mix(d, q, 3))) *
                          raster::kInvBilinear);
            return;
        }
        Blend(px, raster::Sample4<FilterMode::Bilinear>(sampler, var[0], var[1]));
    }
    // A read of four taps all holding `texel`; false when it must be blended in full.
    [[gnu::always_inline]] bool SameTexel(uint8_t* px, uint32_t texel) const {
        SameTaps& m = *same;
        if (texel != m.value || m.kind == SameTaps::Kind::Unknown) Learn(texel);
        switch (m.kind) {
            case SameTaps::Kind::Clear: return true;
            case SameTaps::Kind::Opaque: std::memcpy(px, m.bytes, 4); return true;
            default: break;
        }
        if (!m.tabled) {
            if (++m.seen < 64) return false;
            uint8_t probe[4];
            for (int v = 0; v < 256; ++v) {
                std::memset(probe, v, 4);
                Blend(probe, Uniform(texel));
                for (size_t c = 0; c < 4; ++c) m.table.out[c][size_t(v)] = probe[c];
            }
            m.tabled = true;
        }
        m.table.Apply(px, 1);
        return true;
    }
    // Sample4's value for four equal taps: each mix is the byte times 65536, exactly.
    static Vec4 Uniform(uint32_t texel) {
        Vec4 s;
        for (int c = 0; c < 4; ++c) s[c] = float(int((texel >> (8 * c)) & 0xFF) * 65536) * raster::kInvBilinear;
        return s;
    }
    void Learn(uint32_t texel) const {
        SameTaps& m = *same;
        m.value = texel;
        m.seen = 0;
        m.tabled = false;
        const Vec4 s = Uniform(texel) * color;
        if (!(s.a > 0.0f)) {
            m.kind = SameTaps::Kind::Clear;
        } else if (s.a == 1.0f) {
            // Nothing of the old texel shows through.
            std::memset(m.bytes, 0, 4);
            Blend(m.bytes, Uniform(texel));
            m.kind = SameTaps::Kind::Opaque;
        } else {
            m.kind = SameTaps::Kind::Blended;
        }
    }
#if SCRUBLA_SPAN_SIMD
    // A row whose v does not change (pictures drawn upright): every read mixes the same two
    // texture rows with one weight, and raster::Mix regrouped by columns,
    //     (t00 (256 - wx) + t10 wx) (256 - wy) + (t01 (256 - wx) + t11 wx) wy
    //   = (256 - wx) (t00 (256 - wy) + t01 wy) + wx (t10 (256 - wy) + t11 wy),
    // is the same integer: each column is mixed down once and each read mixes two columns.
    // Every sum is below 2^24, so the float steps are exact. The u of each texel is the
    // chain of adds, worked out without the chain (SpanSteps).
    void UprightSpan(uint8_t* px, int count, const float* var, const float* step) const {
        namespace sp = raster::span;
        const float fy = raster::TapPos<FilterMode::Bilinear>(var[1], sampler.fh);
        const int y0 = int(fy), y1 = y0 + 1 < sampler.height ? y0 + 1 : y0;
        const int wy = int((fy - float(y0)) * 256.0f + 0.5f);
        const size_t stride = size_t(sampler.width) * 4;
        const uint8_t* r0 = sampler.data + size_t(y0) * stride;
        const uint8_t* r1 = sampler.data + size_t(y1) * stride;
        const __m128i zero = _mm_setzero_si128();
        const __m128i wrow = _mm_set1_epi32(int(uint32_t(256 - wy) | uint32_t(wy) << 16));
        // Column x of both rows mixed down, (t0 (256 - wy) + t1 wy) per channel; past the
        // right border the border column (a read there takes it twice).
        auto column = [&](int x) {
            x = std::min(x, sampler.width - 1);
            int a, b;
            std::memcpy(&a, r0 + size_t(x) * 4, 4);
            std::memcpy(&b, r1 + size_t(x) * 4, 4);
            const __m128i pair =
                _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)), zero);
            return _mm_cvtepi32_ps(_mm_madd_epi16(_mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8)), wrow));
        };
        const __m128 tint = _mm_setr_ps(color.r, color.g, color.b, color.a), kInvB = _mm_set1_ps(raster::kInvBilinear);
        const __m128 fw = _mm_set1_ps(sampler.fw), hiX = _mm_set1_ps(sampler.fw - 1.0f), k256 = _mm_set1_ps(256.0f);
        alignas(16) float u[sp::kChunk], wl[sp::kChunk], wr[sp::kChunk];
        alignas(16) int32_t xs[sp::kChunk];
        // The columns one chunk reads; a picture shrunk so much that they do not fit is read
        // column by column.
        constexpr int kColumns = 2 * sp::kChunk + 2;
        alignas(16) float cols[kColumns * 4];
        const float tintF[4] = {color.r, color.g, color.b, color.a};
        sp::Stepper su(var[0], step[0], count);
        for (int done = 0; done < count;) {
            const int n = std::min(sp::kChunk, count - done);
            su.Fill(u, n);
            for (int i = n; i < ((n + 3) & ~3); ++i) u[i] = u[n - 1];
            for (int i = 0; i < n; i += 4) {
                __m128i w;
                _mm_store_si128(reinterpret_cast<__m128i*>(xs + i),
                                sp::detail::AxisTap(_mm_load_ps(u + i), fw, hiX, w));
                const __m128 wf = _mm_cvtepi32_ps(w);
                _mm_store_ps(wr + i, wf);
                _mm_store_ps(wl + i, _mm_sub_ps(k256, wf));
            }
            // Columns move one way along a span: the first and last texel bound them.
            const int xmin = std::min(xs[0], xs[n - 1]), xmax = std::max(xs[0], xs[n - 1]);
            if (xmax - xmin + 2 <= kColumns) {
                for (int x = xmin; x <= xmax + 1; ++x) _mm_store_ps(cols + (x - xmin) * 4, column(x));
                const uirows::UprightRow row{
                    px, n, xs, xmin, wl, wr, cols, tintF, raster::kInvBilinear, raster::kInv255};
                if (sp::UseAvx2()) {
                    uirows::BlendUprightAvx2(row);
                } else {
                    for (int i = 0; i < n; ++i) {
                        const float* c = cols + (xs[i] - xmin) * 4;
                        const __m128 mix = _mm_add_ps(_mm_mul_ps(_mm_load_ps(c), _mm_set1_ps(wl[i])),
                                                      _mm_mul_ps(_mm_load_ps(c + 4), _mm_set1_ps(wr[i])));
                        BlendSimd(px + size_t(i) * 4, _mm_mul_ps(_mm_mul_ps(mix, kInvB), tint));
                    }
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    const __m128 mix = _mm_add_ps(_mm_mul_ps(column(xs[i]), _mm_set1_ps(wl[i])),
                                                  _mm_mul_ps(column(xs[i] + 1), _mm_set1_ps(wr[i])));
                    BlendSimd(px + size_t(i) * 4, _mm_mul_ps(_mm_mul_ps(mix, kInvB), tint));
                }
            }
            px += size_t(n) * 4;
            done += n;
        }
    }

    // A plain colour of alpha below 1 over count texels, four at a time: per channel the
    // colour part is one constant, the old texel's part the same two products as Blend.
    void PlainSimd(uint8_t* px, int count) const {
        const float a = color.a;
        const __m128 src = _mm_setr_ps(color.r * a, color.g * a, color.b * a, a);
        const __m128 inv = _mm_set1_ps(1.0f - a), k = _mm_set1_ps(raster::kInv255);
        const __m128i z = _mm_setzero_si128();
        auto lanes = [&](__m128i words) {
            return _mm_add_ps(src, _mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(words), k), inv));
        };
        int i = 0;
        for (; i + 4 <= count; i += 4, px += 16) {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
            const __m128i lo = _mm_unpacklo_epi8(old, z), hi = _mm_unpackhi_epi8(old, z);
            const __m128i r0 = RoundBytes(lanes(_mm_unpacklo_epi16(lo, z)));
            const __m128i r1 = RoundBytes(lanes(_mm_unpackhi_epi16(lo, z)));
            const __m128i r2 = RoundBytes(lanes(_mm_unpacklo_epi16(hi, z)));
            const __m128i r3 = RoundBytes(lanes(_mm_unpackhi_epi16(hi, z)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px),
                             _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3)));
        }
        for (; i < count; ++i, px += 4)
            StoreBytes(px, RoundBytes(_mm_add_ps(src, _mm_mul_ps(_mm_mul_ps(OldTexel(px), k), inv))));
    }
#endif
    void operator()(uint8_t* px, const float* var) const {
        Blend<ToByte>(px, sampler.valid() ? raster::Sample4<FilterMode::Bilinear>(sampler, var[0], var[1]) : Vec4(1));
    }
    // Same bytes as count calls of operator(), var stepped after each.
    void Span(uint8_t* px, int count, float* var, const float* step) const {
        if (!sampler.valid()) {
            if (opaque) {
                uint32_t word;
                std::memcpy(&word, bytes, 4);
                for (int i = 0; i < count; ++i) std::memcpy(px + 4 * i, &word, 4);
            } else if (plain) {
#if SCRUBLA_SPAN_SIMD
                PlainSimd(px, count);
#else
                plain->Apply(px, count);
#endif
            } else {
                for (int i = 0; i < count; ++i, px += 4) Blend(px, Vec4(1));
            }
            return;
        }
#if SCRUBLA_SPAN_SIMD
        if (sampler.bpt == 4 && step[1] == 0.0f) {
            UprightSpan(px, count, var, step);
            return;
        }
        if (sampler.bpt == 4) {
            // Text blocks are mostly clear: reads are placed four at a time and those whose
            // taps are all clear are passed over without filtering.
            alignas(16) float u[raster::span::kChunk + 4], v[raster::span::kChunk + 4];
            raster::span::Coords c;
            const __m128 tint = _mm_setr_ps(color.r, color.g, color.b, color.a);
            for (int done = 0; done < count;) {
                const int n = std::min(raster::span::kChunk, count - done);
                raster::span::Steps(var, step, n, u, v);
                raster::span::BilinearCoords(sampler, u, v, n, c);
                for (int i = 0; i < n; ++i, px += 4) {
                    const raster::span::Quad q = raster::span::LoadQuad(sampler, c, i);
                    if (((q.top | q.bottom) & raster::span::kAlphaBytes) == 0) continue;
                    if (q.top == q.bottom && uint32_t(q.top) == uint32_t(q.top >> 32) && SameTexel(px, uint32_t(q.top)))
                        continue;
                    BlendSimd(
                        px,
                        _mm_mul_ps(_mm_mul_ps(QuadMix(q, c.wx[i], c.wy[i]), _mm_set1_ps(raster::kInvBilinear)), tint));
                }
                done += n;
            }
            return;
        }
#endif
        float u = var[0], v = var[1];
        for (int i = 0; i < count; ++i, px += 4) {
            const float at[2] = {u, v};
            Textured(px, at);
            u += step[0];
            v += step[1];
        }
    }
};

}  // namespace

void Polygon(RenderTexture& target, const std::vector<Vec2>& pixels, const std::vector<Vec2>& uv, const Texture* tex,
             const Rgba& color, const Rect* clip) {
    if (pixels.size() < 3 || uv.size() != pixels.size() || color.a <= 0.0f) return;
    if (target.format() != TextureFormat::RGBA8) return;
    if (UiDrawList* list = UiDrawList::RecordingInto(&target)) {
        list->Add(pixels, uv, tex, color, clip);
        return;
    }
    PolygonIn(target, pixels.data(), uv.data(), pixels.size(), tex, color, clip, {});
}

void PolygonIn(RenderTexture& target, const Vec2* pixels, const Vec2* uv, size_t count, const Texture* tex,
               const Rgba& color, const Rect* clip, const IntRect& limit) {
    if (count < 3 || color.a <= 0.0f || target.format() != TextureFormat::RGBA8) return;
    if (target.empty()) target.Create();
    raster::Target t = raster::TargetOf(target);
    if (clip || !limit.empty()) {
        // Pixel centres inside the clip: the same rule the rasterizer fills by.
        IntRect c{0, 0, target.width(), target.height()};
        if (clip)
            c = c.Intersect({int(std::ceil(clip->xMin() - 0.5f)), int(std::ceil(clip->yMin() - 0.5f)),
                             int(std::ceil(clip->xMax() - 0.5f)), int(std::ceil(clip->yMax() - 0.5f))});
        if (!limit.empty()) c = c.Intersect(limit);
        t.scissor = c;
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
    PlainTable table;
    SameTaps same;
    frag.same = &same;
    if (!frag.sampler.valid()) {
        // Every texel's result from its old bytes, worked out by the texel kernel itself.
        uint8_t probe[4];
        if (color.a == 1.0f) {
            std::memset(probe, 0, 4);
            frag(probe, nullptr);
            std::memcpy(frag.bytes, probe, 4);
            frag.opaque = true;
        } else {
            for (int v = 0; v < 256; ++v) {
                std::memset(probe, v, 4);
                frag(probe, nullptr);
                for (size_t c = 0; c < 4; ++c) table.out[c][size_t(v)] = probe[c];
            }
            frag.plain = &table;
        }
    }
    IntRect touched;
    const raster::Vertex<2> v0 = vert(0);
    for (size_t i = 1; i + 1 < count; ++i)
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
