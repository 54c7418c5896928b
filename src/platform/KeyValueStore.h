#pragma once
// The key-value store every system persists into: int32 and string values by key, on
// SQLite. Every set is committed before it returns (a killed process loses nothing that
// was set); Flush makes it durable against power loss. A value of the wrong type reads
// as the default. Bound parameters only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class KeyValueStore {
public:
    using Value = std::variant<int32_t, std::string>;

    // Opens (creating if needed) the store file. On failure returns null and sets *error
    // to one clear sentence naming the file and the cause.
    static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file, std::string* error);
    static std::unique_ptr<KeyValueStore> OpenInMemory();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    void SetInt(std::string_view key, int32_t value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    void Flush();

    // Every entry, ordered by key (for `zindle prefs` and tests).
    std::vector<std::pair<std::string, Value>> All() const;
    const std::filesystem::path& path() const { return path_; }

private:
    KeyValueStore() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path path_;
};

}  // namespace eng
