/*
 * Checks the two level-select grids, the main one and the event one, from layout arithmetic up to
 * presses and drags. The fixture puts the player on level 10 with 10 levels reached, and each
 * fixture test instantiates a shipped grid template under the HUD, shows it and runs some frames
 * before touching cells. Results are read back from shared state: UserData for the chosen level,
 * AppTempData for how the load was requested, and the HUD for whether a load is running. Cells are
 * indexed from 0 while levels count from 1, so levelViewButtons[4] is level 5.
 */
#include "HudFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "game/GameRegistration.h"
#include "ui/EventLevelViewController.h"
#include "ui/LevelViewController.h"

using namespace hudtest;

namespace {

class LevelGrid : public HudFixture {
  protected:
    void SetUp() override {
        HudFixture::SetUp();
        RegisterGameComponents();
        MakeHud();
        Application::SetInternetReachableOverride(true);
        RemoteConfig::rateLevels = {
            4, 9};  // a rate level just behind the player: the grid must not ask
        UserData::current->level = 10;
        UserData::current->maxLevel = 10;
    }
    // Instantiates the template under the HUD's transform and returns the component on its root
    // object. A template that does not load or a root without a T gives null, so callers assert on
    // the result before using it.
    template <class T>
    T* Grid(const char* file) {
        auto tpl = Assets::Load<Template>(file);
        GameObject* go = tpl ? tpl->Instantiate(&hud->transform()) : nullptr;
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Corners 0 and 2 are diagonal, so their mean is the centre of the rectangle in canvas units;
    // the canvas scale factor turns that into the screen coordinates that pointer events carry.
    static Vec2 ScreenCentre(Component* c) {
        Vec2 k[4];
        c->gameObject()->GetComponent<RectTransform>()->GetCanvasCorners(k);
        return (k[0] + k[2]) * 0.5f *
               c->gameObject()->GetComponent<RectTransform>()->canvas()->scaleFactor();
    }
    static PointerEvent Ev(PointerEventType t, Vec2 p) { return {t, -1, p, Vec2(0)}; }
};

}  // namespace

TEST(LevelGridLayout, ContentHeightFollowsTheLevelCount) {
    struct Case {
        int levels, rows;
        float height;
    };
    // A row holds four cells: the first row needs a height of 503 and each further one adds 268.
    // So 5 levels take 2 rows and 503 + 268 = 771, and 100 levels take 25 rows and 503 + 24 * 268
    // = 6935.
    const Case cases[] = {{1, 1, 503}, {4, 1, 503}, {5, 2, 771}, {24, 6, 1843}, {100, 25, 6935}};
    for (const Case& c : cases) {
        EXPECT_EQ(LevelViewController::RowsFor(c.levels), c.rows) << c.levels;
        EXPECT_FLOAT_EQ(LevelViewController::ContentHeightFor(c.levels), c.height) << c.levels;
    }
}

TEST_F(LevelGrid, ShippedGridSizesItsContentAndOpensOnThePlayersLevel) {
    auto* grid = Grid<LevelViewController>("ui/grids/level_view.json");
    ASSERT_NE(grid, nullptr);
    const int levels = grid->levelMetaData->MaxLevel();
    EXPECT_EQ(grid->levelViewButtons.size(), size_t(levels));
    EXPECT_FLOAT_EQ(grid->contentRectTransform->size().y,
                    LevelViewController::ContentHeightFor(levels));
    // With the player on the last level the grid has to open scrolled to its end, which is a
    // normalized y of 0.
    UserData::current->level = UserData::current->maxLevel = levels;
    grid->Show();
    Run(0.25f);
    EXPECT_NEAR(grid->contentRectTransform->gameObject()
                    ->GetComponentInParent<ScrollRect>()
                    ->normalizedPosition()
                    .y,
                0, 1e-3f);
}

TEST_F(LevelGrid, AReachedCellLoadsItsLevelBehindTheCoverWithoutTheRatingPrompt) {
    auto* grid = Grid<LevelViewController>("ui/grids/level_view.json");
    ASSERT_NE(grid, nullptr);
    grid->Show();
    Run(0.25f);
    grid->levelViewButtons[11]->ButtonPressed();  // level 12: not reached
    EXPECT_EQ(UserData::current->level, 10);
    EXPECT_FALSE(hud->levelLoadRunning());

    // Both values are set to something the press must replace, so the checks below prove that
    // choosing a cell wrote them.
    AppTempData::loadlevel_position_forced_ads = "win";
    AppTempData::level_event_summer = true;
    grid->levelViewButtons[4]->ButtonPressed();  // level 5
    EXPECT_EQ(UserData::current->level, 5);
    EXPECT_EQ(AppTempData::loadlevel_position_forced_ads, "select");
    EXPECT_FALSE(AppTempData::level_event_summer);
    EXPECT_TRUE(hud->levelLoadRunning());
    Run(0.25f);
    // Level 4 is a rate level and lies just behind the chosen level 5, as 9 does behind 10, so a
    // prompt tied to either would show here.
    EXPECT_FALSE(Open(hud->ratingController.get()));
    EXPECT_EQ(nextLevelCalls, 1);
    Run(0.25f);
    EXPECT_FALSE(Open(grid));  // closed behind the cover
}

TEST_F(LevelGrid, ADragThatStartsOnACellScrollsAndChoosesNothing) {
    auto* grid = Grid<LevelViewController>("ui/grids/level_view.json");
    ASSERT_NE(grid, nullptr);
    // Only the current level drops to 1; maxLevel stays 10. Cell 9 is therefore still reached, and
    // choosing it by mistake would visibly change the level.
    UserData::current->level = 1;
    grid->Show();
    Run(0.25f);
    const Vec2 from = ScreenCentre(grid->levelViewButtons[8].get());  // level 9, reached
    const float before = grid->contentRectTransform->anchoredPosition.y;
    auto& es = EventSystem::Get();
    es.Process(Ev(PointerEventType::Down, from));
    // The pointer climbs 20 at a time to 120 in all, with a frame after each move, and is released
    // where the last move left it. The content must have followed by more than 100.
    for (int i = 1; i <= 6; ++i) {
        es.Process(Ev(PointerEventType::Drag, from + Vec2(0, 20.0f * i)));
        Run(kDt);
    }
    es.Process(Ev(PointerEventType::Up, from + Vec2(0, 120)));
    EXPECT_GT(grid->contentRectTransform->anchoredPosition.y, before + 100);
    EXPECT_EQ(UserData::current->level, 1);
    EXPECT_FALSE(hud->levelLoadRunning());

    // The same cell tapped: chosen.
    const Vec2 now = ScreenCentre(grid->levelViewButtons[8].get());
    // The centre was computed again because scrolling moved the cell; a press and release at one
    // point, without a drag between them, counts as a tap.
    es.Process(Ev(PointerEventType::Down, now));
    es.Process(Ev(PointerEventType::Up, now));
    EXPECT_EQ(UserData::current->level, 9);
}

TEST_F(LevelGrid, EventGridShowsTheRecordAndChoosesOnlyTheEventLevel) {
    auto* grid = Grid<EventLevelViewController>("ui/grids/event_level_view.json");
    ASSERT_NE(grid, nullptr);
    // Three event levels are reached and the second is current, so the loop below meets all three
    // looks: cells 1 and 3 unlocked, cell 2 unlocked and tinted, the rest unknown.
    UserData::current->maxLevelEvent = 3;
    UserData::current->levelEvent = 2;
    grid->Show();
    Run(0.25f);
    for (size_t i = 0; i < grid->levelViewButtons.size(); ++i) {
        SCOPED_TRACE(i);
        EventLevelViewButton* cell = grid->levelViewButtons[i].get();
        const int n = int(i) + 1;
        EXPECT_EQ(cell->level, n);
        EXPECT_EQ(cell->text->text(), std::to_string(n));
        EXPECT_EQ(cell->btnImage->color(), n == 2 ? grid->selectedColor : Rgba(1, 1, 1, 1));
        EXPECT_EQ(cell->btnImage->sprite(),
                  n <= 3 ? grid->spriteButtonLevelUnlocked : grid->spriteButtonLevelUnknown);
        EXPECT_EQ(cell->image->sprite(), n <= 3 ? grid->iconSprites[i] : grid->spriteLevelUnknown);
    }
    grid->levelViewButtons[4]->ButtonPressed();  // event level 5: not reached
    EXPECT_EQ(UserData::current->levelEvent, 2);
    EXPECT_FALSE(hud->levelLoadRunning());
    grid->levelViewButtons[2]->ButtonPressed();
    EXPECT_EQ(UserData::current->levelEvent, 3);
    // The event grid keeps its own progress, so the main level must stay at the fixture's 10.
    EXPECT_EQ(UserData::current->level, 10);
    EXPECT_TRUE(AppTempData::level_event_summer);
    EXPECT_EQ(AppTempData::loadlevel_position_forced_ads, "select");
}

TEST_F(LevelGrid, TheHudOpensAGridByItsShowOperation) {
    auto* grid = Grid<LevelViewController>("ui/grids/level_view.json");
    ASSERT_NE(grid, nullptr);
    hud->levelViewController = grid->gameObject();
    hud->ShowLevelPopup();
    EXPECT_TRUE(Open(grid));
}
