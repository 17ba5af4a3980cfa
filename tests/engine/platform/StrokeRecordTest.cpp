/*
 * Checks that a recorded pointer session survives being written to disk and read back, and that a
 * record played back drives the input frame by frame. The first test attaches a recorder to the
 * input queue, feeds it by hand and compares the parsed file with what went in. The second builds
 * a record in memory and replays it through real engine steps, with live input queued alongside.
 * Both work on static input, time and engine state, so they clear it again before they end.
 */
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/StrokeRecord.h"

namespace {

namespace fs = std::filesystem;

// Positions and step lengths come back with the very same bits, and texts with every
// character, or a replay would drift.
TEST(StrokeRecord, WhatIsWrittenReadsBackExactly) {
    // The process id keeps two runs of the test binary from writing to the same file.
    const fs::path file = fs::temp_directory_path() / ("stroke_record_" + std::to_string(::getpid()) + ".strokes");
    eng::StrokeRecord header;
    header.gameVersion = "1.2.3";
    header.seed = UINT64_MAX;
    header.scene = "erase-sandbox";
    header.size = {720, 1280};
    // The text mixes quotes, a backslash followed by the letter t, a real line break and a
    // backslash at the very end, so an escape rule that confuses any of these changes the value.
    header.prefs = {{"user_data", "string", "{\"a\":\"x\\ty\"}\nline two\\"}, {"sound", "int", "1"}};
    // Negative zero compares equal to zero, so only its bits show a lost sign. 16777217 is 2^24 +
    // 1, which a float can't hold, so the array stores 16777216.
    const eng::Vec2 awkward[] = {{0.1f, 1.0f / 3.0f}, {1e-7f, 539.99994f}, {-0.0f, 16777217.0f}};
    const float steps[] = {1.0f / 60.0f, 0.1f, 0.016666668f};
    {
        // The inner scope destroys the recorder before the file is opened for reading.
        eng::StrokeRecorder rec;
        ASSERT_TRUE(rec.Open(file.string(), header, nullptr));
        rec.Attach();
        eng::Input::Clear();
        for (int i = 0; i < 3; ++i) {
            // No engine step runs here, so the frame counter is set by hand to the number given to
            // Step; the events are expected back with frames 10, 11 and 12.
            eng::Time::frameCount = 10 + i;
            rec.Step(10 + i, steps[i]);
            if (i == 0)
                eng::Input::QueuePointerDown(0, awkward[i]);
            else
                eng::Input::QueuePointerMove(0, awkward[i]);
            eng::Input::BeginFrame();
        }
        rec.Judgement(12, "complete");
        rec.Finish(13, {{"Level_01/Cloud", 512, 256, 0x0123456789abcdefull}});
        eng::Input::Clear();
        eng::Time::Reset();
    }
    eng::StrokeRecord r;
    std::string err;
    ASSERT_TRUE(eng::ReadStrokeRecord(file.string(), r, &err)) << err;
    // The record is in memory by now, so the file goes before the assertions below, which can
    // leave the test early.
    fs::remove(file);
    EXPECT_EQ(r.gameVersion, "1.2.3");
    EXPECT_EQ(r.seed, UINT64_MAX);
    EXPECT_EQ(r.scene, "erase-sandbox");
    EXPECT_EQ(r.size, eng::Vec2i(720, 1280));
    ASSERT_EQ(r.prefs.size(), 2u);
    EXPECT_EQ(r.prefs[0].value, header.prefs[0].value);
    ASSERT_EQ(r.events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.events[i].frame, 10 + i);
        // A plain float comparison would accept 0.0 for -0.0; comparing the bits does not.
        EXPECT_EQ(std::bit_cast<uint32_t>(r.events[i].event.position.x), std::bit_cast<uint32_t>(awkward[i].x)) << i;
        EXPECT_EQ(std::bit_cast<uint32_t>(r.events[i].event.position.y), std::bit_cast<uint32_t>(awkward[i].y)) << i;
    }
    EXPECT_EQ(r.events[0].event.kind, eng::RawPointerEvent::Kind::Down);
    ASSERT_EQ(r.steps.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(r.steps[i].dt), std::bit_cast<uint32_t>(steps[i]));
    ASSERT_EQ(r.judgements.size(), 1u);
    EXPECT_EQ(r.judgements[0].text, "complete");
    ASSERT_EQ(r.targets.size(), 1u);
    EXPECT_EQ(r.targets[0].hash, 0x0123456789abcdefull);
    EXPECT_EQ(r.targets[0].name, "Level_01/Cloud");
    EXPECT_EQ(r.endFrames, 13);
}

}  // namespace

namespace {

// While a replay feeds the pointer, the live mouse is ignored but keys still arrive, and
// each recorded event comes in the frame it was recorded in, scaled to this game area.
TEST(StrokeReplayer, FeedsItsFramesAndDropsTheLivePointer) {
    eng::Engine::Get().Reset();
    eng::Input::Install();
    eng::StrokeRecord r;
    r.events = {{2, {eng::RawPointerEvent::Kind::Down, 0, {10, 20}}},
                {3, {eng::RawPointerEvent::Kind::Move, 0, {30, 20}}},
                {4, {eng::RawPointerEvent::Kind::Up, 0, {30, 20}}}};
    // One entry covers the whole run: a step length holds until another is recorded, so five
    // frames of 0.02 s make the 0.1 s checked below.
    r.steps = {{1, 0.02f}};
    {
        eng::StrokeReplayer play(r);
        // Positions are multiplied by this factor, so the press recorded at (10, 20) arrives at
        // (20, 40).
        play.Attach(eng::Vec2(2));
        std::vector<std::pair<long, eng::PointerEvent>> seen;
        for (int i = 0; i < 5; ++i) {
            eng::Input::QueuePointerDown(-1, {500, 500});  // the player's mouse
            if (i == 2) eng::Input::QueueKeyDown(eng::KeyCode::Back);
            // The replayer must be asked before the engine advances, hence the number of the
            // coming frame.
            eng::Engine::Get().Step(play.StepFor(eng::Engine::Get().frame() + 1));
            for (const auto& e : eng::Input::pointerEvents()) seen.push_back({eng::Engine::Get().frame(), e});
            if (i == 2) {
                EXPECT_TRUE(eng::Input::GetKeyDown(eng::KeyCode::Back));
            }
        }
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].first, 2);
        EXPECT_EQ(seen[0].second.type, eng::PointerEventType::Down);
        EXPECT_EQ(seen[0].second.position, eng::Vec2(20, 40));
        // A recorded Move comes out as Drag because the pointer is held down at that time.
        EXPECT_EQ(seen[1].second.type, eng::PointerEventType::Drag);
        EXPECT_EQ(seen[2].first, 4);
        EXPECT_EQ(seen[2].second.type, eng::PointerEventType::Up);
        EXPECT_FLOAT_EQ(static_cast<float>(eng::Time::time), 0.1f);
        EXPECT_EQ(play.eventsPlayed(), 3);
        EXPECT_EQ(play.Finish({}), "");
    }
    // Once the replay is gone the live pointer is back.
    eng::Input::QueuePointerDown(-1, {5, 5});
    eng::Engine::Get().Step(0.02f);
    EXPECT_EQ(eng::Input::pointerEvents().size(), 1u);
    eng::Engine::Get().Reset();
}

}  // namespace
