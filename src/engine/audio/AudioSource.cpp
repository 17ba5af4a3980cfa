/*
 * Plays clips as voices whose progress is counted on the engine's clock, while the mixer only
 * makes them heard. Play and PlayOneShot fill a voice and pass it to Start, which gives it a fresh
 * id and either calls StartSound or leaves it waiting for Update to find its samples decoded.
 * Later changes to a mixer channel first check that id with AudioDevice, so a voice whose channel
 * has gone to another leaves it alone.
 */
#include "engine/audio/AudioSource.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
double Now() { return Time::realtimeSinceStartup; }
}  // namespace

void AudioSource::SetMute(bool m) {
    mute_ = m;
    ApplyVolume(main_);
    for (const Voice& v : shots_) ApplyVolume(v);
}

void AudioSource::SetVolume(float v) {
    // A NaN or infinite volume becomes 0, because clamp would let NaN through.
    volume_ = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    ApplyVolume(main_);
    for (const Voice& s : shots_) ApplyVolume(s);
}

void AudioSource::ApplyVolume(const Voice& v) const {
    if (!AudioDevice::Owns(v.channel, v.id)) return;
    // The product is clamped again because volumeScale has no upper limit: volume 0.5 with scale 3
    // gives 1.5, played as 1. The mixer takes whole steps up to 128, so a level of 0.5 becomes 64.
    const float level = mute_ ? 0.0f : std::clamp(volume_ * v.volumeScale, 0.0f, 1.0f);
    Mix_Volume(v.channel, int(std::lround(level * MIX_MAX_VOLUME)));
}

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning("AudioSource on ", gameObject() ? gameObject()->name() : "?", ": ", what,
                 " ignored, the source is not active");
    return false;
}

void AudioSource::Start(Voice& v) {
    // A new id for each start cuts the voice off from any channel it held before.
    v.id = AudioDevice::NewVoiceId();
    v.startedAt = Now();
    v.paused = false;
    v.pausedAt = 0;
    v.waiting = !v.clip->ready();
    if (!v.waiting) StartSound(v);
}

void AudioSource::StartSound(Voice& v) {
    v.waiting = false;
    // Without a channel the voice still keeps time, so the game behaves the same silently.
    v.channel = AudioDevice::Acquire(v.id);
    if (v.channel < 0) return;
    // Set before playing, since a mixer channel keeps the volume its previous voice left on it.
    ApplyVolume(v);
    // The last argument counts repeats: -1 loops without end, 0 plays once.
    if (Mix_PlayChannel(v.channel, v.clip->chunk(), v.loop ? -1 : 0) < 0) {
        AudioDevice::Release(v.channel, v.id, false);
        v.channel = -1;
    }
}

void AudioSource::StopVoice(Voice& v) {
    AudioDevice::Release(v.channel, v.id, true);
    // The reset drops the clip and sets the channel to -1, so stopping the same voice twice is
    // harmless.
    v = Voice{};
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    // Runs before the clip check, so Play without a clip still ends what was playing.
    StopVoice(main_);
    if (!clip_) {
        Log::Warning("AudioSource on ", gameObject()->name(), ": Play without a clip");
        return;
    }
    main_.clip = clip_;
    // Clip and loop are copied into the voice, which is why later SetClip and SetLoop calls leave
    // the running sound as it is.
    main_.loop = loop_;
    Start(main_);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !CanPlay("PlayOneShot")) return;
    // Finished shots are removed here, not in Update, so they stay in the list until the next
    // one-shot or Stop.
    PruneShots();
    Voice v;
    v.clip = std::move(oneShot);
    v.volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    Start(v);
    shots_.push_back(std::move(v));
}

void AudioSource::Stop() {
    StopVoice(main_);
    for (Voice& v : shots_) StopVoice(v);
    shots_.clear();
}

void AudioSource::Pause() {
    auto pause = [this](Voice& v) {
        if (!v.clip || v.paused) return;
        // Read before the flag is set, because Position returns pausedAt once the voice is paused.
        v.pausedAt = Position(v);
        v.paused = true;
        if (AudioDevice::Owns(v.channel, v.id)) Mix_Pause(v.channel);
    };
    pause(main_);
    for (Voice& v : shots_) pause(v);
}

