/*
 * Opens one mixer device for the process and hands out its channels to voices. Open tries the real
 * driver, then the dummy one, and keeps the outcome in a single shared State that the other
 * functions read. Acquire writes a voice's id into the owner table, Owns compares against it, and
 * Release clears it. Shutdown resets the state so that later calls see a closed device.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioClip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace eng::AudioDevice {

namespace {

struct State {
    // Set on the first attempt whatever its outcome, so a failed open is not repeated for each
    // clip.
    bool tried = false;
    bool open = false;
    bool silent = false;
    int frequency = 0;
    int channels = 0;
    int bytesPerSample = 0;
    std::vector<uint64_t> owners;  // voice id per mixer channel, 0 = nobody
    uint64_t nextVoice = 1;
};

State& S() {
    static State s;
    return s;
}

// Asking the system library for a card that is not there floods stderr, so we look first.
bool MachineHasSound() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists("/dev/snd", ec)) return true;
    if (std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = run;
        if (fs::exists(dir + "/pulse/native", ec) || fs::exists(dir + "/pipewire-0", ec)) return true;
    }
    return false;
}

bool TryOpen() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Undoes the successful init, so that the next TryOpen starts the subsystem afresh and can
        // pick another driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

bool Open() {
    State& s = S();
    if (s.tried) return s.open;
    s.tried = true;
    Mix_Init(MIX_INIT_OGG);
    const bool driverChosen = std::getenv("SDL_AUDIODRIVER") != nullptr;
    bool ok = false;
    std::string firstError;
    if (driverChosen || MachineHasSound()) {
        ok = TryOpen();
        // Kept now because the dummy attempt may replace the mixer's error text, and the first
        // failure is the more telling one.
        if (!ok) firstError = Mix_GetError();
    }
    if (!ok) {
        // Override priority is needed to beat a driver named in the SDL_AUDIODRIVER environment
        // variable.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ok = TryOpen();
    }
    if (!ok) {
        Log::Error("audio: no sound output (", firstError.empty() ? Mix_GetError() : firstError,
                   "); clips cannot load");
        return false;
    }
    Uint16 format = 0;
    // Clip lengths are computed from these values, so they come from the opened device, not from
    // the format asked for.
    Mix_QuerySpec(&s.frequency, &format, &s.channels);
    s.bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    const char* driver = SDL_GetCurrentAudioDriver();
    s.silent = driver && std::string(driver) == "dummy";
    s.owners.assign(Mix_AllocateChannels(32), 0);
    s.open = true;
    if (s.silent)
        Log::Info("audio: no sound card, playing silently");
    else
        Log::Info("audio: ", driver ? driver : "?", " at ", s.frequency, " Hz");
    return true;
}

bool IsOpen() { return S().open; }
bool IsSilent() { return S().silent; }
int Frequency() { return S().frequency; }
int Channels() { return S().channels; }
int BytesPerSample() { return S().bytesPerSample; }

uint64_t NewVoiceId() { return S().nextVoice++; }

int Acquire(uint64_t voiceId) {
    State& s = S();
    if (!s.open) return -1;
    // A paused channel still counts as playing to the mixer, so a paused voice keeps its place.
    // The channel returned is not playing yet: start it before the next Acquire, or that call may
    // return it again.
    for (size_t c = 0; c < s.owners.size(); ++c)
        if (!Mix_Playing(int(c))) {
            s.owners[c] = voiceId;
            return int(c);
        }
    // With all channels busy the count doubles: from 32 to 64, and the voice gets channel 32, the
    // first new one.
    const int old = int(s.owners.size());
    s.owners.resize(size_t(Mix_AllocateChannels(old * 2)), 0);
    if (int(s.owners.size()) <= old) return -1;
    s.owners[size_t(old)] = voiceId;
    return old;
}

bool Owns(int channel, uint64_t voiceId) {
    State& s = S();
    return s.open && channel >= 0 && size_t(channel) < s.owners.size() && s.owners[size_t(channel)] == voiceId;
}

void Release(int channel, uint64_t voiceId, bool halt) {
    if (!Owns(channel, voiceId)) return;
    if (halt) Mix_HaltChannel(channel);
    S().owners[size_t(channel)] = 0;
}

void Shutdown() {
    State& s = S();
    if (!s.open) return;
    // Must come before closing, since the worker threads convert samples to the open device's
    // format.
    AudioClip::WaitForBackgroundDecodes();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Mix_Quit();
    // Empties the owner table too, so Owns is false from here on and a late Release does nothing.
    s = State{};
    s.tried = true;  // stays closed: the process is ending
}

}  // namespace eng::AudioDevice
