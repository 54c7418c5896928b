#pragma once
// The game settings store of the game template: boolean "vibration" (on by default) and
// the audio controller's music and sound volumes (1 by default). Kept in the key-value
// store under keys of its own ("settings.vibration", "settings.music_volume",
// "settings.sound_volume"), volumes as decimal text.
//
// Every setting is read on every sound and vibration, so each name's stored value is
// cached after its first read and written through by its setter: a new setting is one
// accessor pair below, with nothing else to keep in step.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class KeyValueStore;

class GameSettingsStore {
public:
    explicit GameSettingsStore(KeyValueStore& store) : store_(&store) {}
    // Another store (a new launch's): every cached value is read afresh.
    void Rebind(KeyValueStore& store);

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
    // Per name, the value as stored; empty when nothing usable is stored (the caller's
    // default then applies).
    mutable std::map<std::string, std::optional<bool>, std::less<>> bools_;
    mutable std::map<std::string, std::optional<float>, std::less<>> floats_;
};

}  // namespace eng
