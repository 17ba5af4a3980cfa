// Encodes mono float samples as an Ogg Vorbis file (the music is kept compressed).
#pragma once

#include <string>
#include <vector>

namespace synth {

bool WriteOgg(const std::string& path, const std::vector<float>& samples, int rate, float quality, std::string& err);

}  // namespace synth
