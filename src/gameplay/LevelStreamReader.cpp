#include "gameplay/LevelStreamReader.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/store/JsonFile.h"

namespace {

class Cursor {
public:
    explicit Cursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // JSON's four whitespace bytes.
    void Skip() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool Take(char c) {
        Skip();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool Peek(char c) {
        Skip();
        return p_ < end_ && *p_ == c;
    }
    bool AtEnd() {
        Skip();
        return p_ == end_;
    }
    // A string of printable ASCII without escapes (the bytes between the quotes).
    bool String(std::string_view& out) {
        if (!Take('"')) return false;
        const char* start = p_;
        while (p_ < end_ && *p_ != '"') {
            const auto b = static_cast<unsigned char>(*p_);
            if (b < 0x20 || b >= 0x80 || b == '\\') return false;
            ++p_;
        }
        if (p_ == end_) return false;
        out = std::string_view(start, static_cast<size_t>(p_ - start));
        ++p_;
        return true;
    }
    // The bytes up to the next quote, not checked here (a row checks its digits as it
    // reads them: a byte that is no digit, an escape among them, fails the row either way).
    bool Quoted(std::string_view& out) {
        if (!Take('"')) return false;
        const void* q = std::memchr(p_, '"', static_cast<size_t>(end_ - p_));
        if (!q) return false;
        const char* close = static_cast<const char*>(q);
        out = std::string_view(p_, static_cast<size_t>(close - p_));
        p_ = close + 1;
        return true;
    }
    // A whole number as JSON writes one (no fraction, no exponent, no leading zero) that
    // fits an int32.
    bool Int(int32_t& out) {
        Skip();
        const bool negative = p_ < end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
        if (*p_ == '0' && p_ + 1 < end_ && p_[1] >= '0' && p_[1] <= '9') return false;
        int64_t v = 0;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
            v = v * 10 + (*p_ - '0');
            if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
            ++p_;
        }
        if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
        v = negative ? -v : v;
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(v);
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

// A row of digits, one byte per segment.
bool Row(Cursor& c, std::vector<LevelBytes>& rows) {
    std::string_view s;
    if (!c.Quoted(s)) return false;
    std::vector<uint8_t> bytes(s.size());
    for (size_t k = 0; k < s.size(); ++k) {
        const auto digit = static_cast<uint8_t>(static_cast<unsigned char>(s[k]) - '0');
        if (digit > 9) return false;
        bytes[k] = digit;
    }
    rows.emplace_back(std::move(bytes));
    return true;
}

bool LevelObject(Cursor& c, Level& level) {
    if (!c.Take('{')) return false;
    bool name = false, type = false, rows = false;
    if (!c.Take('}')) {
        do {
            std::string_view key;
            if (!c.String(key) || !c.Take(':')) return false;
            if (key == "levelName" && !name) {
                std::string_view v;
                if (!c.String(v)) return false;
                level.levelName.assign(v);
                name = true;
            } else if (key == "levelPlatformTypeID" && !type) {
                if (!c.Int(level.levelPlatformTypeID)) return false;
                type = true;
            } else if (key == "levelPlatformsData" && !rows) {
                if (!c.Take('[')) return false;
                if (!c.Take(']')) {
                    do {
                        if (!Row(c, level.levelPlatformsData)) return false;
                    } while (c.Take(','));
                    if (!c.Take(']')) return false;
                }
                rows = true;
            } else {
                return false;  // another key, or a key twice: the tree parse decides
            }
        } while (c.Take(','));
        if (!c.Take('}')) return false;
    }
    return type && rows;  // a missing required field is the tree parse's to name
}

// The value of a root key other than the list: a string or a whole number.
bool OtherValue(Cursor& c) {
    std::string_view s;
    int32_t n = 0;
    return c.Peek('"') ? c.String(s) : c.Int(n);
}

}  // namespace

bool LevelStreamReader::Read(std::string_view text, std::vector<Level>& out) {
    if (text.size() > eng::JsonLimits{}.maxBytes) return false;
    Cursor c(text);
    std::vector<Level> levels;
    bool list = false;
    if (!c.Take('{') || c.Take('}')) return false;
    std::vector<std::string_view> seen;
    do {
        std::string_view key;
        if (!c.String(key) || !c.Take(':')) return false;
        for (std::string_view k : seen)
            if (k == key) return false;
        seen.push_back(key);
        if (key == "levels") {
            if (!c.Take('[')) return false;
            if (!c.Take(']')) {
                do {
                    Level level;
                    if (!LevelObject(c, level)) return false;
                    levels.push_back(std::move(level));
                } while (c.Take(','));
                if (!c.Take(']')) return false;
            }
            list = true;
        } else if (!OtherValue(c)) {
            return false;
        }
    } while (c.Take(','));
    if (!c.Take('}') || !c.AtEnd() || !list) return false;
    out = std::move(levels);
    return true;
}
