#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

// The buffer holds frames times channels. Rounding keeps a product just below a whole number from
// losing a frame. If decoding fails, the test is marked failed and null is returned, so callers
// that use the clip directly should check it.
std::shared_ptr<AudioClip> Tone(double seconds, int rate = 44100, int channels = 1) {
    std::vector<float> s(size_t(std::lround(seconds * rate)) * size_t(channels));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * float(std::sin(double(i) * 0.05));
    const auto wav = EncodeWav(s, rate, channels);
    std::string err;
    auto clip = AudioClip::FromMemory(wav.data(), wav.size(), "tone", &err);
    EXPECT_TRUE(clip) << err;
    return clip;
}

// Passing -1 asks for the number of channels without changing it.
int ChannelsSounding() {
    int n = 0;
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c) n += Mix_Playing(c) ? 1 : 0;
    return n;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        RegisterAudioModule();
        ASSERT_TRUE(AudioDevice::Open());
        source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    }
    void TearDown() override { Engine::Get().Reset(); }
    // Steps until the given time is covered, so a duration that isn't a multiple of dt is rounded
    // up. The small margin stops accumulated rounding from adding an extra step.
    void Run(double seconds, float dt = 0.05f) {
        for (double t = 0; t < seconds - 1e-9; t += dt) Engine::Get().Step(dt);
    }
    AudioSource* source = nullptr;
};

}  // namespace

// Without a sound card the device must still open, on the dummy driver, and the system
// sound library must not flood stderr on the way. Runs in a child so SDL starts fresh.
TEST(AudioDeviceTest, OpensWithoutSoundCardQuietly) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A driver forced through the environment would bypass the choice this test is about.
        unsetenv("SDL_AUDIODRIVER");
        dup2(fds[1], 2);
        close(fds[0]);
        // _exit skips the exit handlers and buffered output the child inherited from the test
        // runner.
        _exit(AudioDevice::Open() ? 0 : 1);
    }
    // The parent must drop its own write end, or the read loop would never see end of file.
    // Reading before waitpid keeps a child with much output from blocking on a full pipe.
    close(fds[1]);
    std::string err;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
    EXPECT_EQ(err.find("[E"), std::string::npos) << err;
}

TEST_F(AudioTest, ClipLengthComesFromDecodedData) {
    struct Case {
        int rate, channels;
        double seconds;
    } cases[] = {{44100, 1, 0.5}, {22050, 2, 0.25}, {11025, 1, 1.0}, {48000, 2, 0.1}};
    for (const Case& c : cases) {
        auto clip = Tone(c.seconds, c.rate, c.channels);
        ASSERT_TRUE(clip);
        // Allows two sample frames of error, about 0.09 ms at 22050 Hz.
        EXPECT_NEAR(clip->length(), c.seconds, 2.0 / c.rate) << c.rate << " Hz x" << c.channels;
    }
    std::string err;
    const char junk[] = "RIFF....WAVEnot really";
    EXPECT_FALSE(AudioClip::FromMemory(junk, sizeof junk, "junk", &err));
    EXPECT_NE(err.find("junk"), std::string::npos);
    EXPECT_FALSE(AudioClip::Load("/nonexistent/x.wav", &err));
    EXPECT_NE(err.find("/nonexistent/x.wav"), std::string::npos);
}

TEST_F(AudioTest, OggLoadsThroughAssets) {
    ASSERT_TRUE(Mix_HasChunkDecoder("OGG"));
    Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
    auto music = Assets::Load<AudioClip>("sounds/bgm.ogg");
    ASSERT_TRUE(music);
    EXPECT_NEAR(music->length(), 96.0, 0.01);  // forty bars at 100 beats a minute
}

