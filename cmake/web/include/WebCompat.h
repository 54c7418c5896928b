// Forced into every file of the browser build: what its libc++ lacks of C++20 and the
// game uses, std::bit_cast and the floating-point std::to_chars / std::from_chars (it has
// std::chars_format: scientific 1, fixed 2, hex 4, general 3). The text
// is the same as the native build's: the shortest form that reads back to the same value,
// fixed or scientific as the standard picks, so stored values and logs match byte for byte.
#pragma once
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace std {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

namespace zindle_compat {

// The shortest decimal digits that read back to `v` (v finite, > 0): digits and the
// exponent of the first one.
template <class T>
inline void Shortest(T v, char* digits, int* count, int* exponent) {
    char buf[40];
    const int maxDigits = is_same_v<T, float> ? 9 : 17;
    for (int p = 1; p <= maxDigits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(v));
        const T back =
            is_same_v<T, float> ? static_cast<T>(std::strtof(buf, nullptr)) : static_cast<T>(std::strtod(buf, nullptr));
        if (back == v || p == maxDigits) break;
    }
    int n = 0;
    const char* s = buf;
    for (; *s && *s != 'e'; ++s)
        if (*s >= '0' && *s <= '9') digits[n++] = *s;
    while (n > 1 && digits[n - 1] == '0') --n;
    *count = n;
    *exponent = std::atoi(s + 1);
}

inline to_chars_result Put(char* first, char* last, const char* text, size_t len) {
    if (static_cast<size_t>(last - first) < len) return {last, errc::value_too_large};
    std::memcpy(first, text, len);
    return {first + len, errc{}};
}

// `exact` (v itself) is used when the integer part is longer than the shortest digits: the
// fixed form then shows the value's exact integer digits, as libstdc++ does.
inline size_t Fixed(char* out, const char* d, int n, int e, double exact) {
    if (e + 1 > n) return static_cast<size_t>(std::snprintf(out, 400, "%.0f", exact));
    size_t k = 0;
    if (e < 0) {
        out[k++] = '0';
        out[k++] = '.';
        for (int i = 0; i < -e - 1; ++i) out[k++] = '0';
        for (int i = 0; i < n; ++i) out[k++] = d[i];
    } else {
        for (int i = 0; i < n; ++i) {
            if (i == e + 1) out[k++] = '.';
            out[k++] = d[i];
        }
    }
    return k;
}

inline size_t Scientific(char* out, const char* d, int n, int e) {
    size_t k = 0;
    out[k++] = d[0];
    if (n > 1) {
        out[k++] = '.';
        for (int i = 1; i < n; ++i) out[k++] = d[i];
    }
    k += static_cast<size_t>(std::snprintf(out + k, 16, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e));
    return k;
}

template <class T>
inline to_chars_result ToChars(char* first, char* last, T v, int fmt) {
    char out[400];
    size_t k = 0;
    if (std::signbit(v) && !std::isnan(v)) out[k++] = '-';
    if (std::isnan(v)) return Put(first, last, std::signbit(v) ? "-nan" : "nan", std::signbit(v) ? 4 : 3);
    if (std::isinf(v)) {
        std::memcpy(out + k, "inf", 3);
        return Put(first, last, out, k + 3);
    }
    const T a = std::fabs(v);
    if (a == 0) {
        out[k++] = '0';
        if (fmt == 1) {
            std::memcpy(out + k, "e+00", 4);
            k += 4;
        }
        return Put(first, last, out, k);
    }
    char d[20];
    int n = 0, e = 0;
    Shortest(a, d, &n, &e);
    char fx[400], sc[40];
    const size_t fl = fmt != 1 ? Fixed(fx, d, n, e, static_cast<double>(a)) : 0;
    const size_t sl = fmt != 2 ? Scientific(sc, d, n, e) : 0;
    // Plain (0): the shorter of the two, fixed on a tie; general (3): as %g's rule with
    // its default precision, 6.
    const bool useFixed = fmt == 2 || (fmt == 0 && fl <= sl) || (fmt == 3 && e >= -4 && e < 6);
    std::memcpy(out + k, useFixed ? fx : sc, useFixed ? fl : sl);
    return Put(first, last, out, k + (useFixed ? fl : sl));
}

template <class T>
inline to_chars_result ToChars(char* first, char* last, T v, chars_format fmt, int precision) {
    if (precision < 0 && fmt != chars_format::hex) return ToChars(first, last, v, static_cast<int>(fmt));
    if (precision < 0) precision = 13;
    const char* conv = fmt == chars_format::fixed ? "%.*f" : fmt == chars_format::scientific ? "%.*e" : "%.*g";
    if (fmt == chars_format::hex) conv = "%.*a";
    char out[400];
    const int n = std::snprintf(out, sizeof out, conv, precision, static_cast<double>(v));
    if (n < 0 || static_cast<size_t>(n) >= sizeof out) return {last, errc::value_too_large};
    return Put(first, last, out, static_cast<size_t>(n));
}

// The length of the longest prefix of [first, last) that is a number in `fmt` (no leading
// space or plus sign, no hex prefix), or 0.
inline size_t NumberLength(const char* first, const char* last, chars_format fmt) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    auto word = [&](const char* w) {
        const size_t l = std::strlen(w);
        if (static_cast<size_t>(last - p) < l) return false;
        for (size_t i = 0; i < l; ++i)
            if ((p[i] | 0x20) != w[i]) return false;
        return true;
    };
    if (word("infinity")) return static_cast<size_t>(p + 8 - first);
    if (word("inf") || word("nan")) return static_cast<size_t>(p + 3 - first);
    int digits = 0;
    while (p < last && *p >= '0' && *p <= '9') ++p, ++digits;
    if (p < last && *p == '.') {
        ++p;
        while (p < last && *p >= '0' && *p <= '9') ++p, ++digits;
    }
    if (digits == 0) return 0;
    const char* mantissaEnd = p;
    if (fmt != chars_format::fixed && p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        const char* expStart = q;
        while (q < last && *q >= '0' && *q <= '9') ++q;
        if (q > expStart) return static_cast<size_t>(q - first);
    }
    if (fmt == chars_format::scientific) return 0;
    return static_cast<size_t>(mantissaEnd - first);
}

