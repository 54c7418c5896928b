/*
 * Checks numeric options and words the refusals. Number and Whole wrap CheckNumber and CheckWhole
 * as CLI11 validators, where an empty string means accepted and anything else is the error shown.
 * Both bounds are inclusive.
 */
#include "harness/OptionChecks.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The text shown for a value that was refused: a long one is cut.
std::string Shown(const std::string& text) { return text.size() > 40 ? text.substr(0, 40) + "..." : text; }

}  // namespace

bool OptionChecks::ParseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // The whole text must be consumed, so 12x fails at the x. The parser itself accepts nan and
    // inf, which the last test turns away, while 1e999 fails through ec.
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
}

std::string OptionChecks::Readable(double v) {
    char buf[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string OptionChecks::CheckNumber(const std::string& text, double lo, double hi) {
    double v = 0;
    if (!ParseNumber(text, v) || v < lo || v > hi)
        return "must be a number from " + Readable(lo) + " to " + Readable(hi) + ", not " + Shown(text);
    return {};
}

std::string OptionChecks::CheckWhole(std::string& text, uint64_t lo, uint64_t hi) {
    uint64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v, 10);
    if (text.empty() || text.front() < '0' || text.front() > '9' || ec != std::errc() || ptr != end || v < lo || v > hi)
        return "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
               Shown(text);
    // Reached only by accepted text: 007 becomes 7, while a refused value keeps its spelling.
    text = std::to_string(v);
    return {};
}

CLI::Validator OptionChecks::Number(double lo, double hi) {
    return CLI::Validator([lo, hi](std::string& text) { return CheckNumber(text, lo, hi); },
                          "NUMBER in [" + Readable(lo) + ", " + Readable(hi) + "]");
}

CLI::Validator OptionChecks::Whole(uint64_t lo, uint64_t hi) {
    // The text is taken by reference so that the rewritten digits reach the option's own
    // conversion.
    return CLI::Validator([lo, hi](std::string& text) { return CheckWhole(text, lo, hi); },
                          "WHOLE NUMBER in [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
}
