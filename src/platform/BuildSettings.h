#pragma once
// Build settings: SDK keys and secrets, ad unit ids, the app's ids in the maker's
// services, support and page addresses. Read from assets/settings.json (placeholder
// values), overridden by a --settings file, then by environment variables
// ZINDLE_SETTING_<NAME> (name upper-cased, '.' as '_'). Never literals in code.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace eng {

class BuildSettings {
public:
    // Loads a flat JSON object of strings (numbers and bools are kept as their text).
    // Returns false and sets *error on a malformed file; a missing override file is an error.
    bool LoadFile(const std::filesystem::path& file, std::string* error);
    void ApplyEnvironment();
    void Set(std::string_view name, std::string value) { values_[std::string(name)] = std::move(value); }
    std::string Get(std::string_view name, std::string_view defaultValue = "") const;
    bool Has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
    const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace eng
