/*
 * Keeps three on/off switches in PlayerPrefs and makes the panel follow them. A press flips the
 * stored value, and the matching update method then reads it back to set the button face and the
 * mutes or the vibration flag, so the store stays the one source of truth. Start fills in defaults
 * before applying them. Whether the panel is open lives only in memory and picks the show or hide
 * animation.
 */
#include "screens/SettingsManager.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"
#include "screens/ScaleButtonAnimation.h"

namespace scr {

namespace {

// A missing key reads as off, which is why Start has to write its defaults before the first
// updates.
bool Stored(const char* key) { return eng::PlayerPrefs::GetInt(key, 0) != 0; }

// Any non-zero value counts as on, so the flip writes 0 or 1 rather than |v - 1|, which
// would leave a stray 2 (or -1) switched on after a press.
void Flip(const char* key) { eng::PlayerPrefs::SetInt(key, Stored(key) ? 0 : 1); }

void ShowFace(const eng::Ref<eng::Image>& button, const std::shared_ptr<eng::Sprite>& face) {
    if (button) button->SetSprite(face);
}

void Mute(const eng::Ref<eng::AudioSource>& source, bool mute) {
    if (source) source->SetMute(mute);
}

}  // namespace

void SettingsManager::Start() {
    WarnUnbound();
    if (!eng::PlayerPrefs::HasKey(kSoundKey)) {
        eng::PlayerPrefs::SetInt(kSoundKey, 1);
        eng::PlayerPrefs::SetInt(kMusicKey, 1);
        eng::PlayerPrefs::SetInt(kVibrateKey, 1);
    }
    UpdateMusic();
    UpdateSound();
    UpdateVibrate();
}

void SettingsManager::WarnUnbound() const {
    std::string missing;
    // Appends a separator only once a name is present, so two unbound fields read "_btSound,
    // _btMusic". Sprites and clips are not checked here.
    auto need = [&missing](bool bound, const char* name) {
        if (bound) return;
        if (!missing.empty()) missing += ", ";
        missing += name;
    };
    need(bool(_settingsAnim), "_settingsAnim");
    need(bool(_btVibrate), "_btVibrate");
    need(bool(_btSound), "_btSound");
    need(bool(_btMusic), "_btMusic");
    need(bool(_soundAudio), "_soundAudio");
    need(bool(_soundDrag), "_soundDrag");
    need(bool(_musicAudio), "_musicAudio");
    if (!missing.empty()) eng::Log::Warning("SettingsManager on \"", gameObject()->name(), "\": unbound ", missing);
}

void SettingsManager::UpdateMusic() {
    const bool on = Stored(kMusicKey);
    ShowFace(_btMusic, on ? _sprMusicOn : _sprMusicOff);
    Mute(_musicAudio, !on);
}

void SettingsManager::UpdateSound() {
    const bool on = Stored(kSoundKey);
    ShowFace(_btSound, on ? _sprSoundOn : _sprSoundOff);
    Mute(_soundAudio, !on);
    Mute(_soundDrag, !on);
}

// isVibrateOn() returns the copy made here, so it is false until Start has run and follows a
// change in the store only after the next call.
void SettingsManager::UpdateVibrate() {
    const bool on = Stored(kVibrateKey);
    ShowFace(_btVibrate, on ? _sprVibrateOn : _sprVibrateOff);
    _isVibrateOn = on;
}

void SettingsManager::ClickSettings() {
    if (_isSettingsOn) {
        _isSettingsOn = false;
        if (_settingsAnim) _settingsAnim->Play("HideSettings");
    } else {
        _isSettingsOn = true;
        if (_settingsAnim) _settingsAnim->Play("ShowSettings");
        // Reads the store again on opening, so values written elsewhere since the last update show
        // up.
        UpdateMusic();
        UpdateSound();
        UpdateVibrate();
    }
    ChangeSound(0);
}

// Unlike ClickSettings this makes no click sound, and calling it on a closed panel does not replay
// the hide animation.
void SettingsManager::CloseSettings() {
    if (!_isSettingsOn) return;
    _isSettingsOn = false;
    if (_settingsAnim) _settingsAnim->Play("HideSettings");
}

void SettingsManager::ClickSound() {
    Flip(kSoundKey);
    // Applied before the click is played: switching sound off silences this very click, switching
    // it on lets it be heard.
    UpdateSound();
    ChangeSound(0);
}

void SettingsManager::ClickMusic() {
    Flip(kMusicKey);
    UpdateMusic();
    ChangeSound(0);
}

void SettingsManager::ClickVibrate() {
    Flip(kVibrateKey);
    UpdateVibrate();
    ChangeSound(0);
}

void SettingsManager::ChangeSound(int id) {
    // The drag loop has its own source, so one-shots cannot cut it off, and repeated calls during
    // a drag leave it running instead of restarting it.
    if (id == 4) {
        if (_soundDrag && !_soundDrag->isPlaying()) _soundDrag->Play();
        return;
    }
    // The order here is the id mapping: id 2 picks _levelComplete. A new clip needs the range
    // check below widened too.
    const std::shared_ptr<eng::AudioClip>* clips[] = {&_audioClickBt, &_dragWrong, &_levelComplete, &_btNext};
    if (id < 0 || id > 3 || !_soundAudio) return;
    // One voice for all one-shots: a request while it still sounds is dropped.
    if (_soundAudio->isPlaying()) return;
    _soundAudio->SetClip(*clips[id]);
    _soundAudio->Play();
}

void SettingsManager::StopSoundDrag() {
    if (_soundDrag && _soundDrag->isPlaying()) _soundDrag->Stop();
}

// The strings are the names templates bind by, so renaming one breaks templates that use it.
void SettingsManager::Reflect(eng::FieldVisitor& f) {
    f.Field("_settingsAnim", _settingsAnim);
    f.Field("_btVibrate", _btVibrate);
    f.Field("_btSound", _btSound);
    f.Field("_btMusic", _btMusic);
    f.Field("_sprVibrateOn", _sprVibrateOn);
    f.Field("_sprVibrateOff", _sprVibrateOff);
    f.Field("_sprSoundOn", _sprSoundOn);
    f.Field("_sprSoundOff", _sprSoundOff);
    f.Field("_sprMusicOn", _sprMusicOn);
    f.Field("_sprMusicOff", _sprMusicOff);
    f.Field("_audioClickBt", _audioClickBt);
    f.Field("_dragWrong", _dragWrong);
    f.Field("_levelComplete", _levelComplete);
    f.Field("_btNext", _btNext);
    f.Field("_soundAudio", _soundAudio);
    f.Field("_soundDrag", _soundDrag);
    f.Field("_musicAudio", _musicAudio);
}

void RegisterSettingsComponents() {
    eng::ComponentRegistry::Register<SettingsManager>("SettingsManager");
    eng::ComponentRegistry::Register<ScaleButtonAnimation>("ScaleButtonAnimation");
}

}  // namespace scr
