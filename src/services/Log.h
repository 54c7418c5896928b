#pragma once
// The game's own debug log. Switched off in this build: with LOG_ENABLED false every call
// returns at once, before any value is turned into text. Lines that must always appear
// are written to the platform debug log directly by the code that needs them.
//
//   Log::print("level", 3, true);   // "level 3 true "
//   Log::printc("a", 3);            // "<color=#0C7325>a 3 </color>"
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class Log {
    static inline bool enabled_ = false;

public:
    // Read-only after start-up; tests flip it through ScopedEnable.
    static inline const bool& LOG_ENABLED = enabled_;
    static constexpr const char* LOG_COLOR = "#0C7325";
    static constexpr const char* LOG_COLOR_TAG_START = "<color=#0C7325>";
    static constexpr const char* LOG_COLOR_TAG_END = "</color>";

    template <class... Args>
    static void print(const Args&... args) {
        if (!enabled_) return;
        sStringBuilder.clear();
        (Append(args), ...);
        Write();
    }

    template <class... Args>
    static void printc(const Args&... args) {
        if (!enabled_) return;
        sStringBuilder.clear();
        sStringBuilder += LOG_COLOR_TAG_START;
        (Append(args), ...);
        sStringBuilder += LOG_COLOR_TAG_END;
        Write();
    }

    // Turns the log on for the lifetime of the guard (tests of the log itself).
    class ScopedEnable {
    public:
        ScopedEnable() : previous_(enabled_) { enabled_ = true; }
        ~ScopedEnable() { enabled_ = previous_; }
        ScopedEnable(const ScopedEnable&) = delete;
        ScopedEnable& operator=(const ScopedEnable&) = delete;

    private:
        bool previous_;
    };

private:
    // One shared builder for every line, as the log is only used on the main thread.
    static inline std::string sStringBuilder;

    // Each value's text form followed by one space.
    static void AppendText(std::string_view s);
    static void AppendBool(bool b);
    static void AppendInt(long long v);
    static void AppendUnsigned(unsigned long long v);
    static void AppendDouble(double v);
    static void AppendFloat(float v);

    template <class T>
    static void Append(const T& v) {
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            AppendBool(v);
        } else if constexpr (std::is_same_v<U, float>) {
            AppendFloat(v);
        } else if constexpr (std::is_floating_point_v<U>) {
            AppendDouble(static_cast<double>(v));
        } else if constexpr (std::is_same_v<U, char>) {
            AppendText(std::string_view(&v, 1));
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            AppendInt(static_cast<long long>(v));
        } else if constexpr (std::is_integral_v<U>) {
            AppendUnsigned(static_cast<unsigned long long>(v));
        } else if constexpr (std::is_enum_v<U>) {
            AppendInt(static_cast<long long>(v));
        } else {
            AppendText(std::string_view(v));
        }
    }

    static void Write();
};
