// The pixel eraser: pixel mapping, the disc-and-segment clearing and its thresholds, the
// ratio judgement, restoring, and the won look and hint switches around it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/Assets.h"
#include "engine/content/JsonFieldReader.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Sprite.h"
#include "engine/platform/Input.h"
#include "engine/ui/Ui.h"
#include "erase/BoxCollider2D.h"
#include "erase/HintObject.h"
#include "erase/LevelControl.h"
#include "erase/ObjectEraser.h"
#include "erase/PixelEraserDriver.h"
#include "erase/PixelEraserRegistration.h"

namespace {

using namespace eng;
using namespace scr;
using nlohmann::json;

std::shared_ptr<Texture2D> Solid(int w, int h, uint8_t alpha = 255) {
    auto tex = std::make_shared<Texture2D>(w, h);
    std::vector<Rgba8> px(size_t(w) * h, Rgba8{200, 120, 40, alpha});
    tex->SetPixels32(px);
    return tex;
}

class PixelEraserTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        gfx::Init();
        ui::Init();
        RegisterPixelEraserComponents();
        Graphics::SetScreenSize(540, 960);
    }
    void TearDown() override {
        Engine::Get().Reset();
        ui::Shutdown();
    }

    // A sprite object at `pos` with a collider the size of the sprite (100 px a unit)
    // unless `collider` says otherwise (size, offset).
    ObjectEraser* Make(std::shared_ptr<Texture2D> tex, bool accept, float ratio, Vec3 pos = {0, 0, 0},
                       const Vec4* collider = nullptr) {
        auto* go = GameObject::Create("Pic");
        go->transform().SetPosition(pos);
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = Sprite::Create(tex, 100);
        auto* box = go->AddComponent<BoxCollider2D>();
        box->size = collider ? Vec2(collider->x, collider->y) : Vec2(tex->width(), tex->height()) / 100.0f;
        if (collider) box->offset = {collider->z, collider->w};
        auto* e = go->AddComponent<ObjectEraser>();
        const json fields{{"_isAccept", accept}, {"_ratio", ratio}};  // the reader keeps a reference
        JsonFieldReader r(fields);
        e->Reflect(r);
        EXPECT_TRUE(r.ok()) << r.error();
        Engine::Get().Step(1.0f / 60);  // first frame: the writable copy
        EXPECT_TRUE(e->ready());
        return e;
    }
    // World point at the centre of pixel (x, y) of a sprite-sized collider at the origin.
    static Vec2 At(const ObjectEraser* e, float x, float y) {
        const auto& tex = *e->gameObject()->GetComponent<SpriteRenderer>()->sprite->texture();
        return {(x + 0.5f - tex.width() * 0.5f) / 100.0f, (y + 0.5f - tex.height() * 0.5f) / 100.0f};
    }
    static float Alpha(const ObjectEraser* e, int x, int y) {
        return e->gameObject()->GetComponent<SpriteRenderer>()->sprite->texture()->GetPixel(x, y).a;
    }
    static int Cleared(const ObjectEraser* e) {
        const auto& tex = *e->gameObject()->GetComponent<SpriteRenderer>()->sprite->texture();
        int n = 0;
        for (const Rgba8& c : tex.GetPixels32()) n += c.a == 0;
        return n;
    }
    static void Stroke(ObjectEraser* e, Vec2 from, Vec2 to, int erSize) {
        e->UpdateLastPos(from);
        e->UpdateTexture(to, erSize);
    }
};

TEST_F(PixelEraserTest, SamePixelClearsWholeDiscIncludingPixelsExactlyAtRadius) {
    auto* e = Make(Solid(21, 21), true, 0.5f);
    Stroke(e, At(e, 10, 10), At(e, 10, 10), 3);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const int d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            EXPECT_EQ(Alpha(e, x, y) == 0, d2 <= 9) << x << "," << y;
        }
    EXPECT_EQ(Cleared(e), 29);
}

