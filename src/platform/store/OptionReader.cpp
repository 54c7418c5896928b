/*
 * Turns option text into a JSON object and copies its fields, once checked, into the caller's
 * variables. The typed readers go through Find, which notes the name as asked for and gives null
 * for an absent field, so the caller's default stays in place. Faults go through Fail into error_,
 * which doubles as the reader's state: once it is set, Find gives null and later reads change
 * nothing. Finish compares the noted names with the object's own, so it must come after the last
 * read.
 */
#include "platform/store/OptionReader.h"

#include <charconv>
#include <cmath>

#include "platform/store/JsonFile.h"
#include "platform/store/SafeFile.h"

namespace eng {

namespace {

// to_chars writes the shortest text that reads back as the same double, so a limit of 60 shows as
// "60" and 0.5 as "0.5". That text is at most 24 characters long, so the buffer cannot run out.
std::string NumberText(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

std::optional<nlohmann::json> OptionReader::ParseText(std::string_view text, std::string_view source,
                                                      std::string* error) {
    auto j = JsonFile::Parse(text, source, error);
    if (!j) return std::nullopt;
    if (!j->is_object()) {
        if (error) *error = std::string(source) + ": the options must be one JSON object of named fields";
        return std::nullopt;
    }
    return j;
}

std::optional<nlohmann::json> OptionReader::ReadFile(const std::filesystem::path& file, std::string* error) {
    const auto text = JsonFile::ReadText(file, error);
    if (!text) return std::nullopt;
    return ParseText(*text, file.string(), error);
}

OptionReader::OptionReader(const nlohmann::json& object, std::string source, std::string prefix)
    : object_(object), source_(std::move(source)), prefix_(std::move(prefix)) {}

const nlohmann::json* OptionReader::Find(const char* name) {
    if (!ok() || !object_.is_object()) return nullptr;
    read_.insert(name);
    const auto it = object_.find(name);
    return it == object_.end() ? nullptr : &*it;
}

void OptionReader::Fail(const char* name, const std::string& what) {
    if (ok()) error_ = source_ + ": \"" + prefix_ + name + "\" " + what;
}

void OptionReader::Number(const char* name, double min, double max, double& out, bool minExclusive) {
    const auto* v = Find(name);
    if (!v) return;
    const std::string range =
        (minExclusive ? "above " : "from ") + NumberText(min) + (minExclusive ? " up to " : " to ") + NumberText(max);
    if (!v->is_number()) return Fail(name, "must be a number " + range);
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < min || d > max || (minExclusive && d == min))
        return Fail(name, "is out of range; it must be a number " + range);
    out = d;
}

void OptionReader::Integer(const char* name, int64_t min, int64_t max, int32_t& out) {
    const auto* v = Find(name);
    if (!v) return;
    const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
    // A literal such as 5.0 or 1e3 is held as floating point, so it is refused here although its
    // value is whole.
    if (!v->is_number_integer()) return Fail(name, "must be a whole number " + range);
    // An unsigned value above INT64_MAX is above any range given here.
    const bool above = v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX);
    // Read as int64_t, 18446744073709551615 would wrap to -1 and could land inside the range.
    // INT64_MAX in its place fails the 32-bit test below, whatever `max` is.
    const int64_t i = above ? INT64_MAX : v->get<int64_t>();
    if (i < min || i > max || i < INT32_MIN || i > INT32_MAX)
        return Fail(name, "is out of range; it must be a whole number " + range);
    out = static_cast<int32_t>(i);
}

void OptionReader::Unsigned(const char* name, uint64_t& out) {
    const auto* v = Find(name);
    if (!v) return;
    // The parser holds a non-negative literal as unsigned and a negative one as signed, so -1 is
    // refused instead of wrapping to a huge value.
    if (!v->is_number_unsigned()) return Fail(name, "must be a whole number from 0 to 18446744073709551615");
    out = v->get<uint64_t>();
}

void OptionReader::Bool(const char* name, bool& out) {
    const auto* v = Find(name);
    if (!v) return;
    if (!v->is_boolean()) return Fail(name, "must be true or false");
    out = v->get<bool>();
}

void OptionReader::Text(const char* name, std::string& out) {
    const auto* v = Find(name);
    if (!v) return;
    if (!v->is_string()) return Fail(name, "must be a text");
    out = v->get<std::string>();
}

void OptionReader::FileName(const char* name, std::string& out) {
    const auto* v = Find(name);
    if (!v) return;
    // The type test has to come first, because get_ref throws on a value that is not a string.
    if (!v->is_string() || !SafeFile::IsPlainName(v->get_ref<const std::string&>()))
        return Fail(name, "must be the name of a file in the data directory (no '/', no '..', not absolute)");
    if (SafeFile::IsGameFile(v->get_ref<const std::string&>()))
        return Fail(name, "must not name one of the game's own files (" + v->get<std::string>() + ")");
    out = v->get<std::string>();
}

std::optional<OptionReader> OptionReader::Object(const char* name) {
    const auto* v = Find(name);
    if (!v) return std::nullopt;
    if (!v->is_object()) {
        Fail(name, "must be an object of named fields");
        return std::nullopt;
    }
    // The nested reader starts with its own empty read_ and error_. This reader only knows that
    // `name` was asked for, so unknown fields inside are found by the nested Finish alone, and a
    // fault gets back here only through Adopt. Prefixes add up: "a." and then "b" give "a.b.".
    return OptionReader(*v, source_, prefix_ + name + ".");
}

const nlohmann::json* OptionReader::Raw(const char* name) { return Find(name); }

void OptionReader::Adopt(const OptionReader& nested) {
    // The nested message already carries the source and the full dotted path, so it is copied
    // unchanged.
    if (ok() && !nested.ok()) error_ = nested.error_;
}

bool OptionReader::Finish() {
    if (!ok() || !object_.is_object()) return ok();
    // nlohmann::json keeps its keys sorted, so of several unknown fields the first in key order is
    // named, not the first in the file.
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        if (!read_.count(it.key())) {
            error_ = source_ + ": unknown field \"" + prefix_ + it.key() + "\"";
            break;
        }
    }
    return ok();
}

}  // namespace eng
