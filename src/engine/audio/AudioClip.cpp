/*
 * Decodes a sound file or a block of memory with SDL_mixer and measures the result. Both loaders
 * open the device before decoding, because the chunk takes the device's format, and both end in
 * Wrap, which uses that format to work out the length.
 */
#include "engine/audio/AudioClip.h"

#include <SDL2/SDL_mixer.h>

#include <filesystem>

#include "engine/audio/AudioDevice.h"

namespace eng {

// Takes over the chunk, which the destructor frees. At 44100 Hz with 2 channels of 2 bytes a frame
// is 4 bytes, so 176400 bytes give 44100 samples and a length of 1 second.
std::shared_ptr<AudioClip> AudioClip::Wrap(Mix_Chunk* chunk, std::string name) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->chunk_ = chunk;
    clip->name_ = std::move(name);
    clip->frequency_ = AudioDevice::Frequency();
    const long frameBytes = long(AudioDevice::Channels()) * AudioDevice::BytesPerSample();
    clip->samples_ = frameBytes > 0 ? long(chunk->alen) / frameBytes : 0;
    clip->length_ = clip->frequency_ > 0 ? float(double(clip->samples_) / clip->frequency_) : 0.0f;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& file, std::string* err) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (err) *err = why;
        return nullptr;
    };
    std::error_code ec;
    // Checked before the device, so a wrong path does not open it.
    if (!std::filesystem::is_regular_file(file, ec)) return fail("no such file: " + file);
    if (!AudioDevice::Open()) return fail("no audio device");
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) return fail(std::string("not a playable sound (") + Mix_GetError() + "): " + file);
    return Wrap(chunk, std::filesystem::path(file).stem().string());
}

std::shared_ptr<AudioClip> AudioClip::FromMemory(const void* data, size_t size,
                                                 const std::string& name, std::string* err) {
    if (!AudioDevice::Open()) {
        if (err) *err = "no audio device";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The 1 makes the mixer close rw, also on failure.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        if (err) *err = std::string("not a playable sound (") + Mix_GetError() + "): " + name;
        return nullptr;
    }
    return Wrap(chunk, name);
}

AudioClip::~AudioClip() {
    // The mixer halts any channel still playing this chunk before freeing it.
    if (chunk_) Mix_FreeChunk(chunk_);
}

}  // namespace eng