TEST_F(PixelEraserTest, SegmentClearsCapsuleWithExactDistanceThreshold) {
    auto* e = Make(Solid(30, 21), true, 0.5f);
    Stroke(e, At(e, 5, 10), At(e, 15, 10), 2);
    struct Case {
        int x, y;
        bool cleared;
    };
    const Case cases[] = {
        {10, 12, true}, {10, 8, true},  {10, 13, false}, {10, 7, false},   // sides: exactly 2 away
        {3, 10, true},  {17, 10, true}, {2, 10, false},  {18, 10, false},  // caps
        {3, 11, false}, {4, 11, true},  {17, 11, false}, {16, 12, false}, {16, 11, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Alpha(e, c.x, c.y) == 0, c.cleared) << c.x << "," << c.y;
}

TEST_F(PixelEraserTest, AlphaThresholdsForClearingAndForTheTotal) {
    // Columns of 8-bit alpha 12, 13, 25, 26: 12 is below 0.05 and stays, 13 is cleared;
    // only 26 counts in the total (above 0.1).
    auto tex = std::make_shared<Texture2D>(4, 1);
    const uint8_t alphas[] = {12, 13, 25, 26};
    std::vector<Rgba8> px;
    for (uint8_t a : alphas) px.push_back({255, 255, 255, a});
    tex->SetPixels32(px);
    auto* e = Make(tex, true, 0.5f);
    EXPECT_EQ(e->totalPixel(), 1);
    Stroke(e, At(e, 0, 0), At(e, 3, 0), 1);
    EXPECT_NEAR(Alpha(e, 0, 0), 12 / 255.0f, 1e-6);
    EXPECT_EQ(Alpha(e, 1, 0), 0);
    EXPECT_EQ(Alpha(e, 2, 0), 0);
    EXPECT_EQ(Alpha(e, 3, 0), 0);
}

TEST_F(PixelEraserTest, HitPointsMapThroughTheColliderBoxTruncatingTowardZero) {
    // A 20 x 10 texture under a collider of 4 x 2 units offset by (1, 0): box min (-1, -1),
    // 5 pixels a unit. erSize 0 clears exactly the pixel hit.
    const Vec4 box(4, 2, 1, 0);
    struct Case {
        Vec2 world;
        int x, y;
    };
    const Case cases[] = {
        {{1.05f, 0.05f}, 10, 5},
        {{-0.99f, -0.99f}, 0, 0},
        {{-1.1f, 0.3f}, 0, 6},  // -0.5 truncates to 0, not down to -1
        {{2.95f, 0.95f}, 19, 9},
    };
    for (const Case& c : cases) {
        Engine::Get().Reset();
        auto* e = Make(Solid(20, 10), true, 0.5f, {0, 0, 0}, &box);
        Stroke(e, c.world, c.world, 0);
        EXPECT_EQ(Cleared(e), 1) << c.x << "," << c.y;
        EXPECT_EQ(Alpha(e, c.x, c.y), 0) << c.x << "," << c.y;
    }
}

TEST_F(PixelEraserTest, HitRectangleIsSpriteAtHundredPixelsPlusMargin) {
    auto* e = Make(Solid(100, 50), true, 0.5f, {3, 2, 0});
    // (3 - 0.5 - 0.26, 2 - 0.25 - 0.26) to (3 + 0.5 + 0.26, 2 + 0.25 + 0.26)
    EXPECT_EQ(e->CheckCollision({2.25f, 2, 0}), e);
    EXPECT_EQ(e->CheckCollision({3.75f, 2.5f, 0}), e);
    EXPECT_EQ(e->CheckCollision({2.23f, 2, 0}), nullptr);
    EXPECT_EQ(e->CheckCollision({3.77f, 2, 0}), nullptr);
    EXPECT_EQ(e->CheckCollision({3, 1.48f, 0}), nullptr);
    EXPECT_EQ(e->CheckCollision({3, 2.52f, 0}), nullptr);
}

TEST_F(PixelEraserTest, RatioJudgementAt800And799OfAThousandAndCounterZeroedEachCall) {
    // A 1000 x 1 strip: a stroke from pixel 0 to pixel n with radius 1 clears n + 2 pixels.
    struct Case {
        bool accept;
        int last;
        bool expected;
    };
    const Case cases[] = {{true, 798, true}, {true, 797, false}, {false, 798, false}, {false, 797, true}};
    for (const Case& c : cases) {
        Engine::Get().Reset();
        auto* e = Make(Solid(1000, 1), c.accept, 0.8f);
        ASSERT_EQ(e->totalPixel(), 1000);
        Stroke(e, At(e, 0, 0), At(e, c.last, 0), 1);
        ASSERT_EQ(Cleared(e), c.last + 2);
        EXPECT_EQ(e->Checkdone(), c.expected) << c.accept << " " << c.last;
        // Nothing cleared since the last call.
        EXPECT_EQ(e->Checkdone(), !c.accept);
    }
}

TEST_F(PixelEraserTest, NothingVisibleNeverSatisfiesAcceptAndAlwaysSatisfiesFail) {
    // alpha 12 cannot be cleared; alpha 18 can be cleared but is not in the total.
    for (uint8_t alpha : {uint8_t(12), uint8_t(18)}) {
        for (bool accept : {true, false}) {
            Engine::Get().Reset();
            auto* e = Make(Solid(10, 10, alpha), accept, 0.0f);
            EXPECT_EQ(e->totalPixel(), 0);
            Stroke(e, At(e, 0, 5), At(e, 9, 5), 4);
            EXPECT_EQ(e->Checkdone(), !accept) << int(alpha) << " " << accept;
        }
    }
}

TEST_F(PixelEraserTest, BackDefaultRestoresTheCopyAndLeavesTheSourceAlone) {
    auto source = Solid(40, 40);
    auto* e = Make(source, true, 0.05f);
    auto* sr = e->gameObject()->GetComponent<SpriteRenderer>();
    const auto copySprite = sr->sprite;
    EXPECT_NE(copySprite->texture(), source);

    e->BackDefault();  // nothing erased yet: nothing happens
    EXPECT_EQ(sr->sprite, copySprite);

    Stroke(e, At(e, 5, 20), At(e, 35, 20), 3);
    const int first = Cleared(e);
    ASSERT_GT(first, 0);
    EXPECT_EQ(source->GetPixel(20, 20).a, 1.0f);  // the shared picture is never written

    e->BackDefault();
    EXPECT_EQ(Cleared(e), 0);
    EXPECT_NE(sr->sprite, copySprite);
    EXPECT_EQ(sr->sprite->pivot(), Vec2(0.5f));
    EXPECT_EQ(sr->sprite->pixelsPerUnit(), 100);
    const auto restored = sr->sprite;
    e->BackDefault();  // again: already untouched
    EXPECT_EQ(sr->sprite, restored);

    // The working pixels follow the restore: the same stroke clears (and counts) the same again.
    e->Checkdone();
    Stroke(e, At(e, 5, 20), At(e, 35, 20), 3);
    EXPECT_EQ(Cleared(e), first);
    EXPECT_TRUE(e->Checkdone());  // first / 1600 is above 0.05
}

TEST_F(PixelEraserTest, MissingSpriteIsLoggedAndEveryOperationIsInert) {
    LogCapture cap;
    auto* go = GameObject::Create("Bare");
    auto* e = go->AddComponent<ObjectEraser>();
    Engine::Get().Step(1.0f / 60);
    EXPECT_TRUE(cap.Contains("ObjectEraser on Bare"));
    EXPECT_FALSE(e->ready());
    e->UpdateLastPos({0, 0});
    e->UpdateTexture({0, 0}, 5);
    e->BackDefault();
    EXPECT_EQ(e->CheckCollision({0, 0, 0}), nullptr);
}

TEST_F(PixelEraserTest, CancelHintActsOnlyWhileTheAnimationRuns) {
    auto* go = GameObject::Create("Hint");
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto* anim = go->AddComponent<Animator>();
    anim->SetEnabled(false);
    auto* hint = go->AddComponent<HintObject>();
    Engine::Get().Step(1.0f / 60);

    sr->color = Rgba(1, 0, 0, 0.5f);
    hint->CancelHint();  // not running: not even the colour changes
    EXPECT_EQ(sr->color, Rgba(1, 0, 0, 0.5f));

    hint->CallHint();
    EXPECT_TRUE(anim->enabled());
    hint->CancelHint();
    EXPECT_FALSE(anim->enabled());
    EXPECT_EQ(sr->color, Rgba(1, 1, 1, 1));

    hint->CallHint();
    go->SetActive(false);  // enabled but not active: not running
    sr->color = Rgba(0, 1, 0, 1);
    hint->CancelHint();
    EXPECT_EQ(sr->color, Rgba(0, 1, 0, 1));
    EXPECT_TRUE(anim->enabled());
}

// A won look built from a template: also proves the components and their fields are readable.
TEST_F(PixelEraserTest, CallWinFromTemplateSwitchesToWonLook) {
    const char* doc = R"([
      {"name": "Level", "components": [
         {"type": "Animator"},
         {"type": "LevelControl", "_contentObj": "Level/Content", "_winObj": "Level/Win",
          "_objectToDeactive": "Level/Extra", "_anim": "Level"},
         {"type": "PixelEraserDriver", "erasers": ["Level/Content/Mud"], "levelControl": "Level",
          "erSize": 4, "hintDelay": 0}],
       "children": [
         {"name": "Content", "children": [
            {"name": "Mud", "components": [
               {"type": "SpriteRenderer"},
               {"type": "BoxCollider2D", "size": [1, 1]},
               {"type": "ObjectEraser", "m_Collider": "Level/Content/Mud", "_isAccept": true,
                "_ratio": 0.5, "_transform": "Level/Content/Mud"},
               {"type": "HintObject"}]}]},
         {"name": "Win", "active": false},
         {"name": "Extra"}]}])";
    auto tpl = Template::Parse(doc, "won.json");
    ASSERT_TRUE(tpl);
    std::vector<GameObject*> roots;
    ASSERT_TRUE(tpl->InstantiateAll(SceneManager::GetActiveScene(), &roots));
    auto* level = roots.at(0)->GetComponent<LevelControl>();
    ASSERT_TRUE(level);
    std::string err;
    auto controller = AnimatorController::FromJson(json::parse(R"({"parameters": {"isWin": false},
        "defaultState": "Idle", "states": [{"name": "Idle"}, {"name": "Won"}],
        "transitions": [{"from": "Any", "to": "Won", "conditions": {"isWin": true}}]})"),
                                                   err);
    ASSERT_TRUE(controller) << err;
    auto* anim = roots[0]->GetComponent<Animator>();
    anim->SetController(controller);
    level->CallWin();
    EXPECT_TRUE(anim->GetBool("isWin"));
    Transform& t = roots[0]->transform();
    EXPECT_FALSE(t.Find("Content")->gameObject()->activeSelf());
    EXPECT_TRUE(t.Find("Win")->gameObject()->activeSelf());
    EXPECT_FALSE(t.Find("Extra")->gameObject()->activeSelf());
}

