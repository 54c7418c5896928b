// Prints the portable trigonometry's results (platform/base/PortableMath.h) as bit patterns
// over a fixed table: edge values, then a seeded spread over many magnitudes. scripts/web
// builds it natively and for the browser and compares the two texts: the simulation's
// trigonometry must give the same bits in both builds. With --libc it prints the C
// library's results for the same table instead (to compare a C library with the copy).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/PortableMath.h"

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float FromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

uint64_t s_state = 0x2545f4914f6cdd1dull;
uint32_t Next() {  // xorshift64*: the same spread on every platform
    s_state ^= s_state >> 12;
    s_state ^= s_state << 25;
    s_state ^= s_state >> 27;
    return static_cast<uint32_t>((s_state * 0x2545f4914f6cdd1dull) >> 32);
}

// A float of either sign with a magnitude between 2^lowExp and 2^highExp.
float Spread(int lowExp, int highExp) {
    const uint32_t r = Next();
    const auto e = static_cast<uint32_t>(127 + lowExp + static_cast<int>(r % static_cast<uint32_t>(highExp - lowExp)));
    return FromBits(((r >> 31) << 31) | (e << 23) | (Next() & 0x7fffffu));
}

}  // namespace

int main(int argc, char** argv) {
    const bool libc = argc > 1 && std::strcmp(argv[1], "--libc") == 0;
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> one{0.0f,
                           -0.0f,
                           inf,
                           -inf,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::min(),
                           1.0f,
                           -1.0f,
                           0.5f,
                           0.9999999f,
                           1.0000001f,
                           3.14159274f,
                           1.57079637f,
                           0.785398185f,
                           1e10f,
                           1e30f,
                           -3.4e38f};
    std::vector<std::pair<float, float>> two{{0.0f, -1.0f},   {-0.0f, -1.0f}, {0.0f, 0.0f}, {-0.0f, -0.0f},
                                             {1.0f, 0.0f},    {inf, inf},     {-inf, -inf}, {1.0f, -inf},
                                             {1e-30f, -1.0f}, {1e30f, 1e-30f}};
    for (int i = 0; i < 60000; ++i) one.push_back(Spread(-24, 32));
    for (int i = 0; i < 20000; ++i) one.push_back(Spread(-8, 1));  // where asin and acos are defined
    for (int i = 0; i < 60000; ++i) {
        const float y = Spread(-20, 20);  // one statement each: argument order is the compiler's
        two.emplace_back(y, Spread(-20, 20));
    }
    for (const float x : one) {
        if (libc)
            std::printf("%08x %08x %08x %08x %08x %08x %08x\n", Bits(x), Bits(std::sin(x)), Bits(std::cos(x)),
                        Bits(std::tan(x)), Bits(std::asin(x)), Bits(std::acos(x)), Bits(std::atan(x)));
        else
            std::printf("%08x %08x %08x %08x %08x %08x %08x\n", Bits(x), Bits(eng::pmath::Sin(x)),
                        Bits(eng::pmath::Cos(x)), Bits(eng::pmath::Tan(x)), Bits(eng::pmath::Asin(x)),
                        Bits(eng::pmath::Acos(x)), Bits(eng::pmath::Atan(x)));
    }
    for (const auto& [y, x] : two)
        std::printf("%08x %08x %08x\n", Bits(y), Bits(x), Bits(libc ? std::atan2(y, x) : eng::pmath::Atan2(y, x)));
    return 0;
}
