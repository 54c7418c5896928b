#pragma once
// Build settings: SDK keys and secrets, ad unit ids, the app's ids in the maker's
// services, support and page addresses. Read from assets/settings.json (placeholder
// values), overridden by a --settings file, then by environment variables
// ZINDLE_SETTING_<NAME> (name upper-cased, '.' as '_'). Never literals in code.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class BuildSettings {
public:
    // Loads a flat JSON object of strings (numbers and bools are kept as their source
    // text, null as ""), over the values already loaded. Returns false and sets *error on
    // a missing or malformed file (nested objects or arrays included); then nothing of
    // the file is taken.
    bool LoadFile(const std::filesystem::path& file, std::string* error);
    // The same from a text; `source` names it in the message.
    bool LoadText(std::string_view text, std::string_view source, std::string* error);
    // Overrides every loaded setting whose variable ZINDLE_SETTING_<NAME> is set. Returns
    // the ZINDLE_SETTING_ variables that match no loaded setting (likely typos) so the
    // caller can warn; they are not added, as a name cannot be recovered from them.
    std::vector<std::string> ApplyEnvironment();
    // The variable name that overrides setting `name`.
    static std::string EnvironmentName(std::string_view name);
    // Whether a setting (or its ZINDLE_SETTING_ variable) holds a secret: a key, a secret
    // or a token by its name. Secrets never leave the machine in clear (logs, recordings).
    static bool IsSecret(std::string_view name);
    void Set(std::string_view name, std::string value) { values_[std::string(name)] = std::move(value); }
    std::string Get(std::string_view name, std::string_view defaultValue = "") const;
    bool Has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
    const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace eng
