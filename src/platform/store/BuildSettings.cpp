/*
 * Gathers named text settings from JSON and lets environment variables override them. A load
 * parses into a temporary reader and merges after success, so later loads win name by name.
 * ApplyEnvironment looks just at names already present, so it belongs after the loads; a load or
 * Set after it replaces the overridden value again.
 */
#include "platform/store/BuildSettings.h"

#include <cctype>
#include <cstdlib>
#include <set>

#include <unistd.h>  // environ

#include <nlohmann/json.hpp>

#include "platform/store/JsonFile.h"

namespace eng {

namespace {

constexpr std::string_view kEnvPrefix = "ZINDLE_SETTING_";

// Collects the members of one flat object with their source text (dump() would turn
// 0.10 into 0.1), and refuses anything nested.
class FlatReader : public nlohmann::json_sax<nlohmann::json> {
public:
    std::map<std::string, std::string, std::less<>> values;
    std::string problem;

    bool null() override { return Scalar(""); }
    bool boolean(bool v) override { return Scalar(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return Scalar(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(std::to_string(v)); }
    bool number_float(number_float_t, const string_t& text) override { return Scalar(text); }
    bool string(string_t& v) override { return Scalar(v); }
    bool binary(binary_t&) override { return Fail("binary values are not settings"); }
    bool start_object(std::size_t) override {
        // The outermost object is let in at depth 0; a second one arrives at depth 1 and is
        // refused. Returning false from a handler stops the parser.
        if (depth_++ == 0) return true;
        return Fail("the value of \"" + key_ + "\" is an object; settings are flat");
    }
    bool key(string_t& k) override {
        key_ = k;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0) return Fail("the top level is an array, not an object");
        return Fail("the value of \"" + key_ + "\" is an array; settings are flat");
    }
    // start_array refuses every array, so this is here because the interface demands it.
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Scalar(std::string v) {
        if (depth_ == 0) return Fail("the top level is not an object");
        // A name repeated within one text keeps its last value.
        values[key_] = std::move(v);
        return true;
    }
    bool Fail(std::string why) {
        // Keeps the first reason. The messages may name the key but leave out its value.
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    int depth_ = 0;
    std::string key_;
};

}  // namespace

bool BuildSettings::LoadFile(const std::filesystem::path& file, std::string* error) {
    std::string local;
    std::string& err = error ? *error : local;
    std::string why;
    const auto text = JsonFile::ReadText(file, &why);
    if (!text) {
        err = "The settings file " + why + ".";
        return false;
    }
    return LoadText(*text, file.string(), error);
}

bool BuildSettings::LoadText(std::string_view text, std::string_view source, std::string* error) {
    std::string local;
    std::string& err = error ? *error : local;
    // The sentence names the place and the fault, never the text: the file holds secrets.
    FlatReader reader;
    std::string why;
    if (!JsonFile::Sax(text, "", reader, &why, &reader.problem)) {
        err = "The settings file \"" + std::string(source) + "\" is malformed: " + why + ".";
        return false;
    }
    // Reached after the whole text has parsed, so a fault near its end leaves the settings
    // untouched. With a = 1 and b = 2 loaded, a text holding b = 3 leaves a = 1 and b = 3.
    for (auto& [k, v] : reader.values) values_[k] = std::move(v);
    err.clear();
    return true;
}

std::string BuildSettings::EnvironmentName(std::string_view name) {
    std::string out(kEnvPrefix);
    // "ads.unitId" gives ZINDLE_SETTING_ADS_UNITID. Names differing just in case, or in '.'
    // against '_', share one variable. The cast is needed because toupper is undefined for
    // negative char values.
    for (const char c : name) out += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool BuildSettings::IsSecret(std::string_view name) {
    std::string lower;
    // Judges the part after the last dot, or the whole name when it has none, as with a variable
    // name. "sdk.apiKey" counts as secret by its ending, while "ui.keyboard" does not.
    for (const char c : name.substr(name.rfind('.') == std::string_view::npos ? 0 : name.rfind('.') + 1))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto ends = [&](std::string_view s) {
        return lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
    };
    return lower.find("secret") != std::string::npos || lower.find("token") != std::string::npos ||
           lower.find("password") != std::string::npos || ends("key");
}

std::vector<std::string> BuildSettings::ApplyEnvironment() {
    std::set<std::string> used;
    for (auto& [name, value] : values_) {
        const std::string var = EnvironmentName(name);
        // A variable set to an empty string still counts and blanks the setting; getenv gives null
        // just for an unset one.
        if (const char* v = std::getenv(var.c_str())) {
            value = v;
            used.insert(var);
        }
    }
    std::vector<std::string> unmatched;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        if (entry.substr(0, kEnvPrefix.size()) != kEnvPrefix) continue;
        // Cuts off the value, so the returned list carries names alone and a warning made from it
        // shows no setting's content.
        const std::string var(entry.substr(0, entry.find('=')));
        if (!used.count(var)) unmatched.push_back(var);
    }
    return unmatched;
}

std::string BuildSettings::Get(std::string_view name, std::string_view defaultValue) const {
    // The default stands in for an absent name only: a setting loaded as null or "" comes back
    // empty.
    const auto it = values_.find(name);
    return it != values_.end() ? it->second : std::string(defaultValue);
}

}  // namespace eng
