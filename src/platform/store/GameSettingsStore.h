#pragma once
// The game settings store of the game template: boolean "vibration" (on by default) and
// the audio controller's music and sound volumes (1 by default). Kept in the key-value
// store under keys of its own ("settings.vibration", "settings.music_volume",
// "settings.sound_volume"), volumes as decimal text.
//
// Every setting is read on every sound and vibration, so each name's stored value is
// cached after its first read and written through by its setter: a new setting is one
// accessor pair below, with nothing else to keep in step. The named accessors also keep
// where their cached value lives, so a sound reads its volume without a lookup by name.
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

    bool vibration() const { return Cached(vibration_, "vibration").value_or(true); }
    void SetVibration(bool on) { SetBool("vibration", on); }
    float musicVolume() const { return Cached(musicVolume_, "music_volume").value_or(1.0f); }
    void SetMusicVolume(float v) { SetFloat("music_volume", v); }
    float soundVolume() const { return Cached(soundVolume_, "sound_volume").value_or(1.0f); }
    void SetSoundVolume(float v) { SetFloat("sound_volume", v); }

private:
    const std::optional<bool>& BoolEntry(std::string_view name) const;
    const std::optional<float>& FloatEntry(std::string_view name) const;
    // A map's entries stay where they are while it holds them (a setter assigns in place),
    // so a pointer to one is good till Rebind empties the maps and forgets the pointers.
    const std::optional<bool>& Cached(const std::optional<bool>*& slot, std::string_view name) const {
        if (!slot) slot = &BoolEntry(name);
        return *slot;
    }
    const std::optional<float>& Cached(const std::optional<float>*& slot, std::string_view name) const {
        if (!slot) slot = &FloatEntry(name);
        return *slot;
    }

    KeyValueStore* store_;
    // Per name, the value as stored; empty when nothing usable is stored (the caller's
    // default then applies).
    mutable std::map<std::string, std::optional<bool>, std::less<>> bools_;
    mutable std::map<std::string, std::optional<float>, std::less<>> floats_;
    mutable const std::optional<bool>* vibration_ = nullptr;
    mutable const std::optional<float>* musicVolume_ = nullptr;
    mutable const std::optional<float>* soundVolume_ = nullptr;
};

}  // namespace eng
