/*
 * Checks the level selection grids, plain and event, against their shipped templates placed under
 * a live HUD. Each fixture test starts with the player on level 10 and level 10 reached, then
 * shows a grid, lets frames run and looks at cell sprites, scroll position and the HUD's load
 * state. Presses go either straight to a cell's ButtonPressed or through the EventSystem as
 * pointer events at the cell's screen position. A choice is seen through shared state: UserData
 * holds the level, AppTempData the flags for the coming load, and nextLevelCalls counts loads that
 * got past the cover.
 */
#include "HudFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "game/GameRegistration.h"
#include "screens/EventLevelViewController.h"
#include "screens/LevelViewController.h"
#include "shared/GameContext.h"
#include "support/RecordedEvents.h"

using namespace hudtest;

namespace {

class LevelGrid : public HudFixture {
protected:
    // The base SetUp has to run first, since MakeHud needs its registrations and the settings
    // below go into the HUD and player data it creates.
    void SetUp() override {
        HudFixture::SetUp();
        RegisterGameComponents();
        MakeHud();
        Application::SetInternetReachableOverride(true);
        // A rate level just behind the player: the grid must not ask. Set as the text too, so
        // the cached values read when the tracker starts keep it.
        RemoteConfig::values().levelRateData = "4|9";
        ASSERT_TRUE(RemoteConfig::ParseRateLevelData());
        // Cells 1 to 10 therefore count as reached and 11 onwards as locked, unless a test changes
        // it. The event counterparts are set by the tests that use them.
        UserData::current()->level = 10;
        UserData::current()->maxLevel = 10;
        state->levelLoadingFinished = true;  // the level of the moment is there
        // A rating the prompt could take (the star form needs no store page), so only the
        // grid's own choice keeps it away.
        hud->ratingController->isStarRate = true;
        ASSERT_TRUE(hud->ratingController->CanTakeRating());
    }
    // Instantiates the template as a child of the HUD. The result is null if the template does not
    // load or its root lacks a T, so callers assert on it before use.
    template <class T>
    T* Grid(const char* file) {
        auto tpl = Assets::Load<Template>(file);
        GameObject* go = tpl ? tpl->Instantiate(&hud->transform()) : nullptr;
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre. The scale factor turns
    // canvas units into the screen units that pointer events carry.
    static Vec2 ScreenCentre(Component* c) {
        Vec2 k[4];
        c->gameObject()->GetComponent<RectTransform>()->GetCanvasCorners(k);
        return (k[0] + k[2]) * 0.5f * c->gameObject()->GetComponent<RectTransform>()->canvas()->scaleFactor();
    }
    static PointerEvent Ev(PointerEventType t, Vec2 p) { return {t, -1, p, Vec2(0)}; }
};

}  // namespace

TEST(LevelGridLayout, ContentHeightFollowsTheLevelCount) {
    struct Case {
        int levels, rows;
        float height;
    };
    // Four cells fill a row, and a started row counts in full: 5 levels take 2 rows. The first row
    // needs 503 and each further one 268, so 24 levels give 503 + 5 * 268 = 1843.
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
    EXPECT_FLOAT_EQ(grid->contentRectTransform->size().y, LevelViewController::ContentHeightFor(levels));
    // With the last level current, the grid has to open at the very bottom, which is 0 on the
    // scroll view.
    UserData::current()->level = UserData::current()->maxLevel = levels;
    grid->Show();
    Run(0.25f);
    EXPECT_NEAR(grid->contentRectTransform->gameObject()->GetComponentInParent<ScrollRect>()->normalizedPosition().y, 0,
                1e-3f);
}

TEST_F(LevelGrid, NormalCellsShowLockedReachedAndCurrentLooks) {
    auto* grid = Grid<LevelViewController>("ui/grids/level_view.json");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->spriteLevelUnknown && grid->spriteButtonLevelUnknown && grid->spriteButtonLevelUnlocked);
    std::vector<std::shared_ptr<Sprite>> own;
    // Taken before the first Show, because showing the grid replaces the icons of locked cells
    // with spriteLevelUnknown.
    for (auto& cell : grid->levelViewButtons) own.push_back(cell->image->sprite());
    // Shown twice: the second time more is reached, and the cells get their own icons back.
    for (int reached : {10, 13}) {
        // The current level is 8 in the first round and 11 in the second. Cells 11 to 13 must turn
        // from locked to open, and cell 8 must lose its highlight. Keeping the current level two
        // below the last reached one tells the two looks apart.
        UserData::current()->maxLevel = reached;
        UserData::current()->level = reached - 2;
        grid->Show();
        Run(0.25f);
        for (size_t i = 0; i < grid->levelViewButtons.size(); ++i) {
            LevelViewButton* cell = grid->levelViewButtons[i].get();
            SCOPED_TRACE(cell->level);
            const bool open = cell->level <= reached;
            EXPECT_EQ(cell->text->text(), std::to_string(cell->level));
            EXPECT_EQ(cell->btnImage->color(), cell->level == reached - 2 ? grid->selectedColor : Rgba(1, 1, 1, 1));
            EXPECT_EQ(cell->btnImage->sprite(),
                      open ? grid->spriteButtonLevelUnlocked : grid->spriteButtonLevelUnknown);
            EXPECT_EQ(cell->image->sprite(), open ? own[i] : grid->spriteLevelUnknown);
        }
        // The grid is closed and given time before the next round, so the second Show starts from
        // a closed grid and must refresh cells that already carry a look.
        grid->Close();
        Run(0.25f);
    }
}

