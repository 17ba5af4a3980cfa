// The background music plays for the whole session, so what a player hears over an hour
// depends on three things: how long it runs before it repeats, whether the loop point
// clicks, and whether the game's own sounds stay clear above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "Synth.h"

namespace {

double RmsDb(const std::vector<float>& s, size_t first, size_t count) {
    double sum = 0;
    for (size_t i = first; i < first + count; ++i) sum += double(s[i]) * s[i];
    return 10 * std::log10(sum / double(count));
}

const synth::Buffer& TheMusic() {
    static const synth::Buffer music = sounds::Music();
    return music;
}

TEST(Music, RunsOverNinetySecondsWithoutARepeatedBarOrASeam) {
    const synth::Buffer& m = TheMusic();
    ASSERT_GE(m.seconds(), 90.0);

    // Seamless: the second of two loops played end to end is the single loop, tails of the
    // loop before included. A note or filter that does not wrap breaks this.
    const synth::Buffer two = sounds::Music(2);
    ASSERT_EQ(two.s.size(), 2 * m.s.size());
    double worst = 0;
    for (size_t i = 0; i < m.s.size(); ++i) worst = std::max(worst, double(std::fabs(two.s[m.s.size() + i] - m.s[i])));
    EXPECT_LT(worst, 1e-3);

    // 40 bars of 2.4 s: no bar is a copy of another (sections vary, none is pasted twice).
    const size_t bar = size_t(2.4 * m.rate);
    const size_t bars = m.s.size() / bar;
    ASSERT_GE(bars, 38u);
    for (size_t a = 0; a < bars; ++a)
        for (size_t b = a + 1; b < bars; ++b) {
            double diff = 0, energy = 0;
            for (size_t i = 0; i < bar; ++i) {
                const double x = m.s[a * bar + i], y = m.s[b * bar + i];
                diff += (x - y) * (x - y);
                energy += x * x + y * y;
            }
            EXPECT_GT(diff, 0.05 * energy) << "bars " << a + 1 << " and " << b + 1 << " sound alike";
        }
}

TEST(Music, SitsAboutSixDecibelsUnderTheEffects) {
    std::ifstream f(SCRUBLA_SOURCE_DIR "/content/audio/audio_manager.json");
    const nlohmann::json doc = nlohmann::json::parse(f);
    double volume = 1;
    for (const auto& child : doc.at("children"))
        if (child.at("name") == "MusicSource") volume = child.at("components").at(0).value("volume", 1.0);

    const synth::Buffer& m = TheMusic();
    const double music = RmsDb(m.s, 0, m.s.size()) + 20 * std::log10(volume);
    double effects = 0;
    const synth::Buffer sfx[] = {sounds::EraseComplete(), sounds::EraseFailed(), sounds::ButtonClick(),
                                 sounds::EraseLoop()};
    for (const synth::Buffer& b : sfx) effects += RmsDb(b.s, 0, std::min(b.s.size(), size_t(0.25 * b.rate))) / 4;
    EXPECT_NEAR(effects - music, 6.0, 1.0) << "effects " << effects << " dB, music " << music << " dB";
}

}  // namespace
