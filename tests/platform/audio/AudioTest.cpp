/*
 * Checks sound playback, volume settings, clip synthesis and vibration by driving real engine
 * objects and reading back what they recorded. Most tests build a headless engine, fetch a service
 * with Get, make requests, and then step frames so that timed effects can run out. The
 * recent-sounds list, the clip count and the log stand in for ears and hardware. One test opens a
 * real audio device through SDL's dummy driver, and the synthesis test calls the clip functions
 * without an engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/audio/AudioController.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/Vibration.h"
#include "platform/store/GameSettingsStore.h"

namespace {

namespace fs = std::filesystem;

eng::EngineOptions Headless() {
    eng::EngineOptions o;
    o.headless = true;
    return o;
}

TEST(Audio, HeadlessPlaysNothingAndRecordsWhatWasAsked) {
    eng::Engine engine(Headless());
    auto& audio = engine.Get<eng::AudioController>();
    EXPECT_FALSE(audio.deviceOpen());
    const eng::AudioSettings settings;
    // The sound volume multiplies each request's own volume: 1.0 x 0.5 gives 0.5 for the first
    // sound and 0.5 x 0.5 gives 0.25 for the second.
    audio.SetSoundVolume(0.5f);
    audio.PlaySound(settings.destructClip, 1.0f, 1.6f);
    audio.PlaySound(settings.hitClip, 0.5f);
    audio.PlayButtonSound();
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(audio.recent().size(), 3u);
    EXPECT_EQ(audio.recent()[0].clip, "ring_break");
    EXPECT_FLOAT_EQ(audio.recent()[0].volume, 0.5f);  // x the sound volume
    EXPECT_FLOAT_EQ(audio.recent()[0].pitch, 1.6f);
    EXPECT_FLOAT_EQ(audio.recent()[1].volume, 0.25f);
    EXPECT_EQ(audio.CountPlayed("button"), 1u);
    EXPECT_EQ(audio.cachedClipCount(), 0u);  // nothing synthesized without a device

    // The rolling sound plays until its handle stops it; a copy of the handle agrees.
    eng::SoundHandle roll = audio.PlayRollingSound();
    // Copied before the stop, so the check on it shows that both handles refer to one playing
    // sound, not to separate snapshots.
    const eng::SoundHandle copy = roll;
    engine.RunHeadless(3.0);
    EXPECT_TRUE(roll.IsPlaying());
    roll.Stop();
    EXPECT_FALSE(copy.IsPlaying());
    // A one-shot ends with its clip (pitch 2 halves it).
    eng::SoundHandle once = audio.PlaySound("win", 1.0f, 2.0f);
    EXPECT_TRUE(once.IsPlaying());
    engine.RunHeadless(0.5);
    EXPECT_FALSE(once.IsPlaying());
    // Bad pitches and volumes are tamed, not passed on.
    audio.PlaySound("bounce", 7.0f, NAN);
    // NaN falls back to pitch 1. Volume 7 is limited to 1 before the sound volume is applied,
    // giving 0.5; limiting the product 3.5 instead would give 1.
    EXPECT_FLOAT_EQ(audio.recent().back().pitch, 1.0f);
    EXPECT_FLOAT_EQ(audio.recent().back().volume, 0.5f);
}

TEST(Audio, HandlesOutliveTheController) {
    // Declared outside the block so that it survives the engine and its controller.
    eng::SoundHandle h;
    {
        eng::Engine engine(Headless());
        h = engine.Get<eng::AudioController>().PlayRollingSound();
        EXPECT_TRUE(h.IsPlaying());
    }
    EXPECT_FALSE(h.IsPlaying());
    h.Stop();  // harmless
}

TEST(Audio, VolumesPersistInTheGameSettingsStore) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("zindle-audio-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    eng::EngineOptions o = Headless();
    o.dataDir = dir;
    {
        // The block destroys this engine before the next one opens the same directory, as a real
        // restart would.
        eng::Engine engine(o);
        auto& audio = engine.Get<eng::AudioController>();
        EXPECT_FLOAT_EQ(audio.musicVolume(), 1.0f);  // defaults
        EXPECT_FLOAT_EQ(audio.soundVolume(), 1.0f);
        audio.SetMusicVolume(0.0f);
        audio.SetSoundVolume(1.5f);  // clamped
        EXPECT_FLOAT_EQ(engine.gameSettings().musicVolume(), 0.0f);
    }
    {
        eng::Engine engine(o);  // a relaunch
        auto& audio = engine.Get<eng::AudioController>();
        EXPECT_FLOAT_EQ(audio.musicVolume(), 0.0f);
        // The request for 1.5 was stored as 1. That equals the default, so it is the music volume
        // of 0 above that shows values are really reloaded.
        EXPECT_FLOAT_EQ(audio.soundVolume(), 1.0f);
        audio.PlayRandomMusic();
        ASSERT_FALSE(audio.recent().empty());
        EXPECT_TRUE(audio.recent().back().music);
        EXPECT_FLOAT_EQ(audio.recent().back().volume, 0.0f);  // music off: silent, not skipped
    }
    fs::remove_all(dir);
}

TEST(Audio, RandomMusicFollowsTheSeed) {
    // Each call builds a fresh engine, so the seed is the only input that varies. The result holds
    // the last character of each of the 12 track names.
    auto pick = [](uint64_t seed) {
        eng::EngineOptions o = Headless();
        o.seed = seed;
        eng::Engine engine(o);
        auto& audio = engine.Get<eng::AudioController>();
        std::string tracks;
        for (int i = 0; i < 12; ++i) {
            audio.PlayRandomMusic();
            tracks += audio.currentMusic().back();
        }
        return tracks;
    };
    EXPECT_EQ(pick(7), pick(7));
    const std::string t = pick(7);
    // Searches for a character unlike the first; npos would mean that all 12 draws chose the same
    // track.
    EXPECT_NE(t.find_first_not_of(t[0]), std::string::npos);  // more than one track in 12 draws
}

// A windowed run on a machine without a sound card: the dummy driver opens, clips are
// synthesized and cached per pitch, and nothing fails.
TEST(Audio, WindowedRunOpensTheDummyDriver) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::EngineOptions o = Headless();
    o.headless = false;
    // The driver variable must already be set here, since SDL looks it up when audio is
    // initialised.
    eng::Engine engine(o);
    auto& audio = engine.Get<eng::AudioController>();
    ASSERT_TRUE(audio.deviceOpen());
    // The opening made the game's eleven clips at their own pitch beside the device.
    const size_t prepared = audio.cachedClipCount();
    EXPECT_EQ(prepared, 11u);
    audio.PlaySound("ring_break", 1.0f, 1.5f);
    audio.PlaySound("ring_break", 1.0f, 1.502f);  // the same 1/100 step
    audio.PlaySound("ring_break", 1.0f, 1.0f);    // made while opening
    // Three plays add one clip: 1.5 is new, 1.502 rounds to the same step, and 1.0 was already
    // cached.
    EXPECT_EQ(audio.cachedClipCount(), prepared + 1);
    eng::SoundHandle roll = audio.PlayRollingSound();
    EXPECT_TRUE(roll.IsPlaying());
    roll.Stop();
    EXPECT_FALSE(roll.IsPlaying());
    audio.SetMusicVolume(0.3f);
    audio.PlayRandomMusic();
    audio.StopMusic();
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST(ClipSynth, ClipsAreBoundedDeterministicAndResampled) {
    for (const char* name :
         {"button", "ring_break", "bounce", "hit", "game_over", "win", "roll", "roll_end", "music_1", "other"}) {
        const auto a = eng::audio::SynthesizeClip(name, 22050);
        // The length is seconds times sample rate with the fraction cut off, so a half-second clip
        // would have 11025 samples.
        EXPECT_EQ(a.size(), static_cast<size_t>(eng::audio::ClipSeconds(name) * 22050)) << name;
        float peak = 0.0f;
        for (float s : a) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << name;  // audible
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_EQ(a, eng::audio::SynthesizeClip(name, 22050)) << name;
    }
    const auto base = eng::audio::SynthesizeClip("ring_break", 22050);
    const auto up = eng::audio::Resample(base, 2.0f);
    EXPECT_EQ(up.size(), base.size() / 2);
    // At pitch 2 the read position moves two input samples per output sample, so output 10 falls
    // exactly on input 20.
    EXPECT_FLOAT_EQ(up[10], base[20]);
    EXPECT_EQ(eng::audio::Resample(base, -1.0f), base);
}

TEST(VibrationTest, ShakesForTheRequestedTimeAndLogsEveryRequest) {
    eng::Engine engine(Headless());
    auto& vib = engine.Get<eng::Vibration>();
    EXPECT_FALSE(vib.shaking());
    EXPECT_EQ(vib.ShakeOffset(), glm::vec3(0.0f));
    vib.Vibrate(100);
    EXPECT_TRUE(engine.log().Contains("Vibrate 100 ms"));
    engine.Frame(0.05f);
    EXPECT_TRUE(vib.shaking());
    EXPECT_GT(glm::length(vib.ShakeOffset()), 0.0f);
    // The bound fits a shake on two axes, each at most the amplitude a: sqrt(a² + a²) = a x
    // sqrt(2).
    EXPECT_LE(glm::length(vib.ShakeOffset()), vib.amplitude * std::sqrt(2.0f));
    // The frames add up to 0.05 + 0.06 = 0.11 s, just past the requested 100 ms.
    engine.Frame(0.06f);
    EXPECT_FALSE(vib.shaking());
    EXPECT_EQ(vib.ShakeOffset(), glm::vec3(0.0f));
    vib.Vibrate(0);  // a switched-off duration: logged, no shake
    EXPECT_TRUE(engine.log().Contains("Vibrate 0 ms"));
    EXPECT_FALSE(vib.shaking());
    // The zero request reached the log but changed neither the count nor the last duration.
    EXPECT_EQ(vib.count(), 1u);
    EXPECT_EQ(vib.lastDuration(), 100);
}

}  // namespace
