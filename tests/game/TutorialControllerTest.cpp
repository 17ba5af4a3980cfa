// The tutorial hand: its fade-in, path and fade-out loop, hidden under a finger and started
// over when the last finger lifts, and stopped by the game at the first completed stage.
#include "engine/platform/Input.h"
#include "game/GameFixture.h"
#include "game/TutorialController.h"

namespace gametest {
namespace {

// The shipped set-up in small: two levels, each a hand under its own path.
std::shared_ptr<Template> TutorialTemplate() {
    // Builds one level's JSON as text, with the points spliced in as they are. The level and its
    // hand start inactive, so a hand seen in a test was switched on by the controller. Hand and
    // Path are siblings and Path sits at y = 1, which lets a test tell the path's own space from
    // the parent's.
    auto level =
        [](int n, const char* points) {
            const std::string root = "Tutorial/Level" + std::to_string(n);
            return nlohmann::json::parse(R"({ "name": "Level)" + std::to_string(n) + R"(", "active": false,
          "components": [ { "type": "TutorialLevel", "tweenPath": ")" +
                                         root + R"(/Path",
              "handObject": ")" + root + R"(/Hand", "handRenderer": ")" +
                                         root + R"(/Hand" } ],
          "children": [
            { "name": "Path", "transform": { "position": [0, 1, 0] }, "components": [ { "type": "TweenPath",
                "target": ")" + root + R"(/Hand", "duration": 1, "ease": "Linear", "pathType": "Linear",
                "points": )" + points + R"( } ] },
            { "name": "Hand", "active": false, "components": [ { "type": "SpriteRenderer" } ] } ] })");
        };
    // The root has to be called "Tutorial", because the references inside it are written as paths
    // from that name. Level 1 runs left to right and level 2 top to bottom.
    nlohmann::json doc = {{"name", "Tutorial"},
                          {"active", false},
                          {"components",
                           {{{"type", "TutorialController"},
                             {"tutorialLevel1", "Tutorial/Level1"},
                             {"tutorialLevel2", "Tutorial/Level2"}}}},
                          {"children", {level(1, "[[-1, 0], [1, 0]]"), level(2, "[[0, 1], [0, -1]]")}}};
    return Template::FromJson(doc, "test/tutorial.json");
}

// Holds a tutorial on its own, with no game attached; the last test hands it to a real one.
class Tutorial : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Input::Install();
        auto tpl = TutorialTemplate();
        ASSERT_TRUE(tpl);
        // The template is inactive, so nothing plays until Start or the game switches it on.
        tutorial = tpl->Instantiate()->GetComponent<TutorialController>();
        ASSERT_TRUE(tutorial);
    }
    void TearDown() override {
        // Cleared before the base fixture goes down, so a finger still held at the end of one test
        // does not reach the next.
        Input::Clear();
        GameFixture::TearDown();
    }
    void Start(int level) {
        // Switched on first, since the hand cannot be active in the hierarchy under an inactive
        // root.
        tutorial->gameObject()->SetActive(true);
        tutorial->PlayTutorialAtLevel(level);
    }
    TutorialLevel* Level(int n) const { return (n == 1 ? tutorial->tutorialLevel1 : tutorial->tutorialLevel2).get(); }
    GameObject* Hand(int n) const { return Level(n)->handObject.get(); }
    float HandAlpha(int n) const { return Level(n)->handRenderer->color.a; }
    Vec3 HandAt(int n) const { return Hand(n)->transform().position(); }
    // Seconds of 60 frames each.
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

    TutorialController* tutorial = nullptr;
};

TEST_F(Tutorial, TheHandFadesInFollowsThePathFadesOutAndLoops) {
    Start(1);
    EXPECT_EQ(tutorial->current(), Level(1));
    EXPECT_TRUE(Hand(1)->activeInHierarchy());
    EXPECT_FALSE(Level(2)->gameObject()->activeSelf());
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(HandAlpha(1), 0.0f) << "invisible for the first 0.4 s";
    // The first point (-1, 0) on a path placed at (0, 1) puts the hand at (-1, 1).
    EXPECT_NEAR(HandAt(1).x, -1, 1e-4) << "waiting on the path's first point, in the path's own space";
    EXPECT_NEAR(HandAt(1).y, 1, 1e-4);
    Seconds(0.45f);  // 0.75 s: faded in
    EXPECT_FLOAT_EQ(HandAlpha(1), 1.0f);
    Seconds(0.5f);  // halfway along the 1 s path
    // The path is 2 units long and takes 1 s, so the tolerance of 0.05 allows 0.025 s, or one and
    // a half frames.
    EXPECT_NEAR(HandAt(1).x, 0, 0.05);
    Seconds(0.5f);
    EXPECT_NEAR(HandAt(1).x, 1, 1e-3);
    Seconds(0.35f);  // 2.1 s: faded out, the loop begins again on the first point
    EXPECT_NEAR(HandAlpha(1), 0.0f, 1e-3);
    Seconds(0.3f);
    // 2.4 s in all, about 0.3 s into the second loop: back on the first point and still inside the
    // invisible wait.
    EXPECT_NEAR(HandAt(1).x, -1, 1e-3);
    EXPECT_FLOAT_EQ(HandAlpha(1), 0.0f);
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(HandAlpha(1), 1.0f) << "the second loop fades in again";

    Start(2);  // the other level's hand takes over: one hand on screen
    EXPECT_FALSE(Level(1)->gameObject()->activeSelf());
    EXPECT_TRUE(Hand(2)->activeInHierarchy());
    Start(7);  // no set-up of its own: the current one goes on
    EXPECT_EQ(tutorial->current(), Level(2));
}

