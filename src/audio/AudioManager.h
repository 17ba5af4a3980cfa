// AudioManager: the game's music and sound effects, reached from anywhere by two calls:
//
//     scr::AudioManager::PlaySFX(scr::SFXId::Button);
//     scr::AudioManager::PlayBGM(scr::BGMId::BGM);          // no restart if already playing
//     scr::AudioManager::Instance()->SetSoundEnabled(false); // HUD switches
//
// The manager is a scene object (content template audio/audio_manager.json) with a table
// of clips (audioClipTable), a source for one-shots (soundSource), a source for music
// (musicSource) and a template for pooled effect sources (audioSourcePrefab). Effects take
// the first free pooled source (free = its object inactive), growing the pool when all
// are busy; a non-looping effect frees its source after the clip's length in game time.
// A looping effect keeps its source: the caller owns it and frees it by deactivating it.
// The mute switches also reach sources created later.
// One manager per session: the first one to wake (or the one Instance() finds) survives
// scene changes; any later one destroys its own object. Without a manager in the loaded
// scenes Instance() is null and the static calls do nothing (one warning). The instance is
// the session's: it is kept in the game context (shared/GameContext.h).
// Traps: an id without a clip plays nothing and returns null (a warning); the pool's
// release timer runs on game time, so a time scale of 0 keeps effect sources taken.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "audio/AudioDataPool.h"
#include "audio/AudioIds.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace scr {

class AudioManager : public eng::Component {
public:
    eng::Ref<eng::AudioSource> soundSource;
    eng::Ref<eng::AudioSource> musicSource;
    std::shared_ptr<eng::Template> audioSourcePrefab;
    int preSpawnCount = 0;

    static AudioManager* Instance();
    // Returns the source that plays, or null when nothing can.
    static eng::AudioSource* PlaySFX(SFXId key, bool loop = false);
    static void PlayBGM(BGMId key, bool forceReplay = false);

    void SetSoundEnabled(bool enabled);
    void SetMusicEnabled(bool enabled);
    bool IsSoundEnabled() const { return isSoundEnabled; }
    bool IsMusicEnabled() const { return isMusicEnabled; }
    void StopMusic();
    void StopEffect();
    void SetSoundPaused(bool flag);
    void SetMusicPaused(bool flag);
    eng::Tween FadeOut(float duration, bool stop = false);
    eng::Tween FadeIn(float duration);
    void PlaySFXOneShot_Internal(SFXId key);

    // The designers' table, for managers built in code before they wake.
    void SetAudioClipTable(std::shared_ptr<AudioDataPool> table) { audioClipTable = std::move(table); }
    const std::vector<eng::Ref<eng::AudioSource>>& AudioSourcePool() const { return audioSourcePool; }

    void Awake() override;
    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    void Create();
    void Initialise();
    eng::AudioSource* NewPooledSource();
    eng::AudioSource* Spawn();
    eng::AudioSource* PlaySFXOn(SFXId key, bool loop);
    void PlayBGMOn(BGMId key, bool forceReplay);
    eng::Routine FreeAfter(eng::Ref<eng::AudioSource> source, float seconds);
    template <class Fn>
    void ForEachEffectSource(Fn fn);

    std::shared_ptr<AudioDataPool> audioClipTable;
    std::vector<eng::Ref<eng::AudioSource>> audioSourcePool;
    std::map<SFXId, std::shared_ptr<eng::AudioClip>> soundDictionary;
    std::map<BGMId, std::shared_ptr<eng::AudioClip>> musicDictionary;
    bool isMusicEnabled = true;
    bool isSoundEnabled = true;
    bool initialised_ = false;
};

// Registers AudioManager and the AudioDataPool loader (and the engine's audio module).
// Call once at start-up; repeated calls do nothing.
void RegisterAudioComponents();

}  // namespace scr
