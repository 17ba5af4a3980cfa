/*
 * Builds a complete WAV file in memory, a 44-byte header followed by 16-bit samples, and
 * optionally writes it to disk. The Put helpers append to the buffer low byte first, as the format
 * requires, whatever the machine's own byte order.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace eng {

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v & 0xff));
    b.push_back(uint8_t((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}
}  // namespace

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate, int channels) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // Counts what follows this field, so it leaves out the first 8 bytes: 22050 mono samples give
    // 44100 data bytes, 44136 here and a file of 44144.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, uint32_t(channels));
    Put32(b, uint32_t(sampleRate));
    Put32(b, uint32_t(sampleRate * channels * 2));
    Put16(b, uint32_t(channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (float s : samples) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        // Scaling by 32767 keeps +1 within int16_t. The casts preserve the two's complement bits:
        // -0.5 rounds to -16384, stored as 00 C0.
        Put16(b, uint32_t(uint16_t(int16_t(std::lround(c * 32767.0f)))));
    }
    return b;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate, int channels,
              std::string* err) {
    const auto bytes = EncodeWav(samples, sampleRate, channels);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Catches both a failed open and a failed write.
    if (!f) {
        if (err) *err = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace eng
