// AudioClip: a sound decoded once into the mixer's output format (WAV or OGG).
//
//     std::string err;
//     auto clip = eng::AudioClip::Load("/path/content/sounds/click.wav", &err);
//     auto same = eng::Assets::Load<eng::AudioClip>("sounds/click.wav");   // content path
//     clip->length();   // seconds, from the decoded data
// Loading opens the audio device (the dummy one without a sound card), because the data
// is converted to the device's format right away. Anything that cannot decode (missing
// file, not audio) gives null with the reason in err; nothing is logged here.
// Long music decodes for tens of milliseconds, so it can be read in the background (the
// Assets loader does so for every .ogg clip):
//     auto music = eng::AudioClip::LoadInBackground("/path/content/sounds/bgm.ogg", &err);
//     music->length();   // known at once, from the file's header
//     music->ready();    // false until a worker thread has decoded it (chunk() is null)
// A source told to play a clip that is not ready keeps time as usual and starts the sound
// at the first frame after the samples arrive (AudioSource::Update).
// Trap: lengths are exact to a sample at the device rate, not the file's own rate.
#pragma once

#include <cstddef>
#include <future>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace eng {

class AudioClip {
public:
    static std::shared_ptr<AudioClip> Load(const std::string& file, std::string* err = nullptr);
    static std::shared_ptr<AudioClip> FromMemory(const void* data, size_t size, const std::string& name,
                                                 std::string* err = nullptr);
    // Null (with the reason) when the file is missing or its header does not read.
    static std::shared_ptr<AudioClip> LoadInBackground(const std::string& file, std::string* err = nullptr);
    // Blocks until every background decode has ended (AudioDevice::Shutdown calls it).
    static void WaitForBackgroundDecodes();
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    long samples() const { return samples_; }  // frames at the device rate
    int frequency() const { return frequency_; }
    // Main thread only. A background clip is ready once its decode has finished (a decode
    // that failed leaves it silent for good, with one error line).
    bool ready() const;
    Mix_Chunk* chunk() const { return ready() ? chunk_ : nullptr; }

private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> Wrap(Mix_Chunk* chunk, std::string name);
    void SetChunk(Mix_Chunk* chunk);
    std::string name_;
    mutable Mix_Chunk* chunk_ = nullptr;
    mutable std::future<Mix_Chunk*> decoding_;
    float length_ = 0;
    long samples_ = 0;
    int frequency_ = 0;
};

}  // namespace eng
