#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Raster.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/SpanSteps.h"
#include "engine/gfx/SpriteRowsAvx2.h"

namespace {

// Compares the stepper with the plain chain of adds, bit for bit; false at the first mismatch.
bool SameAsChain(float x, float step, int count, std::string* why) {
    std::vector<float> got(size_t(count) + 1);
    eng::raster::span::Stepper s(x, step, count);
    // Uneven pieces, as a span's chunks ask for them.
    for (int done = 0, piece = 1; done < count; piece = piece * 3 % 67 + 1) {
        const int n = std::min(piece, count - done);
        s.Fill(got.data() + done, n);
        done += n;
    }
    float want = x;
    for (int i = 0; i < count; ++i, want += step) {
        if (std::memcmp(&got[size_t(i)], &want, 4) != 0) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "x %a step %a: texel %d is %a, the adds give %a", double(x), double(step), i,
                          double(got[size_t(i)]), double(want));
            *why = buf;
            return false;
        }
    }
    return true;
}

// Runs across binade edges, both signs and directions, zero, ties, tiny and huge steps.
TEST(SpanSteps, EqualsTheChainOfAddsOnChosenCases) {
    struct Case {
        float x, step;
        int count;
    };
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        {0.0005f, 1.0f / 1080, 1080},
        {0.9995f, -1.0f / 1080, 1080},
        {-0.7f, 0.0013f, 1500},
        {0.3f, -0.0007f, 1200},
        {0.0f, 0.001f, 200},
        {-0.0f, 0.0f, 5},
        {0.25f, 0.0f, 70},
        {1.0f, 0.5f * 0x1p-23f * 3, 300},
        {0.5f, 0x1p-25f, 400},
        {0.75f, 0x1p-24f * 3, 200},
        {third, 1e-9f, 100},
        {FLT_MIN * 4, FLT_MIN / 3, 50},
        {1e-40f, 1e-41f, 50},
        {3e38f, 1e37f, 20},
        {1.0f, INFINITY, 3},
        {-2.0f, 4.0f, 9},
        {1e6f, 0.37f, 900},
        {0.99999994f, 0x1p-24f, 10},
    };
    std::string why;
    for (const Case& c : cases) EXPECT_TRUE(SameAsChain(c.x, c.step, c.count, &why)) << why;
}

// A wide random sweep of texture-coordinate-like starts and steps, and of raw float bits.
TEST(SpanSteps, EqualsTheChainOfAddsOnRandomRows) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> start(-1.5f, 2.5f), logStep(-24.0f, -1.0f);
    std::string why;
    int failures = 0;
    for (int i = 0; i < 60000 && failures < 3; ++i) {
        float x, step;
        if (i % 4 == 3) {  // any finite bits
            uint32_t a = rng(), b = rng();
            std::memcpy(&x, &a, 4);
            std::memcpy(&step, &b, 4);
            if (!std::isfinite(x) || !std::isfinite(step)) continue;
        } else {
            x = i % 8 == 0 ? std::ldexp(start(rng), -int(rng() % 20)) : start(rng);
            step = std::exp2(logStep(rng)) * (rng() % 2 ? 1.0f : -1.0f);
            if (i % 16 == 1) step = std::ldexp(std::round(std::ldexp(step, 30)), -30);  // few bits: ties
        }
        failures += !SameAsChain(x, step, 1 + int(rng() % 1300), &why);
    }
    EXPECT_EQ(failures, 0) << why;
}

// The sprite kernel's span forms (every SIMD level the machine has) against its
// texel-by-texel form: bilinear and point, every blend, white and coloured tints, odd and
// even spans, rows inside the texture and rows reading its clamped borders, rotation.
TEST(SpanKernels, SpritesGiveTheTexelByTexelBytes) {
    std::mt19937 rng(3);
    auto tex = std::make_shared<eng::Texture2D>(37, 23);
    for (size_t i = 0; i < tex->byteSize(); ++i) tex->data()[i] = uint8_t(rng());
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {  // runs of clear, opaque and part-transparent texels
            const int band = (x / 6 + y / 4) % 3;
            if (band < 2) tex->data()[(y * 37 + x) * 4 + 3] = band ? 255 : 0;
        }
    eng::Mesh quad;
    quad.SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}});
    quad.SetTriangles(std::vector<int>{0, 1, 2, 2, 1, 3});
    const eng::Rgba tints[] = {{1, 1, 1, 1}, {0.9f, 0.4f, 1, 0.7f}};
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f), scale(0.3f, 1.6f), shift(-0.4f, 0.4f);
    const bool hasAvx2 = eng::raster::span::UseAvx2();
    const int forms = hasAvx2 ? 3 : 2;  // texel by texel, spans, spans without AVX2
    int drawn = 0;
    for (int round = 0; round < 96; ++round) {
        tex->filterMode = round % 2 ? eng::FilterMode::Point : eng::FilterMode::Bilinear;
        // Half the rounds a little past the texture on two sides, so the borders are read.
        const float e = round % 8 < 4 ? 0.04f : -0.03f;
        quad.SetUVs(0, {{-e, -e}, {-e, 1 + e}, {1 + e, -e}, {1 + e, 1 + e}});
        eng::Material m(eng::Shader::Find("sprite"));
        m.SetMainTexture(tex);
        m.SetColor(tints[(round / 2) % 2]);
        m.SetFloat("_Blend", float((round / 8) % 3));
        m.SetMatrix(eng::ShaderIds::VPMatrix(), eng::Mat4(1));
        eng::Mat4 model = glm::translate(eng::Mat4(1), eng::Vec3(shift(rng), shift(rng), 0));
        if (round % 3 == 0) model = glm::rotate(model, angle(rng), eng::Vec3(0, 0, 1));
        const bool wide = round % 16 == 4;
        model = glm::scale(model, eng::Vec3(wide ? 1.95f : scale(rng), scale(rng), 1));
        std::vector<uint8_t> frames[3], before;
        for (int form = 0; form < forms; ++form) {
            eng::raster::spanKernels = form > 0;
            eng::raster::span::UseAvx2() = hasAvx2 && form == 1;
            // Now and then rows longer than a span kernel's piece of texels.
            eng::RenderTexture rt(wide ? 1100 : 121 + round % 2, 77);
            eng::ActiveTargetScope scope(&rt);
            std::mt19937 fill(round);
            for (size_t i = 0; i < rt.byteSize(); ++i) rt.data()[i] = uint8_t(fill());
            before.assign(rt.data(), rt.data() + rt.byteSize());
            ASSERT_TRUE(m.SetPass(0));
            eng::Graphics::DrawMeshNow(quad, model);
            frames[form].assign(rt.data(), rt.data() + rt.byteSize());
        }
        eng::raster::spanKernels = true;
        eng::raster::span::UseAvx2() = hasAvx2;
        for (int form = 1; form < forms; ++form) {
            size_t differ = 0;
            for (size_t i = 0; i < frames[0].size(); ++i) differ += frames[0][i] != frames[form][i];
            EXPECT_EQ(differ, 0u) << "round " << round << ", form " << form;
        }
        drawn += frames[0] != before;
    }
    EXPECT_EQ(drawn, 96);
}

}  // namespace