TEST_F(Tutorial, AFingerHidesTheHandAndTheLastLiftStartsItOver) {
    Start(1);
    Seconds(1.2f);
    // At 1.2 s the hand is some 0.45 s along the path, near x = -0.1. It has to be well away from
    // -1 here, or the return to the start checked below would prove nothing.
    ASSERT_GT(HandAt(1).x, -0.8f);
    const int tweens = Tweens::ActiveCount();
    Input::QueuePointerDown(0, {100, 100});
    Frames(1);
    EXPECT_FALSE(Hand(1)->activeSelf()) << "hidden at once";
    // A second finger joins, so that lifting the first leaves one down and must not bring the hand
    // back.
    Input::QueuePointerDown(1, {200, 100});
    Seconds(2);
    EXPECT_FALSE(Hand(1)->activeSelf()) << "hidden while held";
    Input::QueuePointerUp(0, {100, 100});
    Frames(2);
    EXPECT_FALSE(Hand(1)->activeSelf()) << "a finger is still down";
    Input::QueuePointerUp(1, {200, 100});
    Frames(1);
    EXPECT_TRUE(Hand(1)->activeSelf());
    EXPECT_NEAR(HandAt(1).x, -1, 1e-3) << "started over at the path's beginning";
    EXPECT_EQ(Tweens::ActiveCount(), tweens) << "the one sequence restarted, no second one";
    // The restarted loop keeps the timing of a fresh one: invisible at 0.3 s, fully shown at 0.8
    // s.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(HandAlpha(1), 0.0f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(HandAlpha(1), 1.0f);
}

TEST_F(Tutorial, ALiftWhosePressCameBeforeTheTutorialChangesNothing) {
    // The press is over and done with before the tutorial starts, so the tutorial has only the
    // lift to react to.
    Input::QueuePointerDown(0, {100, 100});
    Frames(1);
    Start(1);
    Seconds(1.2f);
    // Taken in mid-path: a restart would put the hand back at -1, below this value, while a loop
    // left alone carries it further right.
    const float x = HandAt(1).x;
    const int tweens = Tweens::ActiveCount();
    Input::QueuePointerUp(0, {100, 100});
    Frames(1);
    EXPECT_TRUE(Hand(1)->activeSelf());
    EXPECT_GT(HandAt(1).x, x) << "the hand went on, not over";
    EXPECT_EQ(Tweens::ActiveCount(), tweens) << "no second hand sequence";
}

TEST_F(Tutorial, TheGamePlaysItOnLevelsOneAndTwoAndStopsItAtTheFirstCompletedStage) {
    Build(Scenes22(), Positions22());
    StartGame(1);
    // Left off when handed over, so finding it active after loading shows that the game started
    // it.
    tutorial->gameObject()->SetActive(false);
    game->tutorialController = tutorial;
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_TRUE(tutorial->gameObject()->activeSelf());
    EXPECT_EQ(tutorial->current(), Level(1));
    // Reports a completed stage directly, with no erasing. The controller must both go inactive
    // and forget its level.
    game->OnStageCompleted();
    EXPECT_FALSE(tutorial->gameObject()->activeSelf());
    EXPECT_EQ(tutorial->current(), nullptr);
    EXPECT_FALSE(Hand(1)->activeSelf());

    // The first level's stop must not be final: the same controller is switched on again for level
    // 2.
    game->NextLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_EQ(tutorial->current(), Level(2));
    EXPECT_TRUE(Hand(2)->activeInHierarchy());
    game->OnStageCompleted();
    game->NextLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_FALSE(tutorial->gameObject()->activeSelf()) << "level 3 has no tutorial";
    // Level 1 again, left in the middle for level 3 (a grid choice): the hand goes with it.
    UserData::current()->level = 1;
    game->ReloadLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    ASSERT_TRUE(tutorial->gameObject()->activeSelf());
    UserData::current()->level = 3;
    // No stage was completed since the reload, so the change of level alone has to stop the hand.
    game->NextLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_FALSE(tutorial->gameObject()->activeSelf());
    EXPECT_FALSE(Hand(1)->activeInHierarchy());
    UserData::current()->level = 23;  // past the catalogue: a wrapped picture, never a tutorial
    game->ReloadLevel();
    ASSERT_GT(FramesUntilLoaded(), 0);
    EXPECT_FALSE(game->tutorialLevel());
    EXPECT_FALSE(tutorial->gameObject()->activeSelf());
}

}  // namespace
}  // namespace gametest
