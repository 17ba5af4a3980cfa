// A clean run for the service tests: its own data folder, fresh class state, recording
// analytics and attribution, the dependency check answering at once.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/persist/DataDirectory.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/system/Application.h"
#include "player/UserData.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/core/Dependencies.h"
#include "sdk/settings/ServiceSettings.h"
#include "services/CallBackMainThreadBack.h"
#include "services/RemoteConfig.h"
#include "services/TrackerController.h"
#include "shared/GameContext.h"
#include "support/TempDir.h"

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerPrefs::SetDataDirectory(dir.path);
        eng::DataDirectory::Set(dir.path);
        sdk::settings::Reload();
        sdk::settings::ClearOverrides();
        sdk::PinDependencyStatus(sdk::DependencyStatus::Available);
        eng::Application::SetInternetReachableOverride(true);
        Restart();
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        ResetServices();
        sdk::analytics::SetService(nullptr);
        sdk::attribution::SetService(nullptr);
        sdk::PinDependencyStatus(std::nullopt);
        sdk::settings::ClearOverrides();
        sdk::settings::Reload();
        eng::Application::SetInternetReachableOverride(std::nullopt);
        eng::PlayerPrefs::Close();
        eng::PlayerPrefs::SetDataDirectory("");
        eng::DataDirectory::Set("");
    }
    // A new run of the game: only what reached the disk is left.
    void Restart() {
        eng::Engine::Get().Reset();
        ResetServices();
        eng::PlayerPrefs::Close();
        auto a = std::make_unique<sdk::analytics::RecordingAnalytics>();
        analytics = a.get();
        sdk::analytics::SetService(std::move(a));
        auto t = std::make_unique<sdk::attribution::RecordingAttribution>();
        attribution = t.get();
        sdk::attribution::SetService(std::move(t));
        scr::UserData::Load();
        scr::CallBackMainThreadBack::InstallFrameHook();
    }
    // The session ends with the run: a new context, nothing of the last one's state.
    void ResetServices() { scr::GameContext::Reset(); }
    // A tracker in the scene that has had its first frame and its dependency answer; what
    // it sent on becoming ready is forgotten.
    scr::TrackerController* ReadyTracker() {
        auto* t = eng::GameObject::Create("Tracker")->AddComponent<scr::TrackerController>();
        Step();
        Step();
        analytics->records.clear();
        return t;
    }
    void Step(float dt = 1.0f / 60) { eng::Engine::Get().Step(dt); }
    void Run(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) Step(dt);
    }
    // The events by name, in order (user properties as "property:NAME=VALUE").
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& r : analytics->records)
            out.push_back(r.kind == "event" ? r.name : "property:" + r.name + "=" + r.parameters[0].value);
        return out;
    }

    TempDir dir;
    sdk::analytics::RecordingAnalytics* analytics = nullptr;
    sdk::attribution::RecordingAttribution* attribution = nullptr;
};
