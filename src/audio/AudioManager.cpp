/*
 * Plays effects through a pool of reusable sources and music through one fixed source, behind
 * static calls that look up the session's manager. PlaySFX and PlayBGM reach it through Instance,
 * which reads a slot in the game context and, when that is empty, sets up a manager found in the
 * scenes. Create claims the slot and runs Initialise, which builds the clip dictionaries and the
 * first pooled sources, so the table and prefab must be set before then. PlaySFXOn takes a source
 * from Spawn, and FreeAfter later deactivates it for reuse.
 */
#include "audio/AudioManager.h"

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "shared/GameContext.h"

namespace scr {

namespace {
// The session's manager, and whether its absence was said already (one warning per
// stretch without one).
struct AudioSlot {
    eng::Ref<AudioManager> instance;
    bool warnedMissing = false;
};

AudioSlot* Slot() {
    // With no active game context there is no slot, so callers get no manager and no warning
    // either.
    GameContext* ctx = GameContext::TryActive();
    return ctx ? &ctx->Get<AudioSlot>() : nullptr;
}

AudioManager* InstanceOrWarn() {
    AudioManager* m = AudioManager::Instance();
    AudioSlot* slot = Slot();
    // The flag is set on the first miss and cleared when Create claims the slot, so repeated calls
    // without a manager log once.
    if (!m && slot && !slot->warnedMissing) {
        slot->warnedMissing = true;
        eng::Log::Warning("AudioManager: none in the loaded scenes, sound is off");
    }
    return m;
}

// While a template is waking, objects later in its tree are not yet flagged active in
// the hierarchy; what counts here is that nothing above them is switched off.
bool MeantToBeActive(const eng::Component* c) {
    if (!c->enabled()) return false;
    for (const eng::Transform* t = &c->transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}
}  // namespace

AudioManager* AudioManager::Instance() {
    AudioSlot* slot = Slot();
    if (!slot) return nullptr;
    // A sound may be asked for before the manager's own Awake has run, so the first suitable one
    // is set up here. Its later Awake finds itself in the slot and sets up nothing twice.
    if (!slot->instance)
        for (AudioManager* found : eng::FindObjectsOfType<AudioManager>(true))
            if (MeantToBeActive(found)) {
                found->Create();
                break;
            }
    return slot->instance.get();
}

eng::AudioSource* AudioManager::PlaySFX(SFXId key, bool loop) {
    AudioManager* m = InstanceOrWarn();
    return m ? m->PlaySFXOn(key, loop) : nullptr;
}

void AudioManager::PlayBGM(BGMId key, bool forceReplay) {
    if (AudioManager* m = InstanceOrWarn()) m->PlayBGMOn(key, forceReplay);
}

void AudioManager::Awake() { Create(); }

// Reached from Awake and from Instance, perhaps both for one manager. An empty slot is claimed, a
// slot holding this manager is left as it is, and a slot holding another makes this object destroy
// itself.
void AudioManager::Create() {
    AudioSlot& slot = GameContext::Of(*this).Get<AudioSlot>();
    if (!slot.instance) {
        slot.instance = this;
        slot.warnedMissing = false;
        Initialise();
    } else if (slot.instance.get() != this) {
        eng::Destroy(gameObject());
    }
    eng::DontDestroyOnLoad(gameObject());
}

void AudioManager::OnDestroy() {
    AudioSlot* slot = Slot();
    // A duplicate destroying itself also comes through here; the comparison keeps it from clearing
    // the surviving manager's slot.
    if (slot && slot->instance.get() == this) slot->instance.reset();
}

void AudioManager::Initialise() {
    if (initialised_) return;
    initialised_ = true;
    if (audioClipTable) {
        soundDictionary = audioClipTable->GetSoundDictionary();
        musicDictionary = audioClipTable->GetMusicDictionary();
    } else {
        eng::Log::Warning("AudioManager: no audioClipTable, every sound is silent");
    }
    if (!audioSourcePrefab && preSpawnCount > 0)
        eng::Log::Warning("AudioManager: no audioSourcePrefab, pooled sources use default settings");
    // Each spare is switched off at once, because an inactive object is what Spawn takes as free.
    for (int i = 0; i < preSpawnCount; ++i) NewPooledSource()->gameObject()->SetActive(false);
}

// Tries the prefab, then falls back to a plain object with an AudioSource under this manager, so a
// missing or unsuitable prefab still yields a source. The source is left active: Initialise
// switches it off, Spawn hands it straight out.
eng::AudioSource* AudioManager::NewPooledSource() {
    eng::GameObject* go = audioSourcePrefab ? audioSourcePrefab->Instantiate(&transform()) : nullptr;
    eng::AudioSource* source = go ? go->GetComponent<eng::AudioSource>() : nullptr;
    if (go && !source) {
        eng::Log::Error("AudioManager: audioSourcePrefab ", audioSourcePrefab->file(), " has no AudioSource");
        audioSourcePrefab.reset();  // one error, then plain sources
        eng::Destroy(go);
    }
    if (!source) {
        go = eng::GameObject::Create("AudioSource", gameObject()->scene());
        go->transform().SetParent(&transform());
        source = go->AddComponent<eng::AudioSource>();
    }
    audioSourcePool.emplace_back(source);
    return source;
}

eng::AudioSource* AudioManager::Spawn() {
    // Sources destroyed elsewhere leave null Refs; they go first because the loop below
    // dereferences every entry.
    std::erase_if(audioSourcePool, [](const eng::Ref<eng::AudioSource>& s) { return !s; });
    for (const auto& s : audioSourcePool)
        if (!s->gameObject()->activeSelf()) {
            s->gameObject()->SetActive(true);
            return s.get();
        }
    eng::AudioSource* source = NewPooledSource();
    // A reused source already has the right mute state from SetSoundEnabled; only a new one must
    // be told.
    if (!isSoundEnabled) source->SetMute(true);
    return source;
}

eng::AudioSource* AudioManager::PlaySFXOn(SFXId key, bool loop) {
    const auto it = soundDictionary.find(key);
    if (it == soundDictionary.end() || !it->second) {
        eng::Log::Warning("AudioManager: no clip for SFX ", ToString(key));
        return nullptr;
    }
    eng::AudioSource* source = Spawn();
    source->SetClip(it->second);
    source->SetLoop(loop);
    source->Play();
    if (!loop) StartCoroutine(FreeAfter(source, it->second->length()));
    return source;
}

// Takes a Ref because the source may be destroyed during the wait. The timer runs for the clip's
// full length and never asks whether the source still plays, so an effect silenced by StopEffect
// is not freed any sooner.
eng::Routine AudioManager::FreeAfter(eng::Ref<eng::AudioSource> source, float seconds) {
    co_await eng::WaitForSeconds{seconds};
    if (source) source->gameObject()->SetActive(false);
}

void AudioManager::PlayBGMOn(BGMId key, bool forceReplay) {
    const auto it = musicDictionary.find(key);
    if (it == musicDictionary.end() || !it->second) {
        eng::Log::Warning("AudioManager: no clip for BGM ", ToString(key));
        return;
    }
    if (!musicSource) {
        eng::Log::Warning("AudioManager: no musicSource");
        return;
    }
    // The same clip restarts only if it has stopped or forceReplay is set; a different clip
    // replaces the current one at once.
    if (musicSource->isPlaying() && !forceReplay && musicSource->clip() == it->second) return;
    musicSource->SetClip(it->second);
    musicSource->Play();
}

// Visits free, inactive pool entries as well as busy ones, so a mute set now still holds when
// Spawn reuses them.
template <class Fn>
void AudioManager::ForEachEffectSource(Fn fn) {
    for (const auto& s : audioSourcePool)
        if (s) fn(*s);
    if (soundSource) fn(*soundSource);
}

void AudioManager::SetSoundEnabled(bool enabled) {
    if (enabled == isSoundEnabled) return;
    isSoundEnabled = enabled;
    ForEachEffectSource([enabled](eng::AudioSource& s) { s.SetMute(!enabled); });
}

void AudioManager::SetMusicEnabled(bool enabled) {
    if (enabled == isMusicEnabled) return;
    isMusicEnabled = enabled;
    if (musicSource) musicSource->SetMute(!enabled);
}

void AudioManager::StopMusic() {
    if (musicSource) musicSource->Stop();
}

void AudioManager::StopEffect() {
    ForEachEffectSource([](eng::AudioSource& s) { s.Stop(); });
}

void AudioManager::SetSoundPaused(bool flag) {
    if (!soundSource) return;
    ForEachEffectSource([flag](eng::AudioSource& s) { flag ? s.Pause() : s.UnPause(); });
}

void AudioManager::SetMusicPaused(bool flag) {
    if (!musicSource) return;
    flag ? musicSource->Pause() : musicSource->UnPause();
}

eng::Tween AudioManager::FadeOut(float duration, bool stop) {
    if (!musicSource) return {};
    // The callbacks hold their own Ref, so music destroyed during the fade is skipped instead of
    // dereferenced. With stop false the source keeps playing at volume 0.
    eng::Ref<eng::AudioSource> music = musicSource;
    return eng::Tweens::To([music] { return music ? music->volume() : 0.0f; },
                           [music](float v) {
                               if (music) music->SetVolume(v);
                           },
                           0.0f, duration)
        .SetLink(music.get())
        .OnComplete([music, stop] {
            if (stop && music) music->Stop();
        });
}

// Fades from the current volume up to 1, whatever the level was before a FadeOut. It does not
// start playback, so after a FadeOut with stop set, PlayBGM is needed too.
eng::Tween AudioManager::FadeIn(float duration) {
    if (!musicSource) return {};
    eng::Ref<eng::AudioSource> music = musicSource;
    return eng::Tweens::To([music] { return music ? music->volume() : 0.0f; },
                           [music](float v) {
                               if (music) music->SetVolume(v);
                           },
                           1.0f, duration)
        .SetLink(music.get());
}

// Uses the shared soundSource rather than a pooled one, so there is no source to free and none to
// return; without a soundSource it does nothing.
void AudioManager::PlaySFXOneShot_Internal(SFXId key) {
    const auto it = soundDictionary.find(key);
    if (it == soundDictionary.end() || !it->second) {
        eng::Log::Warning("AudioManager: no clip for SFX ", ToString(key));
        return;
    }
    if (soundSource) soundSource->PlayOneShot(it->second);
}

void AudioManager::Reflect(eng::FieldVisitor& f) {
    f.Field("audioClipTable", audioClipTable);
    f.Field("soundSource", soundSource);
    f.Field("musicSource", musicSource);
    f.Field("audioSourcePrefab", audioSourcePrefab);
    f.Field("preSpawnCount", preSpawnCount);
}

void RegisterAudioComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::RegisterAudioModule();
    eng::Assets::RegisterLoader<AudioDataPool>(
        [](const std::string& file, std::string& err) { return AudioDataPool::LoadFile(file, err); });
    eng::ComponentRegistry::Register<AudioManager>("AudioManager");
}

}  // namespace scr
