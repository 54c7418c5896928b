// Prints std::to_chars and std::from_chars results for a fixed table of doubles and floats
// (edge values and a seeded spread over many magnitudes). scripts/web builds it natively
// and for the browser and compares the two texts: the browser build's own floating-point
// charconv (cmake/web/include/WebCompat.h) must write and read what libstdc++ does.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

template <class T>
void Line(T v) {
    char buf[512];
    std::string out;
    auto put = [&](std::to_chars_result r) {
        out.append(buf, r.ec == std::errc() ? r.ptr : buf);
        out += r.ec == std::errc() ? " " : "! ";
    };
    put(std::to_chars(buf, buf + sizeof buf, v));
    put(std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed));
    put(std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific));
    put(std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general));
    put(std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3));
    // Reading the shortest form back gives the value again.
    const auto w = std::to_chars(buf, buf + sizeof buf, v);
    T back{};
    const auto r = std::from_chars(buf, w.ptr, back);
    out += (r.ec == std::errc() && (back == v || (std::isnan(back) && std::isnan(v)))) ? "=" : "?";
    std::printf("%s\n", out.c_str());
}

void Read(const char* text, std::chars_format fmt) {
    double v = -1.0;
    const auto r = std::from_chars(text, text + std::char_traits<char>::length(text), v, fmt);
    char buf[64];
    const auto w = std::to_chars(buf, buf + sizeof buf, v);
    // The error by name: errno numbers differ between C libraries.
    const char* ec = r.ec == std::errc() ? "ok" : r.ec == std::errc::invalid_argument ? "invalid" : "out of range";
    std::printf("read '%s' -> %s used %d value %.*s\n", text, ec, static_cast<int>(r.ptr - text),
                static_cast<int>(w.ptr - buf), buf);
}

}  // namespace

int main() {
    const std::vector<double> edges = {0.0,
                                       -0.0,
                                       1.0,
                                       0.1,
                                       0.5,
                                       2.5,
                                       1e20,
                                       1e21,
                                       1e-5,
                                       1e-7,
                                       123456,
                                       1234567,
                                       0.001,
                                       1e15,
                                       1e16,
                                       1e17,
                                       3.85,
                                       0.05,
                                       100.0,
                                       1e100,
                                       5e-324,
                                       1.7976931348623157e308,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity()};
    for (double d : edges) Line(d);
    for (double d : edges) Line(static_cast<float>(d));
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 4000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const double mantissa = static_cast<double>(x >> 11) / 9007199254740992.0;
        const int exponent = static_cast<int>(x % 61) - 30;
        const double v = (x & 1 ? -1 : 1) * mantissa * std::pow(10.0, exponent);
        Line(v);
        Line(static_cast<float>(v));
        Line(std::round(v * 100.0) / 100.0);  // amounts in cents
    }
    for (const char* t :
         {"1.5", "  1.5", "+1.5", "-2e3", "1e", "0x10", ".5", "5.", "inf", "nan", "1e400", "abc", "12.5x"})
        for (auto f : {std::chars_format::general, std::chars_format::fixed, std::chars_format::scientific}) Read(t, f);
    return 0;
}
