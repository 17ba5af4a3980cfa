#include "engine/audio/AudioClip.h"

#include <SDL2/SDL_mixer.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
// Decodes in flight, so the device is not closed under one.
struct Decodes {
    std::mutex lock;
    std::condition_variable done;
    int running = 0;
};
Decodes& D() {
    static Decodes* d = new Decodes;  // never destroyed: a decode may end during exit
    return *d;
}

// Why a sound file cannot be loaded before it is read: "" when it is a file and the device
// is open.
std::string CannotLoad(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return "no such file: " + file;
    if (!AudioDevice::Open()) return "no audio device";
    return "";
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Wrap(Mix_Chunk* chunk, std::string name) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->frequency_ = AudioDevice::Frequency();
    clip->SetChunk(chunk);
    return clip;
}

void AudioClip::SetChunk(Mix_Chunk* chunk) {
    chunk_ = chunk;
    const long frameBytes = long(AudioDevice::Channels()) * AudioDevice::BytesPerSample();
    samples_ = frameBytes > 0 && chunk ? long(chunk->alen) / frameBytes : samples_;
    length_ = frequency_ > 0 ? float(double(samples_) / frequency_) : 0.0f;
}

bool AudioClip::ready() const {
    if (!decoding_.valid()) return true;
    if (decoding_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    Mix_Chunk* chunk = decoding_.get();
    if (!chunk) Log::Error("AudioClip ", name_, ": the background decode failed, the clip stays silent");
    const_cast<AudioClip*>(this)->SetChunk(chunk);
    return true;
}

std::shared_ptr<AudioClip> AudioClip::LoadInBackground(const std::string& file, std::string* err) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (err) *err = why;
        return nullptr;
    };
    if (std::string why = CannotLoad(file); !why.empty()) return fail(why);
    // The header alone gives the length, so the clip can be handed out before its samples.
    Mix_Music* header = Mix_LoadMUS(file.c_str());
    const double seconds = header ? Mix_MusicDuration(header) : -1;
    if (header) Mix_FreeMusic(header);
    if (!(seconds > 0)) return fail(std::string("not a playable sound (") + Mix_GetError() + "): " + file);

    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::filesystem::path(file).stem().string();
    clip->frequency_ = AudioDevice::Frequency();
    clip->samples_ = long(std::lround(seconds * clip->frequency_));
    clip->length_ = float(double(clip->samples_) / clip->frequency_);
    {
        std::lock_guard<std::mutex> hold(D().lock);
        ++D().running;
    }
    auto samples = std::make_shared<std::promise<Mix_Chunk*>>();
    clip->decoding_ = samples->get_future();
    std::thread([file, samples] {
        // Below the main loop: on one core it takes what the frames leave.
        setpriority(PRIO_PROCESS, pid_t(gettid()), 10);
        samples->set_value(Mix_LoadWAV(file.c_str()));
        // Counted down only once the samples are handed over, so a wait that sees no decode
        // running finds every clip ready.
        std::lock_guard<std::mutex> hold(D().lock);
        --D().running;
        D().done.notify_all();
    }).detach();
    return clip;
}

void AudioClip::WaitForBackgroundDecodes() {
    std::unique_lock<std::mutex> hold(D().lock);
    D().done.wait(hold, [] { return D().running == 0; });
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& file, std::string* err) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (err) *err = why;
        return nullptr;
    };
    if (std::string why = CannotLoad(file); !why.empty()) return fail(why);
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) return fail(std::string("not a playable sound (") + Mix_GetError() + "): " + file);
    return Wrap(chunk, std::filesystem::path(file).stem().string());
}

std::shared_ptr<AudioClip> AudioClip::FromMemory(const void* data, size_t size, const std::string& name,
                                                 std::string* err) {
    if (!AudioDevice::Open()) {
        if (err) *err = "no audio device";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        if (err) *err = std::string("not a playable sound (") + Mix_GetError() + "): " + name;
        return nullptr;
    }
    return Wrap(chunk, name);
}

AudioClip::~AudioClip() {
    if (decoding_.valid()) chunk_ = decoding_.get();  // waits for a decode still running
    // The mixer halts any channel still playing this chunk before freeing it.
    if (chunk_) Mix_FreeChunk(chunk_);
}

}  // namespace eng
