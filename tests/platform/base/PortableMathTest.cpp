// The portable trigonometry gives musl's bits (the browser build's C library computes the
// same), stays within a last bit of the exact value, keeps the C functions' special cases,
// and MathUtil's rotations built on it follow glm's own step for step.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/base/MathUtil.h"
#include "platform/base/PortableMath.h"

namespace {

using eng::pmath::Acos;
using eng::pmath::Asin;
using eng::pmath::Atan;
using eng::pmath::Atan2;
using eng::pmath::Cos;
using eng::pmath::Sin;
using eng::pmath::Tan;

float ByName(const std::string& f, float x) {
    if (f == "Sin") return Sin(x);
    if (f == "Cos") return Cos(x);
    if (f == "Tan") return Tan(x);
    if (f == "Asin") return Asin(x);
    if (f == "Acos") return Acos(x);
    return Atan(x);
}

struct Known {
    const char* f;
    float x;
    float expected;
};

// musl's results, which are also the browser's C library's; the first of each group is an
// input where glibc rounds the other way (its result in the comment).
const Known kKnown[] = {
    {"Sin", 0x1.250cp-11f, 0x1.250bfep-11f},                                               // glibc 0x1.250cp-11
    {"Sin", 0x1.a6a58ep-11f, 0x1.a6a58ap-11f},                                             // glibc 0x1.a6a58cp-11
    {"Sin", 0x1p+0f, 0x1.aed548p-1f},          {"Sin", 0x1.921fb6p+1f, -0x1.777a5cp-24f},  // pi rounded to float
    {"Sin", 0x1.93e594p+99f, -0x1.95136p-1f},                                            // the long argument reduction
    {"Sin", -0x1.9p+6f, 0x1.03425cp-1f},       {"Cos", 0x1.921fbap-1f, 0x1.6a09e4p-1f},  // glibc 0x1.6a09e2p-1
    {"Cos", 0x1.92200cp-1f, 0x1.6a09aap-1f},                                             // glibc 0x1.6a09a8p-1
    {"Cos", 0x1.921fb6p+0f, -0x1.777a5cp-25f}, {"Cos", 0x1.2a05f2p+33f, 0x1.bf098ap-1f},
    {"Cos", 0x1.4p+3f, -0x1.ad9ac8p-1f},       {"Tan", 0x1.4f7476p-11f, 0x1.4f7478p-11f},  // glibc 0x1.4f747ap-11
    {"Tan", 0x1.921fb6p+0f, -0x1.5d1494p+24f},                                             // glibc -0x1.5d1496p+24
    {"Tan", 0x1.921fb6p-1f, 0x1p+0f},          {"Asin", 0x1.250bep-11f, 0x1.250bep-11f},   // glibc 0x1.250be2p-11
    {"Asin", 0x1p-1f, 0x1.0c1524p-1f},         {"Asin", -0x1.fffffep-1f, -0x1.920914p+0f},
    {"Acos", 0x1.d99044p-9f, 0x1.9132eep+0f},                                               // glibc 0x1.9132ecp+0
    {"Acos", -0x1p-1f, 0x1.0c1524p+1f},        {"Atan", 0x1.4f7476p-11f, 0x1.4f7474p-11f},  // glibc 0x1.4f7472p-11
    {"Atan", 0x1p+0f, 0x1.921fb6p-1f},         {"Atan", -0x1.388p+13f, -0x1.921928p+0f},
};

TEST(PortableMathTest, GivesMuslsBitsForATableOfKnownValues) {
    for (const Known& k : kKnown)
        EXPECT_EQ(std::bit_cast<uint32_t>(ByName(k.f, k.x)), std::bit_cast<uint32_t>(k.expected))
            << k.f << "(" << k.x << ") = " << ByName(k.f, k.x) << ", not " << k.expected;
    struct Pair {
        float y, x, expected;
    };
    const Pair pairs[] = {
        {-0x1.0629c8p+2f, -0x1.38ef34p+0f, -0x1.dc5d52p+0f},  // glibc -0x1.dc5d5p+0
        {-0x1.0629c8p+2f, 0x1.38ef34p+0f, -0x1.47e218p+0f},   // glibc -0x1.47e21ap+0
        {-0x1.0468dcp+2f, -0x1.fc84b4p-1f, -0x1.cf69eep+0f},  // glibc -0x1.cf69ecp+0
        {-0x1p+0f, -0x1p+1f, -0x1.56c6e8p+1f},
        {0x1p+0f, 0x1p+0f, 0x1.921fb6p-1f},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(std::bit_cast<uint32_t>(Atan2(p.y, p.x)), std::bit_cast<uint32_t>(p.expected))
            << "Atan2(" << p.y << ", " << p.x << ")";
}

// Within one unit in the last place of the double-precision result (atan2: two, musl's
// bound; its worst here is 1.45), over a seeded spread of arguments (small, medium and, for
// sin, cos and tan, large enough for the long argument reduction).
TEST(PortableMathTest, StaysWithinALastBitOfTheExactValue) {
    auto within = [](float got, double exact, float ulps = 1.0f) {
        const auto want = static_cast<float>(exact);
        const float ulp = std::nextafter(std::fabs(want), std::numeric_limits<float>::infinity()) - std::fabs(want);
        return std::fabs(static_cast<double>(got) - exact) <= ulps * ulp;
    };
    uint32_t state = 12345u;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 20000; ++i) {
        const int e = static_cast<int>(next() % 60u) - 20;  // 2^-20 .. 2^40
        const float x = std::ldexp(static_cast<float>(next() >> 8) / 16777216.0f + 0.5f, e) * (i % 2 ? -1.0f : 1.0f);
        const double d = x;
        ASSERT_TRUE(within(Sin(x), std::sin(d))) << "Sin(" << x << ")";
        ASSERT_TRUE(within(Cos(x), std::cos(d))) << "Cos(" << x << ")";
        ASSERT_TRUE(within(Tan(x), std::tan(d))) << "Tan(" << x << ")";
        ASSERT_TRUE(within(Atan(x), std::atan(d))) << "Atan(" << x << ")";
        const float u = static_cast<float>(next() >> 8) / 8388608.0f - 1.0f;  // [-1, 1)
        ASSERT_TRUE(within(Asin(u), std::asin(static_cast<double>(u)))) << "Asin(" << u << ")";
        ASSERT_TRUE(within(Acos(u), std::acos(static_cast<double>(u)))) << "Acos(" << u << ")";
        ASSERT_TRUE(within(Atan2(x, u), std::atan2(d, static_cast<double>(u)), 2.0f))
            << "Atan2(" << x << ", " << u << ")";
    }
}

TEST(PortableMathTest, KeepsTheSpecialCasesOfTheCFunctions) {
    const float inf = std::numeric_limits<float>::infinity();
    const float pi = 0x1.921fb6p+1f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(std::bit_cast<uint32_t>(Sin(-0.0f)), std::bit_cast<uint32_t>(-0.0f));
    EXPECT_EQ(Cos(0.0f), 1.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(Atan2(-0.0f, 1.0f)), std::bit_cast<uint32_t>(-0.0f));
    EXPECT_EQ(Atan2(0.0f, -1.0f), pi);
    EXPECT_EQ(Atan2(-0.0f, -1.0f), -pi);
    EXPECT_EQ(Atan2(1.0f, 0.0f), pi / 2);
    EXPECT_EQ(Atan2(-inf, -inf), -3 * pi / 4);
    EXPECT_EQ(Asin(1.0f), pi / 2);
    EXPECT_EQ(Acos(-1.0f), 0x1.921fb4p+1f);  // musl's: a last bit under pi
    EXPECT_EQ(Acos(1.0f), 0.0f);
    for (const float bad : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(Sin(bad))) << bad;
        EXPECT_TRUE(std::isnan(Cos(bad))) << bad;
        EXPECT_TRUE(std::isnan(Tan(bad))) << bad;
    }
    for (const float outside : {1.0000001f, -2.0f, inf, nan}) {
        EXPECT_TRUE(std::isnan(Asin(outside))) << outside;
        EXPECT_TRUE(std::isnan(Acos(outside))) << outside;
    }
    EXPECT_TRUE(std::isnan(Atan2(nan, 1.0f)));
    EXPECT_EQ(Atan(inf), 0x1.921fb4p+0f);  // musl's: a last bit under pi/2
}

