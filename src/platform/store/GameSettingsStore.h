#pragma once
// The game settings store of the game template: boolean "vibration" (on by default) and
// the audio controller's music and sound volumes (1 by default). Kept in the key-value
// store under keys of its own ("settings.vibration", "settings.music_volume",
// "settings.sound_volume"), volumes as decimal text.
#include <optional>
#include <string_view>

namespace eng {

class KeyValueStore;

class GameSettingsStore {
public:
    explicit GameSettingsStore(KeyValueStore& store) : store_(&store) {}
    void Rebind(KeyValueStore& store) {
        store_ = &store;
        music_.reset();
        sound_.reset();
        vibration_.reset();
    }
    bool GetBool(std::string_view name, bool defaultValue) const;
    void SetBool(std::string_view name, bool value);
    float GetFloat(std::string_view name, float defaultValue) const;
    void SetFloat(std::string_view name, float value);

    // Read on every sound and vibration: cached after the first read, written through.
    bool vibration() const {
        if (!vibration_) vibration_ = GetBool("vibration", true);
        return *vibration_;
    }
    void SetVibration(bool on) { SetBool("vibration", on); }
    float musicVolume() const {
        if (!music_) music_ = GetFloat("music_volume", 1.0f);
        return *music_;
    }
    void SetMusicVolume(float v) { SetFloat("music_volume", v); }
    float soundVolume() const {
        if (!sound_) sound_ = GetFloat("sound_volume", 1.0f);
        return *sound_;
    }
    void SetSoundVolume(float v) { SetFloat("sound_volume", v); }

private:
    KeyValueStore* store_;
    mutable std::optional<float> music_, sound_;
    mutable std::optional<bool> vibration_;
};

}  // namespace eng
