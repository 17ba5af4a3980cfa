/*
 * Runs a session in one of three modes: recording, replaying or neither. Prepare picks the mode,
 * seeds the random generator for the first two and fills a throwaway store for a replay; Begin
 * opens the recording or attaches the replay; Step passes the frame's time step through; Finish
 * hashes the render targets and saves or compares them. The calls must come in that order, with
 * Finish while the erase objects are still alive. recorder_ and replay_ never exist together, as
 * Prepare refuses both options at once and Begin returns early on a replay.
 */
#include "app/StrokeSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/RenderTargets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/persist/PlayerPrefs.h"
#include "erase/ErasingController.h"
#include "shared/GameContext.h"

namespace scr {
namespace {

// What the game reads from its store: the player's record, settings, language, cached
// remote values. A replay starts from the recorded values, whatever the replaying
// machine has saved.
const char* const kStoredKeys[] = {"user_data",     "language",        "sfx",           "bgm",
                                   "sound",         "music",           "vibrate",       "ads_interval",
                                   "ads_start",     "ads_level",       "levelRateData", "fullads_enable",
                                   "banner_enable", "startapp_enable", "time"};

// The store answers a typed read of another type with the default, so two defaults
// tell the type.
bool ReadPref(const std::string& key, eng::StrokeRecord::Pref& p) {
    using eng::PlayerPrefs;
    // A missing key would answer with both defaults and pass for a string, so it is ruled out
    // first. A stored int 5 reads 5 twice; a stored text reads 0 and 1 as int and as float, and
    // falls through to string.
    if (!PlayerPrefs::HasKey(key)) return false;
    if (PlayerPrefs::GetInt(key, 0) == PlayerPrefs::GetInt(key, 1)) {
        p = {key, "int", std::to_string(PlayerPrefs::GetInt(key))};
    } else if (PlayerPrefs::GetFloat(key, 0.0f) == PlayerPrefs::GetFloat(key, 1.0f)) {
        char buf[32];
        // Nine significant digits bring a 32-bit float back exactly: 0.1f is written as
        // 0.100000001.
        std::snprintf(buf, sizeof buf, "%.9g", PlayerPrefs::GetFloat(key));
        p = {key, "float", buf};
    } else {
        p = {key, "string", PlayerPrefs::GetString(key)};
    }
    return true;
}

void WritePref(const eng::StrokeRecord::Pref& p) {
    if (p.type == "int")
        eng::PlayerPrefs::SetInt(p.key, std::atoi(p.value.c_str()));
    else if (p.type == "float")
        eng::PlayerPrefs::SetFloat(p.key, std::strtof(p.value.c_str(), nullptr));
    else
        eng::PlayerPrefs::SetString(p.key, p.value);
}

// Hears every judgement sound of the session (the erasing engine's JudgementSounds).
void ObserveJudgements(std::function<void(bool completed)> observer) {
    // There is one observer at a time: setting one replaces the last, and nullptr clears it.
    if (GameContext* ctx = GameContext::TryActive()) ctx->Get<JudgementSounds>().observer = std::move(observer);
}

}  // namespace

StrokeSession::~StrokeSession() {
    // Needed on ways out that skip Finish, since the observer's lambda holds a pointer to this
    // object.
    ObserveJudgements(nullptr);
    if (!scratchDataDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchDataDir_, ec);
    }
}

bool StrokeSession::Prepare(const eng::CommandLineOptions& o, int autoplay) {
    recordPath_ = o.recordFile;
    replayPath_ = o.replayFile;
    if (!replayPath_.empty()) {
        // Names only the first clash. The seed is tested for being given, not for its value, so
        // --seed 0 clashes too.
        const char* clash = !o.recordFile.empty() ? "--record"
                            : autoplay > 0        ? "--autoplay"
                            : o.seed              ? "--seed"
                            : !o.scene.empty()    ? "--scene"
                            : !o.dataDir.empty()  ? "--data-dir"
                                                  : nullptr;
        if (clash) {
            eng::Log::Error(
                "--replay takes the seed, the scene, the store values and the strokes from the "
                "recording;"
                " leave out ",
                clash);
            return false;
        }
        eng::StrokeRecord r;
        std::string err;
        if (!eng::ReadStrokeRecord(replayPath_, r, &err)) {
            eng::Log::Error("--replay ", err);
            return false;
        }
        if (r.gameVersion != SCRUBLA_VERSION)
            eng::Log::Warning("replay ", replayPath_, " was recorded by scrubla ", r.gameVersion, ", this is ",
                              SCRUBLA_VERSION);
        char tmpl[] = "/tmp/scrubla-replay-XXXXXX";
        // mkdtemp overwrites the X signs in place, so the template has to be a writable array.
        if (!mkdtemp(tmpl)) {
            eng::Log::Error("--replay: cannot make a throwaway data folder under /tmp");
            return false;
        }
        scratchDataDir_ = tmpl;
        // Has to come before the writes, or the recorded values would land in the player's own
        // store.
        eng::PlayerPrefs::SetDataDirectory(scratchDataDir_);
        for (const auto& p : r.prefs) WritePref(p);
        seed_ = r.seed;
        eng::Random::Seed(seed_);
        // The record is moved away here; whatever is needed from r must be read before.
        replay_ = std::make_unique<eng::StrokeReplayer>(std::move(r));
        return true;
    }
    if (!recordPath_.empty()) {
        // Append mode tests the path without emptying an existing file; Begin does the real
        // opening.
        if (!std::ofstream(recordPath_, std::ios::app)) {
            eng::Log::Error("--record: cannot write to ", recordPath_);
            return false;
        }
        // Without --seed the run still needs a known seed for its replay.
        seed_ = o.seed ? *o.seed : std::random_device{}();
        eng::Random::Seed(seed_);
    }
    return true;
}

