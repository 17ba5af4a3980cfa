// AudioClip: a sound decoded once into the mixer's output format (WAV or OGG).
//
//     std::string err;
//     auto clip = eng::AudioClip::Load("/path/content/sounds/click.wav", &err);
//     auto same = eng::Assets::Load<eng::AudioClip>("sounds/click.wav");   // content path
//     clip->length();   // seconds, from the decoded data
// Loading opens the audio device (the dummy one without a sound card), because the data
// is converted to the device's format right away. Anything that cannot decode (missing
// file, not audio) gives null with the reason in err; nothing is logged here.
// Trap: lengths are exact to a sample at the device rate, not the file's own rate.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace eng {

class AudioClip {
  public:
    static std::shared_ptr<AudioClip> Load(const std::string& file, std::string* err = nullptr);
    static std::shared_ptr<AudioClip> FromMemory(const void* data, size_t size,
                                                 const std::string& name,
                                                 std::string* err = nullptr);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    long samples() const { return samples_; }  // frames at the device rate
    int frequency() const { return frequency_; }
    Mix_Chunk* chunk() const { return chunk_; }

  private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> Wrap(Mix_Chunk* chunk, std::string name);
    std::string name_;
    Mix_Chunk* chunk_ = nullptr;
    float length_ = 0;
    long samples_ = 0;
    int frequency_ = 0;
};

}  // namespace eng
