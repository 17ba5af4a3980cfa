// AudioDevice: the one mixer device of the process, opened on first need.
//
//     if (!eng::AudioDevice::Open()) ...      // clips and sources call it themselves
//     eng::AudioDevice::IsSilent();           // true on the dummy driver (no sound card)
//
// With no sound card the system driver fails to open; the device then falls back to the
// dummy driver, which mixes into nothing at real speed. When the machine plainly has no
// sound card (no /dev/snd and no sound server) and SDL_AUDIODRIVER is unset, the dummy
// driver is taken at once, so the system library prints nothing. One info line says which.
//
// Channels: sources own mixer channels through Acquire/Owns. A channel the mixer has
// finished may be handed to another voice; a voice may only touch a channel it still owns,
// so a late Stop never silences somebody else's sound.
// Trap: the mixer plays in real time on its own thread; never judge "is it playing" from
// the mixer in game logic, use AudioSource's clocks.
#pragma once

#include <cstdint>

namespace eng {

namespace AudioDevice {

// True when a device (real or dummy) is open; tries once per process and remembers.
bool Open();
bool IsOpen();
bool IsSilent();
// Output format: samples per second, channels (1 or 2), bytes per sample of one channel.
int Frequency();
int Channels();
int BytesPerSample();

// A free channel for voice `voiceId` (never 0), or -1 without a device. Grows the
// channel count when every channel is busy.
int Acquire(uint64_t voiceId);
bool Owns(int channel, uint64_t voiceId);
// Gives the channel up (halting it when `halt`) if the voice still owns it.
void Release(int channel, uint64_t voiceId, bool halt);
uint64_t NewVoiceId();

// Closes the device (the app at exit). Clips still alive stay valid to free.
void Shutdown();

}  // namespace AudioDevice

}  // namespace eng
