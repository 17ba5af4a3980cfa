// Shared by the scene utility tests: a component that records the scene event calls it
// receives, and a fixture that registers everything and drives time by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneEventRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Gfx.h"
#include "engine/ui/Ui.h"
#include "screens/SceneUtilityRegistration.h"

// Each operation appends one line to got, so a test can compare content and order in one go. The
// registered operations cover no argument, int, float, string and bool.
struct EventRecorder : eng::Component {
    std::vector<std::string> got;
    void Hit() { got.push_back("hit"); }
    void Count(int v) { got.push_back("count " + std::to_string(v)); }
    // to_string writes six decimals, and three characters keep one of them: 0.5 gives "0.500000"
    // and then "0.5". This suits values from 0 to below 10.
    void Scale(float v) { got.push_back("scale " + std::to_string(v).substr(0, 3)); }
    void Say(const std::string& s) { got.push_back(s); }
    void Flag(bool b) { got.push_back(b ? "flag on" : "flag off"); }
};

class SceneUtilityTest : public ::testing::Test {
protected:
    // 1/64 s frames keep the sampled times exact in binary.
    static constexpr float kDt = 1.0f / 64;

    // The recorder is registered twice over: as a component, so template JSON can create it by
    // type name, and operation by operation, so scene events can find its methods by name.
    void SetUp() override {
        eng::Engine::Get().Reset();
        eng::gfx::Init();
        scr::RegisterSceneUtilityComponents();
        eng::ComponentRegistry::Register<EventRecorder>("EventRecorder");
        eng::SceneEventRegistry::Register<EventRecorder>("Hit", &EventRecorder::Hit);
        eng::SceneEventRegistry::Register<EventRecorder>("Count", &EventRecorder::Count);
        eng::SceneEventRegistry::Register<EventRecorder>("Scale", &EventRecorder::Scale);
        eng::SceneEventRegistry::Register<EventRecorder>("Say", &EventRecorder::Say);
        eng::SceneEventRegistry::Register<EventRecorder>("Flag", &EventRecorder::Flag);
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        eng::ui::Shutdown();
    }

    // Rounds to the nearest whole frame, so 0.484375 s gives 31 frames.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) eng::Engine::Get().Step(kDt);
    }
    // Returns null when the JSON is refused. The second argument to Parse is just a name for the
    // text, as no such file is read here.
    eng::GameObject* Instantiate(const std::string& json) {
        auto tpl = eng::Template::Parse(json, "test.json");
        return tpl ? tpl->Instantiate() : nullptr;
    }
};
