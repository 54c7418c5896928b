#pragma once
// The game template's audio controller (engine.Get<eng::AudioController>()): sounds at a
// volume and pitch, the button sound, random music, the rolling sound with a stoppable
// handle, and the music and sound volumes, kept in the game settings store.
//
// Clips are synthesized at first use from their names: "button", "ring_break", "bounce",
// "hit", "game_over", "win", "roll" (loops), "roll_end", "music_0", "music_1", "music_2"
// (loops); any other name gives a short tone of its own. A pitch other than 1 plays a
// resampled copy (pitch 2: an octave up and half as long), cached per pitch.
//
// Headless runs never open an audio device and play nothing; in a window the controller
// opens SDL2_mixer, falls back to SDL's dummy driver when no device opens, and when even
// that fails it plays nothing. In every case the calls succeed and are recorded in
// recent() (effective volumes), which is what tests read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/RecentRing.h"

namespace eng {

class Engine;
class AudioBackend;

struct SoundRecord {
    std::string clip;
    float volume = 1.0f;  // as played: requested volume x the sound (or music) volume
    float pitch = 1.0f;
    bool loop = false;
    bool music = false;
    double time = 0.0;  // realtimeSinceStartup when it started
};

// A stoppable handle to a playing (usually looping) sound. Safe to keep after the
// controller is gone: it then does nothing.
class SoundHandle {
public:
    SoundHandle() = default;
    void Stop();
    bool IsPlaying() const;
    bool valid() const { return id_ != 0; }

private:
    friend class AudioController;
    struct Shared;
    SoundHandle(std::weak_ptr<Shared> owner, uint64_t id) : owner_(std::move(owner)), id_(id) {}
    std::weak_ptr<Shared> owner_;
    uint64_t id_ = 0;
};

class AudioController {
public:
    explicit AudioController(Engine& engine);
    ~AudioController();
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

    std::string buttonClip = "button";
    std::string rollClip = "roll";
    std::string rollEndClip = "roll_end";
    std::vector<std::string> musicClips{"music_0", "music_1", "music_2"};

    // Plays a clip once at volume x the sound volume. A volume of 0 (or a sound volume
    // of 0) plays nothing but is still recorded.
    SoundHandle PlaySound(std::string_view clip, float volume = 1.0f, float pitch = 1.0f);
    SoundHandle PlayLoop(std::string_view clip, float volume = 1.0f, float pitch = 1.0f);
    void PlayButtonSound() { PlaySound(buttonClip); }
    // Starts the rolling sound (looping) and returns its handle; the caller stops it.
    SoundHandle PlayRollingSound() { return PlayLoop(rollClip); }
    void PlayRollEndSound() { PlaySound(rollEndClip); }
    // Starts a music track drawn with the engine's random source, looping, at the music
    // volume; replaces the music playing.
    void PlayRandomMusic();
    void StopMusic();
    const std::string& currentMusic() const { return currentMusic_; }

    float musicVolume() const;
    void SetMusicVolume(float v);  // clamped to 0..1; applies to the music playing
    float soundVolume() const;
    void SetSoundVolume(float v);  // clamped to 0..1; applies to the loops playing

    // What was asked to play, newest last (up to 256 entries), and the count ever.
    using RecentSounds = RecentRing<SoundRecord, 256>;
    const RecentSounds& recent() const { return recent_; }
    uint64_t playCount() const { return playCount_; }
    size_t CountPlayed(std::string_view clip) const;  // among recent()

    // A window opens the device in the background; these wait for it to be done.
    bool deviceOpen() const;  // a real (or dummy-driver) mixer device is open
    void WaitUntilOpen();
    size_t cachedClipCount() const;

private:
    SoundHandle Start(std::string_view clip, float volume, float pitch, bool loop, bool music);
    void Record(std::string_view clip, float volume, float pitch, bool loop, bool music);

    Engine& engine_;
    std::shared_ptr<SoundHandle::Shared> shared_;
    RecentSounds recent_;  // a record reuses the storage of the one it replaces
    uint64_t playCount_ = 0;
    std::string currentMusic_;
    SoundHandle music_;
};

}  // namespace eng
