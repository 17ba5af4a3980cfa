/*
 * Exercises the settings panel and the press animation of a button through real engine frames. The
 * panel tests build their objects from JSON, bind sprites and clips by field name, run a first
 * frame that reads or fills the preference store, and then call the click methods directly.
 * Results are read back from the store, the button faces, the audio sources and the animator. The
 * button tests send pointer events at a fixed point and step the tweens by known times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <typeindex>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Texture.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "screens/ScaleButtonAnimation.h"
#include "screens/SettingsManager.h"

using namespace eng;
using namespace scr;

namespace {

// Synthesises a quiet sine as mono samples at 22050 Hz, encodes it as WAV and loads it from
// memory, so no sound file is needed. The length is exact to a sample: 0.1 s gives 2205 of them.
// Tests rely on these lengths to know when a clip has ended.
std::shared_ptr<AudioClip> Tone(double seconds, const char* name) {
    std::vector<float> s(size_t(std::lround(seconds * 22050)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * float(std::sin(double(i) * 0.05));
    const auto wav = EncodeWav(s, 22050, 1);
    return AudioClip::FromMemory(wav.data(), wav.size(), name);
}

// Sets asset fields by name, as a scene file would, and leaves every other field alone.
struct AssetBinder : FieldVisitor {
    // Keyed by the field name the component reports while reflecting. The values are untyped
    // pointers, so the compiler does not check that an entry suits its field.
    std::map<std::string, std::shared_ptr<void>> assets;
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, Vec2&) override {}
    void Field(const char*, Vec3&) override {}
    void Field(const char*, Rgba&) override {}
    void Field(const char*, Vec2i&) override {}
    void EnumField(const char*, int&, const std::vector<std::string>&) override {}
    void RefField(const char*, RefSlot) override {}
    void AssetField(const char* name, AssetSlot slot) override {
        // A field without an entry keeps what it had.
        if (auto it = assets.find(name); it != assets.end()) slot.assign(it->second);
    }
    // Nested objects, and arrays below, are declined, so only asset fields at the top level are
    // bound.
    bool BeginObject(const char*) override { return false; }
    void EndObject() override {}
    bool BeginArray(const char*, size_t&) override { return false; }
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndArray() override {}
};

// The paths start at the root's own name. Sprites and clips are not given here; Build() binds them
// afterwards. SoundDrag is set to loop on the source itself, which the drag test depends on.
const char* kPanel = R"({
  "name": "Settings",
  "components": [{"type": "SettingsManager",
    "_settingsAnim": "Settings/Panel",
    "_btVibrate": "Settings/Panel/Vibrate", "_btSound": "Settings/Panel/Sound", "_btMusic": "Settings/Panel/Music",
    "_soundAudio": "Settings/SoundAudio", "_soundDrag": "Settings/SoundDrag", "_musicAudio": "Settings/MusicAudio"}],
  "children": [
    {"name": "Panel",
     "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}, {"type": "Animator"}],
     "children": [
       {"name": "Vibrate", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
       {"name": "Sound", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
       {"name": "Music", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
    {"name": "SoundAudio", "components": [{"type": "AudioSource"}]},
    {"name": "SoundDrag", "components": [{"type": "AudioSource", "loop": true}]},
    {"name": "MusicAudio", "components": [{"type": "AudioSource", "loop": true}]}]
})";

// Keys are pairs of time and value, and the empty path means the animator's own object, the panel.
// Both fades last 0.3 s, so a test that runs 0.4 s finds the alpha at its end value.
const char* kController = R"({
  "defaultState": "Hidden",
  "states": [
    {"name": "Hidden", "curves": [{"path": "", "property": "CanvasGroup.alpha", "keys": [[0, 0]]}]},
    {"name": "ShowSettings", "curves": [{"path": "", "property": "CanvasGroup.alpha", "keys": [[0, 0], [0.3, 1]]}]},
    {"name": "HideSettings", "curves": [{"path": "", "property": "CanvasGroup.alpha", "keys": [[0, 1], [0.3, 0]]}]}]
})";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears objects left by an earlier test before the modules are set up and the components
        // registered.
        Engine::Get().Reset();
        gfx::Init();
        ui::Init();
        RegisterAudioModule();
        RegisterSettingsComponents();
        ASSERT_TRUE(AudioDevice::Open());
        // The directory must be set before DeleteAll(), so that the wipe hits this test's own
        // store.
        PlayerPrefs::SetDataDirectory(dir.string());
        PlayerPrefs::DeleteAll();
        // All six share one texture but are separate Sprite objects, so comparing pointers tells
        // which face is shown.
        for (const char* n : {"vibOn", "vibOff", "sndOn", "sndOff", "musOn", "musOff"})
            faces[n] = Sprite::Create(Texture2D::WhiteTexture());
        // The lengths are chosen for the timing in the tests: the click is over well within a 0.4
        // s run, while the wrong-drag sound outlasts one run of 0.3 s.
        click = Tone(0.1, "click");
        wrong = Tone(0.5, "wrong");
        complete = Tone(0.3, "complete");
        next = Tone(0.2, "next");
        drag = Tone(0.25, "drag");
        ASSERT_TRUE(click && wrong && complete && next && drag);
    }
    void TearDown() override {
        Engine::Get().Reset();
        ui::Shutdown();
        // The store is closed before its directory is deleted, so that nothing is still open in it
        // or written to it afterwards.
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }

    // The panel as a scene file would build it; its first frame has not run yet.
    SettingsManager* Build() {
        std::string err;
        auto tpl = Template::Parse(kPanel, "settings_test.json");
        // A template that fails to parse yields null, which callers catch with
        // ASSERT_TRUE(Build()).
        GameObject* root = tpl ? tpl->Instantiate() : nullptr;
        if (!root) return nullptr;
        mgr = root->GetComponent<SettingsManager>();
        AssetBinder b;
        b.assets = {{"_sprVibrateOn", faces["vibOn"]}, {"_sprVibrateOff", faces["vibOff"]},
                    {"_sprSoundOn", faces["sndOn"]},   {"_sprSoundOff", faces["sndOff"]},
                    {"_sprMusicOn", faces["musOn"]},   {"_sprMusicOff", faces["musOff"]},
                    {"_audioClickBt", click},          {"_dragWrong", wrong},
                    {"_levelComplete", complete},      {"_btNext", next}};
        // Must happen before the first frame, because that frame already sets the button faces
        // from these sprites.
        mgr->Reflect(b);
        auto ctl = AnimatorController::FromJson(nlohmann::json::parse(kController), err);
        EXPECT_TRUE(ctl) << err;
        Find("Settings/Panel")->GetComponent<Animator>()->SetController(ctl);
        Source("SoundDrag")->SetClip(drag);
        return mgr;
    }
    // A path below the root, "Settings/" included for readability.
    GameObject* Find(const std::string& path) {
        // Drops everything up to the first slash, since the search starts at the root:
        // "Settings/Panel/Sound" becomes "Panel/Sound". A path without a slash is used whole, as
        // npos + 1 wraps to 0.
        Transform* t = mgr->transform().Find(path.substr(path.find('/') + 1));
        return t ? t->gameObject() : nullptr;
    }
    // This and the two helpers below dereference the result of Find() unchecked, so the name must
    // exist in kPanel.
    AudioSource* Source(const char* name) { return Find(std::string("Settings/") + name)->GetComponent<AudioSource>(); }
    Image* Face(const char* name) { return Find(std::string("Settings/Panel/") + name)->GetComponent<Image>(); }
    Animator* Anim() { return Find("Settings/Panel")->GetComponent<Animator>(); }
    // Runs whole steps until the given time is reached, so it can overshoot by up to one step.
    // Checks after it should leave at least that much room.
    void Run(double seconds, float dt = 0.02f) {
        for (double t = 0; t < seconds - 1e-9; t += dt) Engine::Get().Step(dt);
    }

    // The process id keeps test processes running at the same time out of each other's store.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("scrubla-settings-" + std::to_string(::getpid()));
    std::map<std::string, std::shared_ptr<Sprite>> faces;
    std::shared_ptr<AudioClip> click, wrong, complete, next, drag;
    // Set by Build() and replaced by each further call. The lookup helpers go through it, so none
    // of them may be used before Build() has succeeded.
    SettingsManager* mgr = nullptr;
};

}  // namespace

// The "sound" key alone decides whether this is a first launch. When it is absent all three
// switches are written as 1, even over a stored music value of 0; when it is present nothing is
// written.
TEST_F(SettingsTest, FirstFrameWritesDefaultsOnlyWhenSoundIsAbsent) {
    struct Case {
        const char* what;
        std::function<void()> store;
        int sound, music, vibrate;  // -1: absent afterwards
    };
    const Case cases[] = {
        {"fresh store", [] {}, 1, 1, 1},
        {"later launch keeps music and vibrate off",
         [] {
             PlayerPrefs::SetInt("sound", 1);
             PlayerPrefs::SetInt("music", 0);
             PlayerPrefs::SetInt("vibrate", 0);
         },
         1, 0, 0},
        {"sound present alone: the others stay unwritten", [] { PlayerPrefs::SetInt("sound", 0); }, 0, -1, -1},
        {"music present but sound absent: all rewritten", [] { PlayerPrefs::SetInt("music", 0); }, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new panel and an empty store, and its values must be stored before the
        // first frame reads them.
        Engine::Get().Reset();
        PlayerPrefs::DeleteAll();
        c.store();
        ASSERT_TRUE(Build());
        Engine::Get().Step(0.02f);
        // The fallback -7 matches no expected value, so a key that is reported as present but
        // cannot be read would fail the check.
        auto stored = [](const char* k) { return PlayerPrefs::HasKey(k) ? PlayerPrefs::GetInt(k, -7) : -1; };
        EXPECT_EQ(stored("sound"), c.sound);
        EXPECT_EQ(stored("music"), c.music);
        EXPECT_EQ(stored("vibrate"), c.vibrate);
        // An expected -1 takes the same branch as 0: a switch whose key is absent shows its off
        // face and mutes its source.
        EXPECT_EQ(Face("Sound")->sprite(), faces[c.sound > 0 ? "sndOn" : "sndOff"]);
        EXPECT_EQ(Face("Music")->sprite(), faces[c.music > 0 ? "musOn" : "musOff"]);
        EXPECT_EQ(Face("Vibrate")->sprite(), faces[c.vibrate > 0 ? "vibOn" : "vibOff"]);
        EXPECT_EQ(Source("SoundAudio")->mute(), c.sound <= 0);
        EXPECT_EQ(Source("SoundDrag")->mute(), c.sound <= 0);
        EXPECT_EQ(Source("MusicAudio")->mute(), c.music <= 0);
        EXPECT_EQ(mgr->isVibrateOn(), c.vibrate > 0);
        EXPECT_FALSE(PlayerPrefs::HasKey("sfx"));
        EXPECT_FALSE(PlayerPrefs::HasKey("bgm"));
    }
}

// The first frame has stored 1 for every switch, so the first press of each must store 0.
TEST_F(SettingsTest, SwitchesFlipStoreFaceAndOnlyTheirOwnSources) {
    ASSERT_TRUE(Build());
    Engine::Get().Step(0.02f);

    // Sound off: both effect sources muted, music left alone; the click still plays, muted.
    mgr->ClickSound();
    EXPECT_EQ(PlayerPrefs::GetInt("sound", -1), 0);
    EXPECT_EQ(Face("Sound")->sprite(), faces["sndOff"]);
    EXPECT_TRUE(Source("SoundAudio")->mute());
    EXPECT_TRUE(Source("SoundDrag")->mute());
    EXPECT_FALSE(Source("MusicAudio")->mute());
    EXPECT_TRUE(Source("SoundAudio")->isPlaying());
    EXPECT_EQ(Source("SoundAudio")->clip(), click);
    // Lets the 0.1 s click end before the next press.
    Run(0.2);
    mgr->ClickSound();
    EXPECT_EQ(PlayerPrefs::GetInt("sound", -1), 1);
    EXPECT_EQ(Face("Sound")->sprite(), faces["sndOn"]);
    EXPECT_FALSE(Source("SoundAudio")->mute());
    EXPECT_FALSE(Source("SoundDrag")->mute());

    mgr->ClickMusic();
    EXPECT_EQ(PlayerPrefs::GetInt("music", -1), 0);
    EXPECT_EQ(Face("Music")->sprite(), faces["musOff"]);
    EXPECT_TRUE(Source("MusicAudio")->mute());
    EXPECT_FALSE(Source("SoundAudio")->mute());

    mgr->ClickVibrate();
    EXPECT_EQ(PlayerPrefs::GetInt("vibrate", -1), 0);
    EXPECT_EQ(Face("Vibrate")->sprite(), faces["vibOff"]);
    EXPECT_FALSE(mgr->isVibrateOn());
    mgr->ClickVibrate();
    EXPECT_TRUE(mgr->isVibrateOn());

    // A stray stored value counts as on, and one press turns it off.
    PlayerPrefs::SetInt("music", 2);
    // Applies the stored value to the source without flipping it.
    mgr->UpdateMusic();
    EXPECT_FALSE(Source("MusicAudio")->mute());
    // The flip goes by on or off, not by arithmetic: 1 - 2 would have stored -1.
    mgr->ClickMusic();
    EXPECT_EQ(PlayerPrefs::GetInt("music", -1), 0);
    EXPECT_TRUE(Source("MusicAudio")->mute());
}

// Argument 1 plays the wrong-drag clip and 3 the next-button clip on the shared effects source; 4
// starts the separate drag loop. A request made while the effects source is busy is lost, not
// queued.
TEST_F(SettingsTest, OneShotWhileOnePlaysIsDroppedAndDragLoopIsNotRestarted) {
    ASSERT_TRUE(Build());
    Engine::Get().Step(0.02f);
    AudioSource* shots = Source("SoundAudio");
    AudioSource* loop = Source("SoundDrag");

    mgr->ChangeSound(1);
    EXPECT_EQ(shots->clip(), wrong);
    mgr->ChangeSound(2);  // dropped: the wrong-drag sound still plays
    Run(0.3);
    mgr->ChangeSound(3);  // still dropped
    EXPECT_EQ(shots->clip(), wrong);
    Run(0.3);  // wrong (0.5 s) has ended
    EXPECT_FALSE(shots->isPlaying());
    mgr->ChangeSound(3);
    EXPECT_EQ(shots->clip(), next);
    EXPECT_TRUE(shots->isPlaying());
    // Outlasts the 0.2 s clip, so the effects source is silent for the checks that follow.
    Run(0.3);

    // These lie just outside the range of known sounds and must start neither source.
    for (int bad : {-1, 5}) {
        mgr->ChangeSound(bad);
        EXPECT_FALSE(shots->isPlaying()) << bad;
        EXPECT_FALSE(loop->isPlaying()) << bad;
    }

    mgr->ChangeSound(4);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FALSE(shots->isPlaying());
    Run(0.1);
    const float into = loop->time();
    EXPECT_GT(into, 0.05f);
    mgr->ChangeSound(4);  // already playing: carries on from where it is
    // Starting the source again would have put its time back to 0.
    EXPECT_FLOAT_EQ(loop->time(), into);
    // Twice the 0.25 s length of the clip; a source that did not loop would have stopped by now.
    Run(0.5);  // past the clip's length: it loops as set on the source
    EXPECT_TRUE(loop->isPlaying());
    mgr->StopSoundDrag();
    EXPECT_FALSE(loop->isPlaying());
}

// ClickSettings() toggles the panel and plays the click, whereas CloseSettings() only hides,
// silently, and does nothing when the panel is already hidden.
TEST_F(SettingsTest, ShowAndHidePlayTheirStatesAndOnlyToggleClicks) {
    ASSERT_TRUE(Build());
    Engine::Get().Step(0.02f);
    auto* group = Find("Settings/Panel")->GetComponent<CanvasGroup>();
    AudioSource* shots = Source("SoundAudio");

    mgr->CloseSettings();  // hidden already: nothing at all
    EXPECT_FALSE(mgr->isSettingsOn());
    EXPECT_EQ(Anim()->GetCurrentAnimatorStateInfo().name, "Hidden");
    EXPECT_FALSE(shots->isPlaying());

    // Opening refreshes the faces from the store, which may have changed meanwhile.
    PlayerPrefs::SetInt("music", 0);
    mgr->ClickSettings();
    EXPECT_TRUE(mgr->isSettingsOn());
    EXPECT_EQ(Anim()->GetCurrentAnimatorStateInfo().name, "ShowSettings");
    EXPECT_EQ(Face("Music")->sprite(), faces["musOff"]);
    EXPECT_TRUE(Source("MusicAudio")->mute());
    EXPECT_TRUE(shots->isPlaying());
    EXPECT_EQ(shots->clip(), click);
    // Covers the 0.3 s fade and also lets the click end, so the isPlaying() check after the next
    // press can only be met by a new click.
    Run(0.4);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);

    mgr->ClickSettings();
    EXPECT_FALSE(mgr->isSettingsOn());
    EXPECT_EQ(Anim()->GetCurrentAnimatorStateInfo().name, "HideSettings");
    EXPECT_TRUE(shots->isPlaying());
    Run(0.4);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);

    mgr->ClickSettings();
    Run(0.4);
    mgr->CloseSettings();
    EXPECT_FALSE(mgr->isSettingsOn());
    EXPECT_EQ(Anim()->GetCurrentAnimatorStateInfo().name, "HideSettings");
    // The click of the last opening ended during the run above, so a sound here could only come
    // from CloseSettings().
    EXPECT_FALSE(shots->isPlaying());
}

// A component with nothing bound still keeps its state and the store: it gives one warning on its
// first frame, and later calls skip the missing objects.
TEST_F(SettingsTest, UnboundFieldsAreNamedOnceAndSkipped) {
    auto* go = GameObject::Create("Bare");
    auto* bare = go->AddComponent<SettingsManager>();
    // Created before the step, because the warning is given during the first frame.
    LogCapture cap;
    Engine::Get().Step(0.02f);
    ASSERT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("_soundAudio"));
    bare->ClickSettings();
    bare->ClickSound();
    bare->ChangeSound(4);
    bare->StopSoundDrag();
    EXPECT_TRUE(bare->isSettingsOn());
    // The first frame wrote 1 to the empty store, and the single ClickSound() flipped it although
    // there is no source to mute.
    EXPECT_EQ(PlayerPrefs::GetInt("sound", -1), 0);
}

namespace {

// Puts a 400 x 200 button at the centre of a 1080 x 1920 screen, so the point (540, 960) used by
// Send() lies on it. The step at the end of SetUp() gives the new objects a frame before any event
// arrives.
class ScaleButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Graphics::SetScreenSize(1080, 1920);
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        auto* go = GameObject::Create("Button");
        go->transform().SetParent(&canvas->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->sizeDelta = {400, 200};
        go->AddComponent<Image>();
        anim = go->AddComponent<ScaleButtonAnimation>();
        Engine::Get().Step(0.02f);
    }
    void TearDown() override { Engine::Get().Reset(); }
    void Send(PointerEventType t) { EventSystem::Get().Process(PointerEvent{t, -1, {540, 960}, {0, 0}}); }
    // Reads x alone; the hold test checks that y and z follow it.
    float Scale() const { return anim->transform().localScale().x; }
    void Run(double seconds, float dt = 0.02f) {
        for (double t = 0; t < seconds - 1e-9; t += dt) Engine::Get().Step(dt);
    }
    ScaleButtonAnimation* anim = nullptr;
};

}  // namespace

// Down starts a 0.2 s shrink to 0.9 and Up a growth back to 1. Halfway through the shrink the
// eased share is 1 - 0.5 * 0.5 = 0.75, which gives a scale of 0.925.
TEST_F(ScaleButtonTest, HoldShrinksToNinetyPercentWithTheDefaultEase) {
    Send(PointerEventType::Down);
    Engine::Get().Step(0.1f);
    // Half of 0.2 s under OutQuad is three quarters of the way.
    EXPECT_NEAR(Scale(), 1 - 0.1f * 0.75f, 1e-4f);
    EXPECT_TRUE(anim->scaleDownTween.IsActive());
    Run(0.2);
    EXPECT_FLOAT_EQ(Scale(), 0.9f);
    const Vec3 s = anim->transform().localScale();
    EXPECT_FLOAT_EQ(s.y, 0.9f);
    EXPECT_FLOAT_EQ(s.z, 0.9f);
    Send(PointerEventType::Up);
    Run(0.1);
    // Still growing after this short run, so the release is animated and does not snap back to 1.
    EXPECT_LT(Scale(), 1.0f);
    Run(0.2);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

// Only one of the two tweens may drive the scale at a time: each press or release stops the other
// tween before starting its own, or both would write the scale in the same frame.
TEST_F(ScaleButtonTest, QuickTapEndsAtOneWithNoShrinkLeft) {
    Send(PointerEventType::Down);
    Engine::Get().Step(0.1f);
    const float caught = Scale();
    Send(PointerEventType::Up);
    EXPECT_FALSE(anim->scaleDownTween.IsActive());
    EXPECT_FLOAT_EQ(Scale(), caught);  // killed, not completed to 0.9
    EXPECT_TRUE(anim->scaleUpTween.IsActive());
    Engine::Get().Step(0.1f);
    EXPECT_GT(Scale(), caught);
    Run(0.3);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    // Pressed again while still growing: the growth stops where it is.
    Send(PointerEventType::Down);
    Engine::Get().Step(0.1f);
    Send(PointerEventType::Up);
    // Short enough that the growth is still running when the button is pressed again.
    Engine::Get().Step(0.05f);
    Send(PointerEventType::Down);
    EXPECT_FALSE(anim->scaleUpTween.IsActive());
    Run(0.3);
    // The shrink aims at 0.9 itself, not at 0.9 times the scale at which the growth was caught.
    EXPECT_FLOAT_EQ(Scale(), 0.9f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}
