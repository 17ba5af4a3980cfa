/*
 * Plays effects and music by id and checks which audio sources they use, when pooled sources come
 * free again, and how mute, pause and fades reach them. Each test starts from a reset engine and
 * gets its manager either from the shipped template or from code with a chosen pool size. Time
 * passes only through the engine steps made by Run, so waits are counted in steps of simulated
 * time. The static calls find the manager through its single instance, which is why the engine has
 * to be reset between managers. Log output is captured where a warning or error is part of the
 * expected result.
 */
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

using namespace eng;
using namespace scr;

namespace {

// Wakes before the manager of the same template and plays at once.
struct EarlyCaller : Component {
    bool played = false;
    void Awake() override { played = AudioManager::PlaySFX(SFXId::Button) != nullptr; }
};

class AudioManagerTest : public ::testing::Test {
protected:
    // The engine and the manager instance are global, so they are reset both before and after each
    // test.
    void SetUp() override {
        Engine::Get().Reset();
        RegisterAudioComponents();
        Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
    }
    void TearDown() override { Engine::Get().Reset(); }

    // The manager exactly as the game ships it.
    AudioManager* Shipped() {
        auto tpl = Assets::Load<Template>("audio/audio_manager.json");
        // EXPECT, because a fatal ASSERT cannot be used in a function that returns a value. A
        // failed load ends in a null result, which callers have to check.
        EXPECT_TRUE(tpl);
        GameObject* go = tpl ? tpl->Instantiate() : nullptr;
        return go ? go->GetComponent<AudioManager>() : nullptr;
    }
    // A manager built in code with `preSpawn` pooled sources and the shipped table.
    AudioManager* Built(int preSpawn) {
        auto* go = GameObject::Create("AudioManager");
        // Kept inactive during set-up, so that the table and preSpawnCount are in place when
        // SetActive(true) wakes the manager and the pool is filled.
        go->SetActive(false);
        auto* m = go->AddComponent<AudioManager>();
        m->SetAudioClipTable(Assets::Load<AudioDataPool>("audio/audio_data_pool.json"));
        m->preSpawnCount = preSpawn;
        go->SetActive(true);
        return m;
    }
    void Run(double seconds, float dt = 0.01f) {
        // The small margin absorbs rounding over a few steps: Run(0.02) makes exactly two. Over
        // longer times one extra step is made, since 0.01f lies slightly below 0.01; Run(1) makes
        // 101. Time checks therefore need a tolerance of more than one step.
        for (double t = 0; t < seconds - 1e-9; t += dt) Engine::Get().Step(dt);
    }
    // A source counts as taken while its object is active; the pool marks free ones by
    // deactivating them.
    static int Taken(const AudioManager* m) {
        int n = 0;
        for (const auto& s : m->AudioSourcePool()) n += s && s->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(AudioManagerTest, ShippedContentHasEveryIdAndPreSpawnsFreeSources) {
    LogCapture cap;
    AudioManager* m = Shipped();
    ASSERT_TRUE(m);
    EXPECT_EQ(AudioManager::Instance(), m);
    // The message after << is evaluated only on failure, when at least one line has been captured,
    // so lines()[0] exists.
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0) << cap.lines()[0].text;
    ASSERT_EQ(m->AudioSourcePool().size(), 4u);
    for (const auto& s : m->AudioSourcePool()) {
        EXPECT_FALSE(s->gameObject()->activeSelf());
        EXPECT_EQ(s->transform().parent(), &m->transform());
    }
    for (SFXId id : {SFXId::Erase_Complete, SFXId::Erase_Failed, SFXId::Button, SFXId::Erase_Loop}) {
        AudioSource* s = AudioManager::PlaySFX(id);
        ASSERT_TRUE(s) << ToString(id);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_GT(s->clip()->length(), 0.05f) << ToString(id);
    }
    AudioManager::PlayBGM(BGMId::BGM);
    EXPECT_TRUE(m->musicSource->isPlaying());
    EXPECT_NEAR(m->musicSource->clip()->length(), 96.0f, 0.01f);
}

// Two presses within one clip take two sources; both come back after the clip's length
// and the first of the list is taken again.
TEST_F(AudioManagerTest, EffectsTakePooledSourcesAndFreeThemAfterTheClip) {
    // Two overlapping effects need two sources, so the pool ends with max(preSpawn, 2): it grows
    // to 2 from 0 or 1 and stays at 3.
    for (int preSpawn : {0, 1, 3}) {
        SCOPED_TRACE(preSpawn);
        // SetUp runs once per test, not once per pass, so the previous manager has to be cleared
        // here.
        Engine::Get().Reset();
        AudioManager* m = Built(preSpawn);
        AudioSource* a = AudioManager::PlaySFX(SFXId::Erase_Complete);
        Run(0.1);
        AudioSource* b = AudioManager::PlaySFX(SFXId::Erase_Complete);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a, b);
        EXPECT_EQ(a, m->AudioSourcePool()[0].get());
        EXPECT_EQ(m->AudioSourcePool().size(), size_t(std::max(preSpawn, 2)));
        EXPECT_EQ(Taken(m), 2);

        const float length = a->clip()->length();
        // Leaving step rounding aside, a started at 0 and b at 0.1. This stops 0.02 before a's
        // clip ends, with both still taken. The next 0.05 passes a's end but not b's, and the
        // final 0.1 passes b's.
        Run(length - 0.1 - 0.02);
        EXPECT_EQ(Taken(m), 2);
        Run(0.05);
        EXPECT_FALSE(a->gameObject()->activeSelf());
        EXPECT_EQ(Taken(m), 1);
        Run(0.1);
        EXPECT_EQ(Taken(m), 0);
        EXPECT_FALSE(b->isPlaying());

        EXPECT_EQ(AudioManager::PlaySFX(SFXId::Button), a);
        EXPECT_EQ(m->AudioSourcePool().size(), size_t(std::max(preSpawn, 2)));
    }
}

TEST_F(AudioManagerTest, LoopingEffectKeepsItsSource) {
    AudioManager* m = Built(1);
    AudioSource* loop = AudioManager::PlaySFX(SFXId::Erase_Loop, true);
    ASSERT_TRUE(loop);
    Run(5);
    EXPECT_TRUE(loop->gameObject()->activeSelf());
    EXPECT_TRUE(loop->isPlaying());
    // The loop holds the only pre-spawned source, so this effect has to add a second one.
    EXPECT_NE(AudioManager::PlaySFX(SFXId::Button), loop);
    loop->gameObject()->SetActive(false);  // the caller hands it back
    Run(0.2);
    // The loop's source comes first in the list, so it is chosen whether or not the button's own
    // source is free again by now.
    EXPECT_EQ(AudioManager::PlaySFX(SFXId::Button), loop);
    EXPECT_EQ(m->AudioSourcePool().size(), 2u);
}

TEST_F(AudioManagerTest, MusicIsNotRestartedUnlessForced) {
    AudioManager* m = Shipped();
    ASSERT_TRUE(m);
    AudioSource& music = *m->musicSource;
    AudioManager::PlayBGM(BGMId::BGM);
    Run(1);
    AudioManager::PlayBGM(BGMId::BGM);
    // A restart would have put the time back to 0.
    EXPECT_NEAR(music.time(), 1.0, 0.02);

    m->SetMusicEnabled(false);  // silent, but the music goes on
    EXPECT_TRUE(music.mute());
    Run(1);
    EXPECT_TRUE(music.isPlaying());
    m->SetMusicEnabled(true);
    EXPECT_FALSE(music.mute());
    // About two seconds in all: the second spent muted counts too, which a pause would not have
    // allowed.
    EXPECT_NEAR(music.time(), 2.0, 0.03);

    AudioManager::PlayBGM(BGMId::BGM, true);
    EXPECT_NEAR(music.time(), 0.0, 1e-6);
    Run(0.5);
    m->StopMusic();
    // Not forced, yet it starts from the beginning, because stopped music no longer counts as
    // playing.
    AudioManager::PlayBGM(BGMId::BGM);
    EXPECT_NEAR(music.time(), 0.0, 1e-6);
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(AudioManagerTest, SoundSwitchReachesLaterSources) {
    AudioManager* m = Built(1);
    // Built sets no one-shot source, so one is attached by hand to see that the switch reaches it
    // too.
    m->soundSource = GameObject::Create("one-shots")->AddComponent<AudioSource>();
    AudioSource* first = m->AudioSourcePool()[0].get();
    m->SetSoundEnabled(false);
    EXPECT_TRUE(first->mute());
    EXPECT_TRUE(m->soundSource->mute());
    EXPECT_FALSE(m->IsSoundEnabled());

    // The source is unmuted behind the manager's back. If the repeated call applied its value
    // again, the source would be muted once more.
    first->SetMute(false);
    m->SetSoundEnabled(false);  // same value: nothing is touched
    EXPECT_FALSE(first->mute());
    first->SetMute(true);

    AudioSource* a = AudioManager::PlaySFX(SFXId::Button);
    // The first effect still holds the only source, so this one is created while sound is off and
    // must start out muted, though still playing.
    AudioSource* b = AudioManager::PlaySFX(SFXId::Button);  // a new pooled source
    ASSERT_TRUE(a && b);
    EXPECT_EQ(m->AudioSourcePool().size(), 2u);
    EXPECT_TRUE(b->mute());
    EXPECT_TRUE(b->isPlaying());

    m->SetSoundEnabled(true);
    EXPECT_FALSE(a->mute());
    EXPECT_FALSE(b->mute());
    EXPECT_FALSE(m->soundSource->mute());
}

TEST_F(AudioManagerTest, DuplicateIdsWarnOnceAndTheFirstClipWins) {
    // Entries are counted from 0. Entries 3, 4 and 5 fail on an unknown key, a missing clip and a
    // wrong shape. Entry 2 repeats "Button", and in musicData the number 0 stands for the same id
    // as "BGM".
    const std::string text = R"({
      "soundData": [
        {"key": "Button", "clip": "sounds/button_click.wav"},
        {"key": "Erase_Failed", "clip": "sounds/erase_failed.wav"},
        {"key": "Button", "clip": "sounds/erase_complete.wav"},
        {"key": "Nope", "clip": "sounds/button_click.wav"},
        {"key": 1, "clip": "sounds/missing.wav"},
        [2, "sounds/button_click.wav"]
      ],
      "musicData": [{"key": "BGM", "clip": "sounds/bgm.ogg"}, {"key": 0, "clip": "sounds/erase_loop.wav"}]
    })";
    LogCapture cap;
    std::string err;
    auto pool = AudioDataPool::Parse(text, "pool.json", err);
    ASSERT_TRUE(pool) << err;
    EXPECT_EQ(cap.Count(LogLevel::Error), 3);
    EXPECT_TRUE(cap.Contains("pool.json: soundData[3]"));
    EXPECT_TRUE(cap.Contains("pool.json: soundData[4]"));
    EXPECT_TRUE(cap.Contains("pool.json: soundData[5]"));
    // Cleared so that the two lines checked next can come only from building the dictionaries.
    cap.clear();

