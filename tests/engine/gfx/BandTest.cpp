/*
 * Renders one crowded scene under several thread counts, with span kernels on and off, and
 * compares every byte with a single-thread run that has them off. Each run resets the engine and
 * rebuilds the scene, so the settings are the only difference between runs. One sprite draws
 * through a kernel the test registers by name, which has to happen before the scene is built. The
 * remaining tests exercise the worker pool alone: job hand-out, the choice of thread count and the
 * affinity mask it reads.
 */
#include <sched.h>

#include <atomic>
#include <vector>

#include "BusyScene.h"
#include "GfxFixture.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Raster.h"
#include "engine/gfx/WorkerPool.h"

namespace {

// Blends the mesh over the whole target, scissor or not: a kernel written before bands.
eng::IntRect WholeTargetKernel(const eng::DrawCall& call) {
    struct Vs {
        eng::Mat4 mvp;
        const eng::Mesh* mesh;
        void operator()(int i, eng::raster::Vertex<0>& out) const {
            out.clip = mvp * eng::Vec4(mesh->vertices()[size_t(i)], 1);
        }
    };
    struct Fs {
        void operator()(uint8_t* d, const float*) const {
            // Every draw moves the colour halfway to white, so a repeated draw shows: 0 becomes
            // 127 after one and 191 after two.
            for (int k = 0; k < 3; ++k) d[k] = uint8_t((d[k] + 255) / 2);
        }
    };
    return eng::raster::DrawMesh<0>(eng::raster::TargetOf(call.target), call.mesh,
                                    Vs{call.ViewProjection() * call.model, &call.mesh}, Fs{});
}

class BandTest : public GfxTest {
protected:
    // Both settings outlive the fixture, so they are set back here and later tests do not inherit
    // the last case's values.
    void TearDown() override {
        eng::FrameRenderer::Get().SetThreadCount(0);
        eng::raster::spanKernels = true;
        GfxTest::TearDown();
    }

    // Three frames of the busy scene, with masks being erased and things moving between.
    std::vector<std::vector<uint8_t>> Frames(int threads, bool spans) {
        eng::Engine::Get().Reset();
        eng::gfx::Init();
        eng::SceneManager::SetActiveScene(eng::SceneManager::CreateScene("bands"));
        eng::Graphics::SetScreenSize(334, 519);
        busy::Build(334, 519);
        auto* odd = eng::GameObject::Create("Old kernel");
        odd->transform().SetPosition({0.4f, -1, 0});
        odd->transform().SetEulerAngles({0, 0, 20});
        auto* sr = odd->AddComponent<eng::SpriteRenderer>();
        sr->sprite = eng::Sprite::Create(busy::Noise(40, 30, 4), 10);
        sr->material = std::make_shared<eng::Material>(eng::Shader::Find("test whole target"));
        // Order 4 puts it among the scene's sprites of order 0 to 9, so it blends over some and
        // lies under others.
        sr->sortingOrder = 4;

        auto& fr = eng::FrameRenderer::Get();
        fr.SetThreadCount(threads);
        eng::raster::spanKernels = spans;
        std::vector<std::vector<uint8_t>> out;
        for (int f = 0; f < 3; ++f) {
            fr.Render();
            // The bytes are copied because the next Render draws into the target again.
            out.emplace_back(fr.target().data(), fr.target().data() + fr.target().byteSize());
            for (eng::Renderer* r : eng::Renderer::All()) {
                r->transform().SetPosition(r->transform().position() + eng::Vec3(0.031f, -0.017f, 0));
                if (auto mask = r->propertyBlock().GetTexture(eng::ShaderIds::MaskTex())) {
                    // Frame f erases rows 3f to 3f + 5, so frame 1 takes rows 3 to 8 and overlaps
                    // the rows of frame 0. SetPixel alone does not report the change; MarkDirty
                    // does, with an upper bound one past the last row.
                    for (int y = 3 * f; y < 3 * f + 6; ++y)
                        for (int x = 0; x < mask->width(); ++x) mask->SetPixel(x, y, {1, 0, 0, 1});
                    mask->MarkDirty({0, 3 * f, mask->width(), 3 * f + 6});
                }
            }
            // A fixed step instead of a clock moves the particles equally in every run.
            for (eng::ParticleSystem* ps : eng::ParticleSystem::All()) ps->Simulate(0.05f);
        }
        return out;
    }
};

// Bands on several threads, and the span kernels, give the texel-by-texel single-thread
// frame byte for byte; a kernel that ignores the scissor still draws once.
TEST_F(BandTest, EveryThreadCountAndSpanKernelsGiveTheSameBytes) {
    eng::Shader::Register("test whole target", WholeTargetKernel);
    const auto reference = Frames(1, false);
    struct Case {
        int threads;
        bool spans;
    };
    // One thread with spans tests the span kernels alone, and five threads without them test the
    // bands alone; the others combine both.
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, true}, Case{8, true}, Case{5, false}}) {
        const auto got = Frames(c.threads, c.spans);
        ASSERT_EQ(got.size(), reference.size());
        for (size_t f = 0; f < got.size(); ++f) {
            ASSERT_EQ(got[f].size(), reference[f].size());
            // Counting the differing bytes makes a failure print one number instead of two whole
            // frames.
            size_t differ = 0;
            for (size_t i = 0; i < got[f].size(); ++i) differ += got[f][i] != reference[f][i];
            EXPECT_EQ(differ, 0u) << c.threads << " threads, spans " << c.spans << ", frame " << f;
        }
    }
    // The frames are not trivially equal: they change, and the odd kernel shows.
    EXPECT_NE(reference[0], reference[1]);
    // With a null kernel under the name the first frame differs, so the reference did hold the odd
    // sprite's drawing.
    eng::Shader::Register("test whole target", nullptr);
    EXPECT_NE(Frames(1, true)[0], reference[0]);
}

