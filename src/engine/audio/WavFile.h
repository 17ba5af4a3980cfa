// WavFile: writes 16-bit PCM WAV data, for clips made by our own tools and tests.
//
//     std::vector<float> s = ...;                       // -1..1, interleaved when stereo
//     auto bytes = eng::EncodeWav(s, 22050, 1);
//     eng::WriteWav("build/content/sounds/click.wav", s, 22050, 1, &err);
// Samples outside -1..1 are clipped, not wrapped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate, int channels);
bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate, int channels,
              std::string* err = nullptr);

}  // namespace eng