TEST_F(PixelEraserTest, CallWinWithMissingObjectsLogsEachAndGoesOn) {
    LogCapture cap;
    auto* level = GameObject::Create("Level")->AddComponent<LevelControl>();
    level->CallWin();
    EXPECT_TRUE(cap.Contains("_contentObj is not set"));
    EXPECT_TRUE(cap.Contains("_winObj is not set"));
}

// The sandbox driver: a stroke over the object to erase wins; touching the object that
// must stay undoes both; each object is judged once per stroke.
class PixelEraserDriverTest : public PixelEraserTest {
protected:
    void SetUp() override {
        PixelEraserTest::SetUp();
        mud = Make(Solid(40, 40), true, 0.6f, {-1, 0, 0});
        flower = Make(Solid(40, 40), false, 0.1f, {1, 0, 0});
        auto tpl = Template::Parse(R"({"name": "Level", "components": [
            {"type": "LevelControl", "_contentObj": "Level/Content", "_winObj": "Level/Win"},
            {"type": "PixelEraserDriver", "levelControl": "Level", "erSize": 12, "hintDelay": 0}],
          "children": [{"name": "Content"}, {"name": "Win", "active": false}]})",
                                   "level.json");
        GameObject* go = tpl->Instantiate();
        driver = go->GetComponent<PixelEraserDriver>();
        driver->erasers = {mud, flower};
        win = go->transform().Find("Win")->gameObject();
    }
    void Scrub(float x0, float x1) {
        driver->BeginStroke({x0, -0.15f});
        for (float x = x0; x <= x1; x += 0.05f) driver->MoveStroke({x, -0.15f});
        for (float x = x1; x >= x0; x -= 0.05f) driver->MoveStroke({x, 0.15f});
    }
    ObjectEraser *mud = nullptr, *flower = nullptr;
    GameObject* win = nullptr;
    PixelEraserDriver* driver = nullptr;
};

