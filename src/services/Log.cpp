/*
 * Builds a line of text in sStringBuilder and sends it to the engine's debug log. Each value ends
 * up in AppendText, which adds a space after it, so true and 3 give "true 3 ".
 */
#include "services/Log.h"

#include <charconv>

#include "platform/core/Engine.h"

void Log::AppendText(std::string_view s) {
    sStringBuilder += s;
    sStringBuilder += ' ';
}

void Log::AppendBool(bool b) { AppendText(b ? "true" : "false"); }

void Log::AppendInt(long long v) {
    // The longest 64-bit value takes 20 characters, so the conversion always fits.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    AppendText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void Log::AppendUnsigned(unsigned long long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    AppendText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Shortest text that reads back as the same number ("0.1", "12.5", "3").
void Log::AppendDouble(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    AppendText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Kept apart from double: 0.1f prints as "0.1", but widened first it would show extra digits.
void Log::AppendFloat(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    AppendText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void Log::Write() {
    // Without a running engine the line is dropped.
    if (auto* e = eng::Engine::CurrentOrNull()) e->log().Debug(sStringBuilder);
}
