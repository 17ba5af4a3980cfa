// The settings fan-out of the main screen and its two switches.
#include "audio/AudioManager.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "screens/CanvasController.h"

namespace scr {

// The gate closes before the animation starts, and OpenSettings or CloseSettings must reopen it on
// every path, or the gear would stay dead.
void CanvasController::ButtonPressedSetting() {
    if (!canPressSetting) return;
    canPressSetting = false;
    AudioManager::PlaySFX(SFXId::Button);
    settingActive = !settingActive;
    if (settingActive)
        OpenSettings();
    else
        CloseSettings();
}

// The groups pop out one after another, 0.05 s apart. The language group is the last, ending at
// 0.1 + 0.15 = 0.25 s, and its completion reopens the gate.
void CanvasController::OpenSettings() {
    if (settingButton) eng::Tweens::Rotate(&settingButton->gameObject()->transform(), {0, 0, -90}, 0.15f);
    eng::Ref<CanvasController> self(this);
    const std::pair<eng::Transform*, float> groups[] = {
        {sfxParent.get(), 0.0f}, {bgmParent.get(), 0.05f}, {languageParent.get(), 0.1f}};
    for (auto [group, delay] : groups) {
        const bool last = group == languageParent.get();
        if (!group) {
            // With no last group there is no tween to reopen the gate, so it is done here.
            if (last) canPressSetting = true;
            continue;
        }
        group->gameObject()->SetActive(true);
        group->SetLocalScale({0, 0, 0});
        auto t = eng::Tweens::Scale(group, 1.0f, 0.15f).SetDelay(delay).SetEase(eng::Ease::OutQuad);
        if (last)
            t.OnComplete([self] {
                if (self) self->canPressSetting = true;
            });
    }
}

// Runs the fan-out in reverse: language shrinks first and sound last, so here the sound group
// reopens the gate, again after 0.25 s.
void CanvasController::CloseSettings() {
    if (settingButton) eng::Tweens::Rotate(&settingButton->gameObject()->transform(), {0, 0, 0}, 0.2f);
    eng::Ref<CanvasController> self(this);
    const std::pair<eng::Transform*, float> groups[] = {
        {sfxParent.get(), 0.1f}, {bgmParent.get(), 0.05f}, {languageParent.get(), 0.0f}};
    for (auto [group, delay] : groups) {
        const bool last = group == sfxParent.get();
        if (!group) {
            if (last) canPressSetting = true;
            continue;
        }
        group->SetLocalScale({1, 1, 1});
        eng::Ref<eng::GameObject> obj(group->gameObject());
        eng::Tweens::Scale(group, 0.0f, 0.15f)
            .SetDelay(delay)
            .SetEase(eng::Ease::OutQuad)
            .OnComplete([self, obj, last] {
                // A group is switched off only once it has shrunk to nothing; OpenSettings
                // activates it again.
                if (obj) obj->SetActive(false);
                if (last && self) self->canPressSetting = true;
            });
    }
}

// Flips the flag first, since the stored preference, the button faces and the audio manager all
// take their value from it. The gear's gate plays no part here.
void CanvasController::ButtonPressSFX() {
    sfxEnabled = !sfxEnabled;
    eng::PlayerPrefs::SetInt("sfx", sfxEnabled ? 1 : 0);
    ShowFaces();
    if (AudioManager* audio = AudioManager::Instance()) audio->SetSoundEnabled(sfxEnabled);
}

void CanvasController::ButtonPressMusic() {
    bgmEnabled = !bgmEnabled;
    eng::PlayerPrefs::SetInt("bgm", bgmEnabled ? 1 : 0);
    ShowFaces();
    if (AudioManager* audio = AudioManager::Instance()) audio->SetMusicEnabled(bgmEnabled);
}

}  // namespace scr
