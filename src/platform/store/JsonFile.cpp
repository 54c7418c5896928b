/*
 * Turns files and text into JSON values, or into one sentence saying why that failed. Read chains
 * ReadText, which loads a bounded regular file, to Parse, which hands the text to Sax with a DOM
 * builder as the handler. Sax runs CheckLimits before the parser sees a byte, then uses Position
 * and DescribeFault to word a syntax fault. The functions share no state; each failure travels as
 * an empty result plus the optional error string.
 */
#include "platform/store/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace eng {

namespace {

// The token names nlohmann's parser puts after "; expected " (its lexer's token_type_name).
constexpr std::array<std::string_view, 15> kTokenNames = {"true literal",
                                                          "false literal",
                                                          "null literal",
                                                          "string literal",
                                                          "number literal",
                                                          "'['",
                                                          "'{'",
                                                          "']'",
                                                          "'}'",
                                                          "':'",
                                                          "','",
                                                          "<parse error>",
                                                          "end of input",
                                                          "'[', '{', or a literal",
                                                          "unknown token"};

}  // namespace

std::string JsonFile::Position(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string JsonFile::CheckLimits(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes)
        return "the file is " + std::to_string(text.size()) + " bytes; files over " + std::to_string(limits.maxBytes) +
               " bytes are refused";
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Brackets inside a string are text, not nesting. In "a\"[" the backslash sets `escaped`,
        // so the quote after it doesn't close the string and the '[' isn't counted.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Counted before the comparison, so maxDepth itself is still allowed: with a limit of
            // 2, "[[[" is refused at its third bracket, column 3.
            if (++depth > limits.maxDepth)
                return Position(text, i) + ": values nest deeper than " + std::to_string(limits.maxDepth) +
                       " levels; expected a flatter document";
        } else if (c == ']' || c == '}') {
            // Stray closers must not push the depth below zero, or later openers would gain extra
            // levels. Whether brackets match in kind is left to the parser.
            if (depth > 0) --depth;
        }
    }
    return {};
}

std::string JsonFile::DescribeFault(const std::exception& e) {
    const auto* je = dynamic_cast<const nlohmann::json::exception*>(&e);
    if (!je) return "it could not be read";
    // The parser reports an overflowing number as out_of_range, not parse_error, so this test has
    // to come before the next one.
    if (dynamic_cast<const nlohmann::json::out_of_range*>(&e) && je->id == 406) return "a number is too large";
    if (!dynamic_cast<const nlohmann::json::parse_error*>(&e)) return "it is not valid JSON";
    const std::string_view what = e.what();
    const size_t start = what.find("syntax error");
    if (start == std::string_view::npos) return "it is not valid JSON";
    std::string_view body = what.substr(start);
    // The expected token follows the quoted text in the message, so it is saved before the cut
    // below. "syntax error - invalid literal; last read: 'abc'; expected ']'" keeps everything but
    // the "last read" part.
    std::string expected;
    for (const auto name : kTokenNames) {
        const std::string tail = "; expected " + std::string(name);
        if (body.size() > tail.size() && body.substr(body.size() - tail.size()) == tail) {
            expected = tail;
            break;
        }
    }
    // "last read: '...'" quotes the text the lexer stopped in: never repeated.
    if (const size_t quote = body.find("; last read: "); quote != std::string_view::npos)
        body = body.substr(0, quote);
    else if (!expected.empty())
        body = body.substr(0, body.size() - expected.size());
    return "not valid JSON (" + std::string(body) + expected + ")";
}

std::optional<std::string> JsonFile::ReadText(const std::filesystem::path& file, std::string* error,
                                              const JsonLimits& limits) {
    const auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = file.string() + " " + why;
        return std::nullopt;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    struct stat st {};
    // Checked on the open descriptor, so the answer concerns the very file being read. A folder
    // can be opened read-only and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("is not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > limits.maxBytes) {
        ::close(fd);
        return fail("is " + std::to_string(st.st_size) + " bytes; files over " + std::to_string(limits.maxBytes) +
                    " bytes are refused");
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may overwrite errno, so the read's code is saved first.
            const int err = errno;
            ::close(fd);
            return fail(std::string("cannot be read (") + std::strerror(err) + ")");
        }
        // An empty file gives an empty string, not nullopt; Parse is what then refuses it.
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > limits.maxBytes) {  // grew while read
            ::close(fd);
            return fail("is over " + std::to_string(limits.maxBytes) + " bytes; it is refused");
        }
    }
    ::close(fd);
    return text;
}

std::optional<nlohmann::json> JsonFile::Parse(std::string_view text, std::string_view source, std::string* error,
                                              const JsonLimits& limits) {
    nlohmann::json root;
    // The builder writes into `root` by reference as events arrive, so after a failure `root` may
    // hold half a document and is dropped.
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> builder(root, false);
    if (!Sax(text, source, builder, error, nullptr, limits)) return std::nullopt;
    return root;
}

std::optional<nlohmann::json> JsonFile::Read(const std::filesystem::path& file, std::string* error,
                                             const JsonLimits& limits) {
    const auto text = ReadText(file, error, limits);
    if (!text) return std::nullopt;
    return Parse(*text, file.string(), error, limits);
}

}  // namespace eng