    const auto sounds = pool->GetSoundDictionary();
    const auto music = pool->GetMusicDictionary();
    ASSERT_EQ(cap.lines().size(), 2u);
    EXPECT_EQ(cap.lines()[0].text, "SFX Id duplicate: Button");
    EXPECT_EQ(cap.lines()[1].text, "BGM Id duplicate: BGM");
    EXPECT_EQ(cap.lines()[0].level, LogLevel::Warning);
    // Six entries leave two: three are rejected and the second "Button" gives way to the first.
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds.at(SFXId::Button)->name(), "button_click");
    EXPECT_EQ(music.at(BGMId::BGM)->name(), "bgm");

    EXPECT_FALSE(AudioDataPool::Parse("[1, 2]", "x.json", err));
}

TEST_F(AudioManagerTest, OneManagerSurvivesAndAMissingOneIsQuiet) {
    {
        LogCapture cap;
        EXPECT_EQ(AudioManager::PlaySFX(SFXId::Button), nullptr);
        AudioManager::PlayBGM(BGMId::BGM);
        // One warning for both calls together, not one for each.
        EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    }
    AudioManager* first = Shipped();
    // Held through a Ref, which turns false once the object is destroyed; a raw pointer would be
    // left dangling.
    Ref<GameObject> second = Assets::Load<Template>("audio/audio_manager.json")->Instantiate();
    ASSERT_TRUE(second);
    // The surplus manager is looked at only after the engine has stepped, giving its removal time
    // to take effect.
    Run(0.02);
    EXPECT_FALSE(second);
    EXPECT_EQ(AudioManager::Instance(), first);
    // The new scene is empty, so a manager found after the load can only be the first one, carried
    // over.
    SceneManager::Register("Elsewhere", [](Scene&) {});
    SceneManager::LoadScene("Elsewhere");
    Run(0.05);
    EXPECT_EQ(AudioManager::Instance(), first);
    EXPECT_TRUE(AudioManager::PlaySFX(SFXId::Button));
}