// The rotations on the portable functions agree with glm's on the C library's to a few
// last bits: the same formulas, only the trigonometry's rounding apart.
TEST(PortableMathTest, RotationsFollowGlmStepForStep) {
    auto near = [](const glm::quat& a, const glm::quat& b) {
        return std::fabs(a.w - b.w) < 1e-6f && std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f &&
               std::fabs(a.z - b.z) < 1e-6f;
    };
    const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, -1.0f, 0.2f));
    for (const float a : {0.0f, 0.1f, 1.0f, -2.5f, 3.14159f, 7.0f}) {
        EXPECT_TRUE(near(eng::AngleAxis(a, axis), glm::angleAxis(a, axis))) << a;
        const glm::vec3 e(a, 0.5f * a, -0.25f * a);
        EXPECT_TRUE(near(eng::QuatFromRadians(e), glm::quat(e))) << a;
    }
    const glm::quat from = glm::angleAxis(0.2f, axis);
    struct Case {
        glm::quat to;
        float t;
        const char* what;
    };
    const Case cases[] = {
        {glm::angleAxis(1.7f, glm::vec3(0, 0, 1)), 0.3f, "an ordinary arc"},
        {glm::angleAxis(1.7f, glm::vec3(0, 0, 1)), 1.2f, "past the end (back easing)"},
        {glm::angleAxis(1.7f, glm::vec3(0, 0, 1)), -0.1f, "before the start"},
        {-glm::angleAxis(2.9f, axis), 0.6f, "the long way round, negated"},
        {glm::angleAxis(0.2f + 1e-5f, axis), 0.5f, "nearly the same: a straight mix"},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(eng::Slerp(from, c.to, c.t), glm::slerp(from, c.to, c.t))) << c.what;
    // The ends are the rotations themselves.
    const glm::quat to = glm::angleAxis(1.0f, glm::vec3(1, 0, 0));
    EXPECT_TRUE(near(eng::Slerp(from, to, 0.0f), from));
    EXPECT_TRUE(near(eng::Slerp(from, to, 1.0f), to));
}

}  // namespace