TEST_F(PixelEraserDriverTest, SpoilingTheFlowerUndoesTheWholeStroke) {
    Scrub(-1.2f, 0.95f);  // over the mud and into the flower's left edge
    ASSERT_GT(Cleared(flower), 0);
    EXPECT_FALSE(driver->EndStroke({0.95f, 0.15f}));
    EXPECT_EQ(Cleared(mud), 0);
    EXPECT_EQ(Cleared(flower), 0);
    EXPECT_FALSE(driver->won());
}

TEST_F(PixelEraserDriverTest, ErasingEnoughMudAloneWinsWhileTooLittleUndoes) {
    driver->BeginStroke({-1, 0});  // a dot of radius 12 on a 40 x 40 mud
    EXPECT_FALSE(driver->EndStroke({-1, 0}));
    EXPECT_EQ(Cleared(mud), 0);
    EXPECT_FALSE(win->activeSelf());

    Scrub(-1.2f, -0.8f);
    EXPECT_EQ(Cleared(flower), 0);
    EXPECT_TRUE(driver->EndStroke({-0.8f, 0.15f}));
    EXPECT_TRUE(driver->won());
    EXPECT_TRUE(win->activeSelf());
    EXPECT_GT(Cleared(mud), 0);  // the won picture keeps the erasing
}