template <class T>
inline from_chars_result FromChars(const char* first, const char* last, T& value, chars_format fmt) {
    const size_t len = NumberLength(first, last, fmt);
    if (len == 0 || len > 1000) return {first, errc::invalid_argument};
    char buf[1001];
    std::memcpy(buf, first, len);
    buf[len] = 0;
    errno = 0;
    const T v =
        is_same_v<T, float> ? static_cast<T>(std::strtof(buf, nullptr)) : static_cast<T>(std::strtod(buf, nullptr));
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {first + len, errc::result_out_of_range};
    value = v;
    return {first + len, errc{}};
}

}  // namespace zindle_compat

inline to_chars_result to_chars(char* first, char* last, double v) { return zindle_compat::ToChars(first, last, v, 0); }
inline to_chars_result to_chars(char* first, char* last, float v) { return zindle_compat::ToChars(first, last, v, 0); }
inline to_chars_result to_chars(char* first, char* last, double v, chars_format fmt) {
    return zindle_compat::ToChars(first, last, v, fmt, -1);
}
inline to_chars_result to_chars(char* first, char* last, float v, chars_format fmt) {
    return zindle_compat::ToChars(first, last, v, fmt, -1);
}
inline to_chars_result to_chars(char* first, char* last, double v, chars_format fmt, int precision) {
    return zindle_compat::ToChars(first, last, v, fmt, precision);
}
inline to_chars_result to_chars(char* first, char* last, float v, chars_format fmt, int precision) {
    return zindle_compat::ToChars(first, last, v, fmt, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, double& v,
                                    chars_format fmt = chars_format::general) {
    return zindle_compat::FromChars(first, last, v, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, float& v,
                                    chars_format fmt = chars_format::general) {
    return zindle_compat::FromChars(first, last, v, fmt);
}

}  // namespace std
#endif