TEST(WorkerPool, EveryJobOfEveryRunExactlyOnce) {
    eng::WorkerPool pool(4);
    EXPECT_EQ(pool.threadCount(), 4);
    for (int run = 0; run < 200; ++run) {
        // Gives 0 to 36 jobs, so the same pool meets empty runs, runs with fewer jobs than threads
        // and runs with many more.
        const int jobs = run % 37;
        // The extra last slot must stay 0, which catches an index equal to the job count. The
        // counters are atomic because jobs run on several threads.
        std::vector<std::atomic<int>> hits(size_t(jobs) + 1);
        pool.Run(jobs, [&](int j) { hits[size_t(j)].fetch_add(1); });
        for (int j = 0; j < jobs; ++j) ASSERT_EQ(hits[size_t(j)].load(), 1) << "run " << run << " job " << j;
        ASSERT_EQ(hits[size_t(jobs)].load(), 0);
    }
}

}  // namespace

namespace {

TEST(WorkerPool, ThreadCountFollowsAffinityUnlessOverridden) {
    struct Case {
        const char* env;
        int cpus, cap, want;
    };
    // A text that is empty, below 1 or not wholly a number falls back to the smaller of cpus and
    // cap, so "4x" with 3 cpus gives 3, not 4. A valid number is bounded by kMaxThreads alone.
    const Case cases[] = {
        {nullptr, 1, 8, 1},   // taskset to one core: no helpers
        {nullptr, 15, 8, 8},  // capped
        {nullptr, 3, 8, 3},
        {"", 3, 8, 3},
        {"2", 15, 8, 2},
        {"12", 1, 8, 12},  // the override beats both mask and cap
        {"0", 3, 8, 3},
        {"-4", 3, 8, 3},
        {"4x", 3, 8, 3},
        {"many", 3, 8, 3},
        {"100000", 3, 8, eng::WorkerPool::kMaxThreads},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::WorkerPool::ChooseThreads(c.env, c.cpus, c.cap), c.want) << (c.env ? c.env : "(unset)");
}

TEST(WorkerPool, AllowedCpusSeesTheAffinityMask) {
    cpu_set_t saved, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    // CPU 0 may be outside the mask, and pinning to a CPU the process may not use fails, so the
    // first allowed one is looked up.
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int seen = eng::WorkerPool::AllowedCpus();
    // The mask is put back before the check, since threads started later would inherit the single
    // CPU.
    sched_setaffinity(0, sizeof(saved), &saved);
    EXPECT_EQ(seen, 1);
}

}  // namespace
