// The one reset of every game test: each test runs in a game context of its own.
//
// Linked into every test binary of the game's folders (scrubla_tests(... GAME)): before a
// test's fixture is made a fresh context is up (shared/GameContext.h), and after its
// tear-down the engine's objects go and then the context, so nothing a test left (a
// record, a manager's slot, a callback in flight) reaches the next, in any order.
// A test that plays "the next run of the game" resets the context itself
// (scr::GameContext::Reset()) after eng::Engine::Get().Reset().
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "shared/GameContext.h"

namespace {

class GameSessionPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        eng::Engine::Get().Reset();
        scr::GameContext::Reset();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        eng::Engine::Get().Reset();
        scr::GameContext::Shutdown();
    }
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GameSessionPerTest);
    return true;
}();

}  // namespace
