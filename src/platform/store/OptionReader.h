#pragma once
// Reads an option file (a JSON object of named fields, any subset) field by field, for
// every option file of the program (the stand-ins' javaside.json, the ad network's
// --ads). Each number is checked against its range, each file name against the rule of
// the data directory, and a field nobody asked for is an unknown field: all three are
// refused with the file and the field named. The first fault is kept; later reads of a
// failed reader do nothing.
//
//   eng::OptionReader r(json, "javaside.json");
//   r.Number("latency", 0, 60, c.latency);
//   if (auto cash = r.Object("cash")) { cash->Number(...); cash->Finish(); r.Adopt(*cash); }
//   if (!r.Finish()) error = r.error();
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

class OptionReader {
public:
    // The object of an option file; nullopt with *error set if unreadable, malformed (see
    // JsonFile) or not an object.
    static std::optional<nlohmann::json> ReadFile(const std::filesystem::path& file, std::string* error);
    static std::optional<nlohmann::json> ParseText(std::string_view text, std::string_view source, std::string* error);

    // `object` must outlive the reader. `prefix` names a nested object in messages ("cash.").
    OptionReader(const nlohmann::json& object, std::string source, std::string prefix = "");

    // A number within [min, max] (or (min, max] when `minExclusive`).
    void Number(const char* name, double min, double max, double& out, bool minExclusive = false);
    // A whole number (no fraction, no exponent overflow) within [min, max].
    void Integer(const char* name, int64_t min, int64_t max, int32_t& out);
    void Unsigned(const char* name, uint64_t& out);
    void Bool(const char* name, bool& out);
    void Text(const char* name, std::string& out);
    // The name of a file in the data directory (SafeFile::IsPlainName): no separators,
    // not "." or "..", so nothing is read or written outside the directory; never one of
    // the game's own files (SafeFile::IsGameFile).
    void FileName(const char* name, std::string& out);
    // Fails the option `name` (a dotted path below this reader) with `why`.
    void Refuse(const char* name, const std::string& why) { Fail(name, why); }
    // A nested object of options; nullopt when absent (or, with a fault, not an object).
    std::optional<OptionReader> Object(const char* name);
    // Any value, taken as it is (already within the reader's depth limit).
    const nlohmann::json* Raw(const char* name);
    // Takes a nested reader's fault, if any.
    void Adopt(const OptionReader& nested);

    // Refuses the first field that was never read. True when nothing went wrong.
    bool Finish();
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    const nlohmann::json* Find(const char* name);
    void Fail(const char* name, const std::string& what);

    const nlohmann::json& object_;
    std::string source_;
    std::string prefix_;
    std::set<std::string, std::less<>> read_;
    std::string error_;
};

}  // namespace eng
