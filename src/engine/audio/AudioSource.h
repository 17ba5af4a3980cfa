// AudioSource: a component that plays clips on the mixer.
//
//     auto* src = go->AddComponent<eng::AudioSource>();
//     src->SetClip(clip);  src->SetLoop(true);  src->Play();      // restarts from the start
//     src->PlayOneShot(click);      // another voice: overlaps whatever plays, ignores loop
//     src->Pause();  src->UnPause();  src->Stop();
//     src->SetMute(true);           // keeps playing silently, so unmuting resumes in place
// isPlaying() is decided by our own real-time clock (Time::realtimeSinceStartup), never by
// the mixer: it turns false once a non-looping clip's length has passed, which is what
// tests with a driven clock rely on. A paused source is not playing. One-shot voices
// count as playing while they last; Stop, Pause, mute and volume act on them too.
// A clip still decoding in the background (AudioClip::LoadInBackground) keeps time from
// Play on; its sound starts at the first frame after the samples arrive, from the start.
// Traps: SetLoop and SetClip take effect at the next Play. Playing needs the source active
// and enabled (a warning otherwise); deactivating or destroying it stops every voice.
// Template fields: "clip" (content path), "loop", "mute", "volume" (0..1), "playOnAwake"
// (plays when it becomes enabled).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSource : public Component {
public:
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> c) { clip_ = std::move(c); }
    bool loop() const { return loop_; }
    void SetLoop(bool l) { loop_ = l; }
    bool mute() const { return mute_; }
    void SetMute(bool m);
    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool p) { playOnAwake_ = p; }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void Resume() { UnPause(); }
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);

    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the clip of the main voice (wraps when looping); 0 when stopped.
    float time() const;

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Reflect(FieldVisitor& f) override;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        uint64_t id = 0;
        int channel = -1;
        double startedAt = 0;  // real time at which position 0 would have played
        double pausedAt = 0;   // position when paused
        bool paused = false;
        bool loop = false;
        bool waiting = false;  // for the clip's samples (a background decode)
        float volumeScale = 1;
    };
    bool CanPlay(const char* what) const;
    void Start(Voice& v);
    void StartSound(Voice& v);
    double Position(const Voice& v) const;
    bool Sounding(const Voice& v) const;
    void ApplyVolume(const Voice& v) const;
    void PruneShots();
    void StopVoice(Voice& v);

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1;
    bool playOnAwake_ = false;
    Voice main_;
    std::vector<Voice> shots_;
};

// Registers the AudioClip loader (.wav, .ogg) with Assets and AudioSource with the
// component registry. Call once at start-up; repeated calls do nothing.
void RegisterAudioModule();

}  // namespace eng