TEST_F(LevelGrid, BothGridsOpenOnTheCurrentLevelElseTheLastReached) {
    auto* grid = Grid<LevelViewController>("ui/grids/level_view.json");
    auto* events = Grid<EventLevelViewController>("ui/grids/event_level_view.json");
    ASSERT_TRUE(grid && events);
    // Both grids have the same number of cells, so one table of cases can serve them both.
    ASSERT_EQ(events->levelViewButtons.size(), size_t(grid->levelMetaData->MaxLevel()));
    // In view: the cell's centre inside the scroll view's rectangle.
    auto inView = [](LevelButtonBase* cell) {
        // Both sets of corners are in canvas units, so they compare directly. Only the vertical
        // position is tested, as the grid scrolls that way.
        auto* view = cell->gameObject()->GetComponentInParent<ScrollRect>()->gameObject();
        Vec2 v[4], c[4];
        view->GetComponent<RectTransform>()->GetCanvasCorners(v);
        cell->rectTransform->GetCanvasCorners(c);
        const Vec2 mid = (c[0] + c[2]) * 0.5f;
        return mid.y > v[0].y && mid.y < v[2].y;
    };
    struct Case {
        int level, reached, shown;  // shown: the level whose cell must be in view
    };
    const int last = grid->levelMetaData->MaxLevel();
    // Integer division drops the remainder, which gives the first level of the last row: 24 levels
    // give 23 / 4 * 4 + 1 = 21, and 25 give 25.
    const int lastRowStart = (last - 1) / 4 * 4 + 1;
    // The current level wins over the reached one, as in {13, 20, 13}. A level past the end falls
    // back to the last cell. {2, 3, 2} comes twice, after a case near the end and after one
    // further up, so the grid must also scroll back to the top when shown again.
    const Case cases[] = {{1, 1, 1}, {last - 1, last, last - 1}, {2, 3, 2}, {last + 6, last + 6, last}, {13, 20, 13},
                          {2, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Plain and event progress get the same values, so both grids must land on the same cell.
        UserData::current()->level = UserData::current()->levelEvent = c.level;
        UserData::current()->maxLevel = UserData::current()->maxLevelEvent = c.reached;
        grid->Show();
        events->Show();
        Run(0.25f);
        // Levels count from 1 and the cells from 0.
        EXPECT_TRUE(inView(grid->levelViewButtons[size_t(c.shown - 1)].get()));
        EXPECT_TRUE(inView(events->levelViewButtons[size_t(c.shown - 1)].get()));
        // The first row at the top, the last at the bottom (1 and 0 on the scroll view).
        if (c.shown <= 4 || c.shown >= lastRowStart) {
            // The event grid's content is not reached directly here; its first cell is enough,
            // since the scroll view is looked up among the parents.
            for (GameObject* content :
                 {grid->contentRectTransform->gameObject(), events->levelViewButtons[0]->gameObject()})
                EXPECT_NEAR(content->GetComponentInParent<ScrollRect>()->normalizedPosition().y, c.shown <= 4 ? 1 : 0,
                            1e-3f);
        }
        grid->Close();
        events->Close();
        Run(0.25f);
    }
}

TEST_F(LevelGrid, AReachedCellLoadsItsLevelBehindTheCoverWithoutTheRatingPrompt) {
    RecordedEvents events;
    auto* grid = Grid<LevelViewController>("ui/grids/level_view.json");
    ASSERT_NE(grid, nullptr);
    grid->Show();
    Run(0.25f);
    // Being locked, it must leave the level, the load state and the event log as they were.
    grid->levelViewButtons[11]->ButtonPressed();  // level 12: not reached
    EXPECT_EQ(UserData::current()->level, 10);
    EXPECT_FALSE(hud->levelLoadRunning());
    EXPECT_EQ(events.Count("select_level"), 0);

    // Both values are set to the opposite of what a plain choice leaves behind, so the checks
    // below prove that the press wrote them.
    scr::GameContext::Active().Get<scr::AppTempData>().loadlevel_position_forced_ads = "win";
    scr::GameContext::Active().Get<scr::AppTempData>().level_event_summer = true;
    grid->levelViewButtons[4]->ButtonPressed();  // level 5
    EXPECT_EQ(UserData::current()->level, 5);
    EXPECT_EQ(scr::GameContext::Active().Get<scr::AppTempData>().loadlevel_position_forced_ads, "select");
    EXPECT_FALSE(scr::GameContext::Active().Get<scr::AppTempData>().level_event_summer);
    EXPECT_TRUE(hud->levelLoadRunning());
    EXPECT_EQ(events.Count("select_level"), 1);
    grid->levelViewButtons[6]->ButtonPressed();  // level 7 while the cover rises: refused
    // After these 16 frames the load action has run once and cleared levelLoadingFinished, so
    // level 5 is still loading when the next press comes.
    Run(0.25f);
    EXPECT_FALSE(Open(hud->ratingController.get()));
    EXPECT_EQ(nextLevelCalls, 1);
    grid->levelViewButtons[6]->ButtonPressed();  // and while level 5 loads behind it
    EXPECT_EQ(UserData::current()->level, 5);
    EXPECT_EQ(events.Count("select_level"), 1);
    Run(0.25f);
    EXPECT_FALSE(Open(grid));  // closed behind the cover
}

TEST_F(LevelGrid, ADragThatStartsOnACellScrollsAndChoosesNothing) {
    auto* grid = Grid<LevelViewController>("ui/grids/level_view.json");
    ASSERT_NE(grid, nullptr);
    // Level 1 opens the grid at the top, which leaves room to scroll down, and makes a choice of
    // level 9 visible. maxLevel stays 10, so level 9 can be chosen.
    UserData::current()->level = 1;
    grid->Show();
    Run(0.25f);
    const Vec2 from = ScreenCentre(grid->levelViewButtons[8].get());  // level 9, reached
    const float before = grid->contentRectTransform->anchoredPosition.y;
    auto& es = EventSystem::Get();
    es.Process(Ev(PointerEventType::Down, from));
    // Six moves of 20 units with a frame after each, released at the final point, 120 above the
    // start.
    for (int i = 1; i <= 6; ++i) {
        es.Process(Ev(PointerEventType::Drag, from + Vec2(0, 20.0f * i)));
        Run(kDt);
    }
    es.Process(Ev(PointerEventType::Up, from + Vec2(0, 120)));
    EXPECT_GT(grid->contentRectTransform->anchoredPosition.y, before + 100);
    EXPECT_EQ(UserData::current()->level, 1);
    EXPECT_FALSE(hud->levelLoadRunning());

    // The same cell tapped: chosen.
    const Vec2 now = ScreenCentre(grid->levelViewButtons[8].get());
    es.Process(Ev(PointerEventType::Down, now));
    es.Process(Ev(PointerEventType::Up, now));
    EXPECT_EQ(UserData::current()->level, 9);
}

TEST_F(LevelGrid, EventGridShowsTheRecordAndChoosesOnlyTheEventLevel) {
    auto* grid = Grid<EventLevelViewController>("ui/grids/event_level_view.json");
    ASSERT_NE(grid, nullptr);
    // Event progress differs from the plain progress of 10, so a grid that read the wrong pair
    // would show the wrong cells as open.
    UserData::current()->maxLevelEvent = 3;
    UserData::current()->levelEvent = 2;
    grid->Show();
    Run(0.25f);
    for (size_t i = 0; i < grid->levelViewButtons.size(); ++i) {
        SCOPED_TRACE(i);
        EventLevelViewButton* cell = grid->levelViewButtons[i].get();
        const int n = int(i) + 1;
        EXPECT_EQ(cell->level, n);
        EXPECT_EQ(cell->text->text(), std::to_string(n));
        EXPECT_EQ(cell->btnImage->color(), n == 2 ? grid->selectedColor : Rgba(1, 1, 1, 1));
        EXPECT_EQ(cell->btnImage->sprite(), n <= 3 ? grid->spriteButtonLevelUnlocked : grid->spriteButtonLevelUnknown);
        // The icon list is indexed only for reached cells, as the conditional evaluates just the
        // branch it takes.
        EXPECT_EQ(cell->image->sprite(), n <= 3 ? grid->iconSprites[i] : grid->spriteLevelUnknown);
    }
    grid->levelViewButtons[4]->ButtonPressed();  // event level 5: not reached
    EXPECT_EQ(UserData::current()->levelEvent, 2);
    EXPECT_FALSE(hud->levelLoadRunning());
    const Vec2 locked = ScreenCentre(grid->levelViewButtons[5].get());  // tapped as a finger would
    EventSystem::Get().Process(Ev(PointerEventType::Down, locked));
    EventSystem::Get().Process(Ev(PointerEventType::Up, locked));
    EXPECT_EQ(UserData::current()->levelEvent, 2);
    EXPECT_FALSE(hud->levelLoadRunning());
    // Event level 3 is the last one reached, so the limit itself can be chosen. The plain level
    // must stay 10, and level_event_summer ends up true where the plain grid clears it.
    grid->levelViewButtons[2]->ButtonPressed();
    EXPECT_EQ(UserData::current()->levelEvent, 3);
    EXPECT_EQ(UserData::current()->level, 10);
    EXPECT_TRUE(scr::GameContext::Active().Get<scr::AppTempData>().level_event_summer);
    EXPECT_EQ(scr::GameContext::Active().Get<scr::AppTempData>().loadlevel_position_forced_ads, "select");
}

TEST_F(LevelGrid, TheHudOpensAGridByItsShowOperation) {
    auto* grid = Grid<LevelViewController>("ui/grids/level_view.json");
    ASSERT_NE(grid, nullptr);
    // The HUD is handed the game object, not the controller. The check below comes without a frame
    // in between, so the grid must be active as soon as ShowLevelPopup returns.
    hud->levelViewController = grid->gameObject();
    hud->ShowLevelPopup();
    EXPECT_TRUE(Open(grid));
}