void AudioSource::UnPause() {
    auto resume = [](Voice& v) {
        if (!v.clip || !v.paused) return;
        // Shifts the start so that the pause does not count: paused at 2.5 s and resumed at clock
        // time 100, the voice gets startedAt 97.5 and its position is 2.5 again.
        v.startedAt = Now() - v.pausedAt;
        v.paused = false;
        if (AudioDevice::Owns(v.channel, v.id)) Mix_Resume(v.channel);
    };
    resume(main_);
    for (Voice& v : shots_) resume(v);
}

double AudioSource::Position(const Voice& v) const { return v.paused ? v.pausedAt : Now() - v.startedAt; }

bool AudioSource::Sounding(const Voice& v) const {
    if (!v.clip || v.paused) return false;
    // A looping voice counts as sounding until it is stopped or paused, whatever its clip's
    // length.
    return v.loop || Position(v) < double(v.clip->length());
}

bool AudioSource::isPlaying() const {
    if (Sounding(main_)) return true;
    return std::any_of(shots_.begin(), shots_.end(), [this](const Voice& v) { return Sounding(v); });
}

bool AudioSource::isPaused() const {
    if (main_.clip && main_.paused) return true;
    return std::any_of(shots_.begin(), shots_.end(), [](const Voice& v) { return v.paused; });
}

float AudioSource::time() const {
    if (!main_.clip) return 0;
    const double len = main_.clip->length();
    const double p = Position(main_);
    // Guards the fmod below, which gives NaN for a length of 0.
    if (len <= 0) return 0;
    // For a 3 s clip at position 7.5, a looping voice reports 1.5 and a non-looping one stays at
    // 3.
    return float(main_.loop ? std::fmod(p, len) : std::min(p, len));
}

void AudioSource::PruneShots() {
    // The mixer works ahead of what is heard, so a voice our clock calls finished has been
    // mixed to its end; halting it only matters when the clock is driven faster (tests).
    std::erase_if(shots_, [this](Voice& v) {
        if (v.paused || Sounding(v)) return false;
        AudioDevice::Release(v.channel, v.id, true);
        return true;
    });
}

void AudioSource::Update() {
    // A paused voice waits for its UnPause; the sound then starts here from the start.
    auto arrive = [this](Voice& v) {
        if (!v.waiting || v.paused || !v.clip->ready()) return;
        // The clock restarts with the sound, so time() drops back to 0 here and a non-looping
        // voice lasts its full length from now.
        v.startedAt = Now();
        StartSound(v);
    };
    arrive(main_);
    for (Voice& v : shots_) arrive(v);
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Reflect(FieldVisitor& f) {
    f.Field("clip", clip_);
    f.Field("loop", loop_);
    f.Field("mute", mute_);
    f.Field("volume", volume_);
    f.Field("playOnAwake", playOnAwake_);
    // Template values bypass SetVolume, so they are brought into range here. A non-finite one
    // becomes full volume, where SetVolume would make it 0.
    volume_ = std::clamp(std::isfinite(volume_) ? volume_ : 1.0f, 0.0f, 1.0f);
}

void RegisterAudioModule() {
    static bool done = false;
    if (done) return;
    done = true;
    // Compressed clips are the long ones (the music): their samples decode in the background,
    // so a scene that names one is not held up. WAV effects are ready at once.
    Assets::RegisterLoader<AudioClip>([](const std::string& file, std::string& err) {
        // The size test keeps the subtraction from wrapping on short names. The match is
        // case-sensitive, so a name ending in ".OGG" is decoded at once.
        const bool compressed = file.size() > 4 && file.compare(file.size() - 4, 4, ".ogg") == 0;
        return compressed ? AudioClip::LoadInBackground(file, &err) : AudioClip::Load(file, &err);
    });
    ComponentRegistry::Register<AudioSource>("AudioSource");
}

}  // namespace eng
