#pragma once
// The one JSON reader of the program: assets, tables, settings, option files and the
// files of the data directory all come through here.
//
// A text is refused, with one sentence naming the source, the line and column and what
// was expected, when it is larger than the size limit, nests deeper than the depth
// limit or is not valid JSON. The limits are checked before anything is built, so no
// recursive operation (dump, get, copy, compare) ever sees an unbounded value. The
// sentence never quotes the text: a malformed settings file must not print its secrets.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

struct JsonLimits {
    size_t maxBytes = 8u << 20;  // the largest shipped file is about 120 kB
    int maxDepth = 64;           // objects and arrays, the root counting as one
};

class JsonFile {
public:
    // The text of a file, at most limits.maxBytes; nullopt with *error set otherwise.
    static std::optional<std::string> ReadText(const std::filesystem::path& file, std::string* error,
                                               const JsonLimits& limits = {});
    // A parsed document, or nullopt with *error set ("<source>: line L, column C: ...").
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string_view source, std::string* error,
                                               const JsonLimits& limits = {});
    static std::optional<nlohmann::json> Read(const std::filesystem::path& file, std::string* error,
                                              const JsonLimits& limits = {});

    // Event parsing (nlohmann's SAX interface) within the same limits. A fault the handler
    // reports by returning false keeps the handler's own message (`handlerFault`, if set);
    // a syntax fault becomes the positioned sentence. An empty `source` leaves out the
    // "<source>: " prefix, for callers that word the sentence themselves.
    template <class Handler>
    static bool Sax(std::string_view text, std::string_view source, Handler& handler, std::string* error,
                    const std::string* handlerFault = nullptr, const JsonLimits& limits = {});

    // The first place where `text` breaks a limit, as the sentence's tail; empty if none.
    // Scans bytes only (strings and escapes aware); never recursive.
    static std::string CheckLimits(std::string_view text, const JsonLimits& limits);
    // "line L, column C" of a byte offset (columns count bytes, from 1).
    static std::string Position(std::string_view text, size_t offset);
    // What a parser exception says was wrong, without the text it read.
    static std::string DescribeFault(const std::exception& e);
};

namespace detail {
// Forwards every event to a handler and keeps the first syntax fault for the caller.
template <class Inner>
class SaxFaultCatcher {
public:
    using json = nlohmann::json;
    explicit SaxFaultCatcher(Inner& inner) : inner_(inner) {}
    bool null() { return inner_.null(); }
    bool boolean(bool v) { return inner_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return inner_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return inner_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return inner_.number_float(v, s); }
    bool string(json::string_t& v) { return inner_.string(v); }
    bool binary(json::binary_t& v) { return inner_.binary(v); }
    bool start_object(std::size_t n) { return inner_.start_object(n); }
    bool key(json::string_t& k) { return inner_.key(k); }
    bool end_object() { return inner_.end_object(); }
    bool start_array(std::size_t n) { return inner_.start_array(n); }
    bool end_array() { return inner_.end_array(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        syntaxFault = true;
        offset = position;
        what = JsonFile::DescribeFault(e);
        return false;
    }
    bool syntaxFault = false;
    size_t offset = 0;
    std::string what;

private:
    Inner& inner_;
};
}  // namespace detail

template <class Handler>
bool JsonFile::Sax(std::string_view text, std::string_view source, Handler& handler, std::string* error,
                   const std::string* handlerFault, const JsonLimits& limits) {
    const auto fail = [&](const std::string& tail) {
        if (error) *error = source.empty() ? tail : std::string(source) + ": " + tail;
        return false;
    };
    if (std::string limit = CheckLimits(text, limits); !limit.empty()) return fail(limit);
    detail::SaxFaultCatcher<Handler> catcher(handler);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text, &catcher);
    } catch (const std::exception& e) {
        return fail(DescribeFault(e));
    }
    if (ok) return true;
    if (catcher.syntaxFault) {
        // The parser reports the byte after the fault; name the byte it stopped on.
        const size_t at = catcher.offset > 0 ? catcher.offset - 1 : 0;
        return fail(Position(text, at) + ": " + catcher.what);
    }
    return fail(handlerFault && !handlerFault->empty() ? *handlerFault : std::string("the content was refused"));
}

}  // namespace eng
