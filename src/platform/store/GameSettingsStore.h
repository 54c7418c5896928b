#pragma once
// The game settings store of the game template: boolean "vibration" (on by default) and
// the audio controller's music and sound volumes (1 by default). Kept in the key-value
// store under keys of its own ("settings.vibration", "settings.music_volume",
// "settings.sound_volume"), volumes as decimal text.
//
// Every setting is read on every sound and vibration, so each name's stored value is
// cached after its first read and written through by its setter, and each accessor keeps
// a pointer to its cached entry (a map node, stable until Rebind): a new setting is one
// accessor pair and its Slot below, with nothing else to keep in step.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class KeyValueStore;

class GameSettingsStore {
public:
    explicit GameSettingsStore(KeyValueStore& store) : store_(&store) {}
    // The slots point into this object's own caches.
    GameSettingsStore(const GameSettingsStore&) = delete;
    GameSettingsStore& operator=(const GameSettingsStore&) = delete;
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
    // One accessor's cached entry, good while `bound` matches the store's binding.
    template <class T>
    struct Slot {
        const std::optional<T>* entry = nullptr;
        uint32_t bound = 0;
    };

    const std::optional<bool>& BoolEntry(std::string_view name) const;
    const std::optional<float>& FloatEntry(std::string_view name) const;
    const std::optional<bool>& Cached(Slot<bool>& slot, std::string_view name) const {
        if (slot.bound != binding_) slot = {&BoolEntry(name), binding_};
        return *slot.entry;
    }
    const std::optional<float>& Cached(Slot<float>& slot, std::string_view name) const {
        if (slot.bound != binding_) slot = {&FloatEntry(name), binding_};
        return *slot.entry;
    }

    KeyValueStore* store_;
    // Bumped by Rebind, which empties the caches; never 0, so a new Slot is stale.
    uint32_t binding_ = 1;
    mutable Slot<bool> vibration_;
    mutable Slot<float> musicVolume_;
    mutable Slot<float> soundVolume_;
    // Per name, the value as stored; empty when nothing usable is stored (the caller's
    // default then applies).
    mutable std::map<std::string, std::optional<bool>, std::less<>> bools_;
    mutable std::map<std::string, std::optional<float>, std::less<>> floats_;
};

}  // namespace eng