TEST_F(AudioManagerTest, PauseAndFadeReachTheRightSources) {
    AudioManager* m = Shipped();
    ASSERT_TRUE(m);
    AudioSource* fx = AudioManager::PlaySFX(SFXId::Erase_Complete);
    // Plays on the shared soundSource and not on a pooled one, so the pause has to reach both
    // kinds.
    m->PlaySFXOneShot_Internal(SFXId::Button);
    EXPECT_TRUE(m->soundSource->isPlaying());
    AudioManager::PlayBGM(BGMId::BGM);
    m->SetSoundPaused(true);
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_FALSE(m->soundSource->isPlaying());
    EXPECT_TRUE(m->musicSource->isPlaying());
    m->SetSoundPaused(false);
    EXPECT_TRUE(fx->isPlaying());

    m->FadeOut(0.5f, true);
    Run(0.3);
    // About 0.3 into a fade of 0.5, the volume must lie strictly between its ends. After another
    // 0.3 the fade is over and, as the second argument asks, the music has stopped.
    EXPECT_GT(m->musicSource->volume(), 0.0f);
    EXPECT_LT(m->musicSource->volume(), 0.8f);
    Run(0.3);
    EXPECT_EQ(m->musicSource->volume(), 0.0f);
    EXPECT_FALSE(m->musicSource->isPlaying());
    m->FadeIn(0.2f);
    Run(0.3);
    // Compared exactly: a finished fade has to land on its target and not merely near it.
    EXPECT_EQ(m->musicSource->volume(), 1.0f);
}

TEST_F(AudioManagerTest, InstanceInitialisesAManagerThatHasNotWokenYet) {
    ComponentRegistry::Register<EarlyCaller>("EarlyCaller");
    // Caller stands before Sound, so its Awake runs while the AudioManager exists but has not
    // woken. PlaySFX can return a source then only if looking up the instance initialises the
    // manager.
    auto tpl = Template::Parse(R"({"name": "Root", "children": [
        {"name": "Caller", "components": [{"type": "EarlyCaller"}]},
        {"name": "Sound", "components": [{"type": "AudioManager",
                                          "audioClipTable": "audio/audio_data_pool.json"}]}]})",
                               "early.json");
    ASSERT_TRUE(tpl);
    GameObject* root = tpl->Instantiate();
    ASSERT_TRUE(root);
    auto* caller = root->GetComponentInChildren<EarlyCaller>();
    ASSERT_TRUE(caller);
    EXPECT_TRUE(caller->played);
    AudioManager* m = AudioManager::Instance();
    ASSERT_TRUE(m);
    // The early effect took the only source. A second initialisation that filled the pool again
    // would show here as a larger size.
    EXPECT_EQ(m->AudioSourcePool().size(), 1u);  // initialised once, not again at its own wake
}