// The sandbox scene as shipped, played through queued pointer events in screen pixels.
TEST_F(PixelEraserTest, SandboxSceneIsPlayableWithThePointer) {
    Input::Install();
    Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
    RegisterTemplateScene("pixel-sandbox-under-test", "scenes/pixel-eraser-sandbox.json");
    LogCapture cap;
    ASSERT_TRUE(SceneManager::LoadScene("pixel-sandbox-under-test"));
    Engine::Get().Step(1.0f / 60);
    Engine::Get().Step(1.0f / 60);
    auto* driver = Engine::Get().FindObjectOfType<PixelEraserDriver>();
    ASSERT_TRUE(driver);
    ASSERT_EQ(driver->erasers.size(), 2u);
    ObjectEraser* mud = driver->erasers[0].get();
    ObjectEraser* tulip = driver->erasers[1].get();
    ASSERT_TRUE(mud && tulip && mud->ready() && tulip->ready());
    EXPECT_FALSE(cap.Contains("error")) << "the scene loads cleanly";

    // World units to screen pixels: 100 pixels a unit, origin at the screen centre.
    auto screen = [](float x, float y) { return Vec2(x * 100 + 270, y * 100 + 480); };
    auto step = [] { Engine::Get().Step(1.0f / 60); };
    auto stroke = [&](const std::vector<Vec2>& world) {
        Input::QueuePointerDown(-1, screen(world[0].x, world[0].y));
        step();
        for (size_t i = 1; i < world.size(); ++i) {
            Input::QueuePointerMove(-1, screen(world[i].x, world[i].y));
            step();
        }
        Input::QueuePointerUp(-1, screen(world.back().x, world.back().y));
        step();
        step();
    };
    GameObject* win = mud->transform().parent()->parent()->Find("Win")->gameObject();
    const int mudClear = Cleared(mud), tulipClear = Cleared(tulip);  // transparent margins

    // Rows over the mud, clear of the tulip.
    std::vector<Vec2> scrub;
    for (float y = -0.05f; y <= 3.0f; y += 0.3f)
        for (float x = -1.6f; x <= 1.0f; x += 0.1f) scrub.push_back({std::fmod(y, 0.6f) < 0.3f ? x : -0.6f - x, y});

    // The same, then on into the tulip: undone although the mud alone was enough.
    std::vector<Vec2> spoiled = scrub;
    for (float x = 1.0f; x <= 2.2f; x += 0.1f) spoiled.push_back({x, 0.9f});
    stroke(spoiled);
    EXPECT_FALSE(driver->won());
    EXPECT_EQ(Cleared(mud), mudClear);
    EXPECT_EQ(Cleared(tulip), tulipClear);
    EXPECT_FALSE(win->activeSelf());

    stroke(scrub);
    EXPECT_TRUE(driver->won());
    EXPECT_TRUE(win->activeSelf());
    EXPECT_FALSE(mud->gameObject()->activeInHierarchy());
}

}  // namespace
