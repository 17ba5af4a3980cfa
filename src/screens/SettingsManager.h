// SettingsManager: the animated settings panel with its sound, music and vibration
// switches and its own sound sources.
//
// Bind it in a scene: the panel's Animator (states "ShowSettings" and "HideSettings"),
// the three switch Images with an on and an off sprite each, the four one-shot clips, and
// three AudioSources: "_soundAudio" for the one-shots, "_soundDrag" (its clip and loop set
// on the source itself) and "_musicAudio". Controls then call the operations:
//     settingsButton->onClick.AddListener(mgr, [mgr] { mgr->ClickSettings(); });
//     mgr->ChangeSound(1);      // 0 click, 1 wrong drag, 2 level complete, 3 next, 4 drag loop
//     mgr->StopSoundDrag();
// The switches live in the preference store under "sound", "music" and "vibrate"
// (non-zero = on); a store without "sound" gets all three set to 1 on the first frame.
// These keys are the panel's own: the main screen's "sfx"/"bgm" and the game's audio
// service are never touched, and only the panel's three sources are muted.
// Traps: a one-shot asked for while "_soundAudio" still plays is dropped, not queued. A
// muted source still plays (silently), so it counts as playing for that rule. Fields
// left unbound are skipped; the first frame logs one warning naming them.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"

namespace scr {

class SettingsManager : public eng::Component {
public:
    static constexpr const char* kSoundKey = "sound";
    static constexpr const char* kMusicKey = "music";
    static constexpr const char* kVibrateKey = "vibrate";

    void ClickSettings();
    void CloseSettings();
    void ClickSound();
    void ClickMusic();
    void ClickVibrate();
    void ChangeSound(int id);
    void StopSoundDrag();
    void UpdateSound();
    void UpdateMusic();
    void UpdateVibrate();

    bool isSettingsOn() const { return _isSettingsOn; }
    // Whether the player allows vibration; callers that shake the device ask this.
    bool isVibrateOn() const { return _isVibrateOn; }

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    void WarnUnbound() const;

    eng::Ref<eng::Animator> _settingsAnim;
    eng::Ref<eng::Image> _btVibrate;
    eng::Ref<eng::Image> _btSound;
    eng::Ref<eng::Image> _btMusic;
    std::shared_ptr<eng::Sprite> _sprVibrateOn, _sprVibrateOff;
    std::shared_ptr<eng::Sprite> _sprSoundOn, _sprSoundOff;
    std::shared_ptr<eng::Sprite> _sprMusicOn, _sprMusicOff;
    std::shared_ptr<eng::AudioClip> _audioClickBt, _dragWrong, _levelComplete, _btNext;
    bool _isSettingsOn = false;
    bool _isVibrateOn = false;
    eng::Ref<eng::AudioSource> _soundAudio;
    eng::Ref<eng::AudioSource> _soundDrag;
    eng::Ref<eng::AudioSource> _musicAudio;
};

// Registers SettingsManager and ScaleButtonAnimation with the template reader.
void RegisterSettingsComponents();

}  // namespace scr
