/*
 * Stores switches as the integers 0 and 1 and volumes as text, under prefixed keys. The setters
 * drop the cached values whatever name is written, so the next cached read goes back to the store.
 */
#include "platform/store/GameSettingsStore.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/store/KeyValueStore.h"

namespace eng {

namespace {
std::string KeyOf(std::string_view name) { return "settings." + std::string(name); }
}  // namespace

bool GameSettingsStore::GetBool(std::string_view name, bool defaultValue) const {
    return store_->GetInt(KeyOf(name), defaultValue ? 1 : 0) != 0;
}

void GameSettingsStore::SetBool(std::string_view name, bool value) {
    store_->SetInt(KeyOf(name), value ? 1 : 0);
    vibration_.reset();
}

float GameSettingsStore::GetFloat(std::string_view name, float defaultValue) const {
    const std::string text = store_->GetString(KeyOf(name));
    // from_chars: the same text reads the same in every locale.
    float v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // The whole text has to be a finite number: "0.5" reads as 0.5, while "0.5x", empty text and
    // "inf", which from_chars accepts, give the default.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return defaultValue;
    return v;
}

void GameSettingsStore::SetFloat(std::string_view name, float value) {
    music_.reset();
    sound_.reset();
    // Shortest text that reads back as the same float (0.5 -> "0.5", 1 -> "1").
    char buf[32];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    store_->SetString(KeyOf(name), ec == std::errc() ? std::string_view(buf, static_cast<size_t>(ptr - buf)) : "0");
}

}  // namespace eng
