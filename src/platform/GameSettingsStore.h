#pragma once
// The game settings store of the game template: boolean "vibration" (on by default) and
// the audio controller's music and sound volumes (1 by default). Kept in the key-value
// store under keys of its own ("settings.vibration", "settings.music_volume",
// "settings.sound_volume"), volumes as decimal text.
#include <string_view>

namespace eng {

class KeyValueStore;

class GameSettingsStore {
public:
    explicit GameSettingsStore(KeyValueStore& store) : store_(&store) {}
    void Rebind(KeyValueStore& store) { store_ = &store; }
    bool GetBool(std::string_view name, bool defaultValue) const;
    void SetBool(std::string_view name, bool value);
    float GetFloat(std::string_view name, float defaultValue) const;
    void SetFloat(std::string_view name, float value);

    bool vibration() const { return GetBool("vibration", true); }
    void SetVibration(bool on) { SetBool("vibration", on); }
    float musicVolume() const { return GetFloat("music_volume", 1.0f); }
    void SetMusicVolume(float v) { SetFloat("music_volume", v); }
    float soundVolume() const { return GetFloat("sound_volume", 1.0f); }
    void SetSoundVolume(float v) { SetFloat("sound_volume", v); }

private:
    KeyValueStore* store_;
};

}  // namespace eng