eng::Vec2i StrokeSession::GameSize(eng::Vec2i otherwise) const { return replay_ ? replay_->record().size : otherwise; }

std::string StrokeSession::Scene(const std::string& otherwise) const {
    return replay_ && !replay_->record().scene.empty() ? replay_->record().scene : otherwise;
}

// A positive limit from the caller wins. Otherwise the recorded frame count is used or, without
// one, the last event: frame 120 gives a limit of 121, no events give 1.
int StrokeSession::FrameLimit(int otherwise) const {
    if (!replay_ || otherwise > 0) return otherwise;
    const auto& r = replay_->record();
    if (r.endFrames > 0) return static_cast<int>(r.endFrames);
    // A recording cut short (the recorded run crashed) plays to its last event.
    const long last = r.events.empty() ? 1 : r.events.back().frame + 1;
    return static_cast<int>(last);
}

bool StrokeSession::Begin(eng::Vec2i gameSize, const std::string& scene) {
    if (replay_) {
        const eng::Vec2i want = replay_->record().size;
        if (want != gameSize)
            eng::Log::Warning("replay: the game area is ", gameSize.x, "x", gameSize.y, ", the recording's ", want.x,
                              "x", want.y, "; positions are scaled, so masks may differ");
        // Recorded at 1080 x 1920 and played at 540 x 960, the scale is 0.5 on both axes.
        replay_->Attach(eng::Vec2(static_cast<float>(gameSize.x) / static_cast<float>(want.x),
                                  static_cast<float>(gameSize.y) / static_cast<float>(want.y)));
        ObserveJudgements(
            [this](bool completed) { replay_->Judgement(eng::Time::frameCount, completed ? "complete" : "failed"); });
        return true;
    }
    if (recordPath_.empty()) return true;
    eng::StrokeRecord header;
    header.gameVersion = SCRUBLA_VERSION;
    header.seed = seed_;
    header.scene = scene;
    header.size = gameSize;
    // Keys the store lacks are left out, so the replay does not write them into its fresh store
    // either.
    for (const char* key : kStoredKeys) {
        eng::StrokeRecord::Pref p;
        if (ReadPref(key, p)) header.prefs.push_back(std::move(p));
    }
    recorder_ = std::make_unique<eng::StrokeRecorder>();
    std::string err;
    if (!recorder_->Open(recordPath_, header, &err)) {
        eng::Log::Error("--record: ", err);
        // Without a recorder, Step and Finish treat the run as a plain one.
        recorder_.reset();
        return false;
    }
    recorder_->Attach();
    ObserveJudgements(
        [this](bool completed) { recorder_->Judgement(eng::Time::frameCount, completed ? "complete" : "failed"); });
    return true;
}

// The engine must be stepped with the returned value: a replay gives the recorded step in place of
// dt, a recording notes dt and hands it back.
float StrokeSession::Step(float dt) {
    // The frame about to run is one past the counter.
    const long frame = eng::Time::frameCount + 1;
    if (replay_) return replay_->StepFor(frame);
    if (recorder_) recorder_->Step(frame, dt);
    return dt;
}

int StrokeSession::Finish(long frames, int code) {
    // Comes before the recorder goes: the observer's lambda calls through recorder_, which is null
    // after the reset.
    ObserveJudgements(nullptr);
    if (recorder_) {
        recorder_->Finish(frames, DigestRenderTargets());
        eng::Log::Info("recorded ", recorder_->eventCount(), " pointer events over ", frames, " frames into ",
                       recordPath_);
        recorder_.reset();
    }
    if (!replay_) return code;
    const auto targets = DigestRenderTargets();
    const std::string diff = replay_->Finish(targets);
    const auto& r = replay_->record();
    if (!diff.empty()) {
        eng::Log::Error("replay ", replayPath_, ": ", diff);
        // A difference turns exit code 0 into 1; a code that is already non-zero is kept.
        return code ? code : 1;
    }
    std::printf(
        "replay %s: %ld frames, %ld pointer events, %zu judgements, %zu render targets: "
        "identical\n",
        replayPath_.c_str(), frames, replay_->eventsPlayed(), r.judgements.size(), targets.size());
    std::fflush(stdout);
    return code;
}

}  // namespace scr
