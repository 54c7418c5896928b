#include "platform/store/GameSettingsStore.h"

#include <charconv>
#include <cmath>

#include "platform/store/KeyValueStore.h"

namespace eng {

namespace {

std::string KeyOf(std::string_view name) { return "settings." + std::string(name); }

// A stored volume: finite decimal text and nothing else. from_chars: the same text reads
// the same in every locale.
std::optional<float> ParseFloat(const std::string& text) {
    float v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

void GameSettingsStore::Rebind(KeyValueStore& store) {
    store_ = &store;
    if (++binding_ == 0) binding_ = 1;
    bools_.clear();
    floats_.clear();
}

bool GameSettingsStore::GetBool(std::string_view name, bool defaultValue) const {
    return BoolEntry(name).value_or(defaultValue);
}

const std::optional<bool>& GameSettingsStore::BoolEntry(std::string_view name) const {
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        // Absent, or a value of another type, reads as each default in turn.
        const std::string key = KeyOf(name);
        const int32_t v = store_->GetInt(key, 0);
        std::optional<bool> stored;
        if (v == store_->GetInt(key, 1)) stored = v != 0;
        it = bools_.emplace(std::string(name), stored).first;
    }
    return it->second;
}

void GameSettingsStore::SetBool(std::string_view name, bool value) {
    store_->SetInt(KeyOf(name), value ? 1 : 0);
    bools_.insert_or_assign(std::string(name), value);
}

float GameSettingsStore::GetFloat(std::string_view name, float defaultValue) const {
    return FloatEntry(name).value_or(defaultValue);
}

const std::optional<float>& GameSettingsStore::FloatEntry(std::string_view name) const {
    auto it = floats_.find(name);
    if (it == floats_.end()) it = floats_.emplace(std::string(name), ParseFloat(store_->GetString(KeyOf(name)))).first;
    return it->second;
}

void GameSettingsStore::SetFloat(std::string_view name, float value) {
    // Shortest text that reads back as the same float (0.5 -> "0.5", 1 -> "1").
    char buf[32];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    const std::string text = ec == std::errc() ? std::string(buf, static_cast<size_t>(ptr - buf)) : "0";
    store_->SetString(KeyOf(name), text);
    // What a later launch would read back (a non-finite value reads as the default).
    floats_.insert_or_assign(std::string(name), ParseFloat(text));
}

}  // namespace eng