// Music decodes on a worker so that naming it does not hold up the first frame: its
// length is known at once, its source keeps time from Play, and the sound starts on the
// first frame after the samples arrive; a paused source waits for its UnPause.
TEST_F(AudioTest, MusicDecodedInTheBackgroundStartsOnceItArrives) {
    Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
    auto music = Assets::Load<AudioClip>("sounds/bgm.ogg");
    ASSERT_TRUE(music);
    EXPECT_NEAR(music->length(), 96.0, 0.01);
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    if (!music->ready()) {
        EXPECT_EQ(ChannelsSounding(), 0);  // nothing to play yet
    }
    source->Pause();
    AudioClip::WaitForBackgroundDecodes();
    ASSERT_TRUE(music->ready());
    ASSERT_NE(music->chunk(), nullptr);
    EXPECT_NEAR(music->length(), 96.0, 0.01);  // the decoded samples agree with the header
    Run(0.1);
    EXPECT_EQ(ChannelsSounding(), 0);  // paused: still waiting
    source->UnPause();
    Run(0.1);
    EXPECT_EQ(ChannelsSounding(), 1);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();

    // A clip dropped while it decodes is freed once the worker is done with it.
    auto dropped = Assets::Load<AudioClip>("sounds/bgm.ogg");
    Assets::ClearCache();
    music.reset();
    dropped.reset();
    AudioClip::WaitForBackgroundDecodes();
}

TEST_F(AudioTest, IsPlayingFollowsTheDrivenClock) {
    source->SetClip(Tone(0.5));
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Run(0.4);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4, 1e-4);

    source->Pause();  // a paused source is not playing and its clock stands still
    EXPECT_FALSE(source->isPlaying());
    // Far longer than the clip. After resuming at 0.4 s, 0.05 s more is still inside the 0.5 s
    // clip, and another 0.1 s is past its end.
    Run(5);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    Run(0.05);
    EXPECT_TRUE(source->isPlaying());
    Run(0.1);
    EXPECT_FALSE(source->isPlaying());

    source->Play();  // Play starts again from the top
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0, 1e-6);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());

    source->SetLoop(true);
    source->Play();
    // Four full loops of 0.5 s leave 0.1 s.
    Run(2.1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.1, 1e-3);
}

TEST_F(AudioTest, OneShotsOverlapAndStopWithTheSource) {
    source->SetClip(Tone(1.0));
    source->Play();
    auto shot = Tone(0.3);
    source->PlayOneShot(shot);
    // The same clip twice must take two channels; with the main clip that makes three.
    source->PlayOneShot(shot);
    EXPECT_EQ(ChannelsSounding(), 3);  // the mixer really plays all three at once
    Run(1.05);
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    source->PlayOneShot(shot);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(ChannelsSounding(), 0);

    source->SetLoop(false);
    source->SetClip(nullptr);  // a one-shot alone keeps the source playing for its length
    source->PlayOneShot(shot);
    EXPECT_TRUE(source->isPlaying());
    Run(0.35);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, MuteSilencesButKeepsPlaying) {
    source->SetClip(Tone(1.0));
    source->SetVolume(0.5f);
    source->Play();
    source->PlayOneShot(Tone(1.0));
    source->SetMute(true);
    EXPECT_TRUE(source->isPlaying());
    int sounding = 0;
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
        if (Mix_Playing(c)) {
            ++sounding;
            // Muting sets the volume to 0 and leaves the channels running; -1 only queries the
            // volume.
            EXPECT_EQ(Mix_Volume(c, -1), 0);
        }
    // Without this count the loop would pass even if nothing were playing.
    EXPECT_EQ(sounding, 2);
    source->SetMute(false);
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c) {
        if (Mix_Playing(c)) {
            // The source's volume applies to its clip and its one-shot alike: 128 * 0.5 = 64.
            EXPECT_EQ(Mix_Volume(c, -1), std::lround(MIX_MAX_VOLUME * 0.5));
        }
    }
}

TEST_F(AudioTest, InactiveSourcesDoNotPlay) {
    source->SetClip(Tone(1.0));
    source->Play();
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(ChannelsSounding(), 0);
    // Opened after the deactivation, so the message must come from the refused Play.
    LogCapture cap;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(cap.Contains("not active"));
}
