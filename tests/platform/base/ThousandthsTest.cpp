/*
 * Holds AppendThousandths to the text that printf's %.3f gives for the same double, with snprintf
 * as the reference. Both helpers return only the number's own text, so the results compare as
 * strings. Chosen edge values run first, then a large generated set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Thousandths.h"

namespace {

std::string Printf(double v) {
    // The longest finite double prints 309 digits, and a sign, the point and three decimals make
    // 314, so nothing is cut.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string Ours(double v) {
    std::string out = "x";  // appended to, not replaced
    eng::AppendThousandths(out, v);
    return out.substr(1);
}

}  // namespace

TEST(Thousandths, WritesWhatPrintfWrites) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {0.0,     -0.0,  0.0005,      0.0015, 0.0625, 0.1875,         1.0005,         2.675,
                            59.9995, 1e-12, 0.000499999, 7.0625, 1e-320, 4398046511.103, 4398046511.104, 1e15,
                            1e300,   -3.25, -0.0004,     inf,    -inf,   std::nan("")};
    for (const double v : cases) EXPECT_EQ(Ours(v), Printf(v)) << v;

    // Frame clocks as runs keep them (sums of 1/60), every exact tie between thousandths
    // (odd sixteenths), and random values of every size.
    std::vector<double> more;
    double clock = 0.0;
    for (int i = 0; i < 200000; ++i) more.push_back(clock += 1.0 / 60.0);
    // 1/16 is 0.0625, exactly halfway between 0.062 and 0.063. Sixteenths are exact in binary,
    // also with 1e6 added, so these are true ties.
    for (int i = 1; i < 20000; i += 2) more.push_back(i / 16.0), more.push_back(i / 16.0 + 1e6);
    // The fixed seed gives the same engine sequence in each run.
    std::mt19937_64 rng(27);
    for (int i = 0; i < 50000; ++i) {
        more.push_back(std::uniform_real_distribution<double>(0.0, 1e4)(rng));
        more.push_back(std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(rng),
                                  std::uniform_int_distribution<int>(-30, 45)(rng)));
        // Just beside a tie: the product's rounding decides.
        const double tie = (2 * std::uniform_int_distribution<int>(0, 1 << 20)(rng) + 1) / 2000.0;
        more.push_back(std::nextafter(tie, 0.0));
        more.push_back(std::nextafter(tie, 1e9));
    }
    // Counts each mismatch but prints only the first five, so a broad failure stays readable.
    size_t wrong = 0;
    for (const double v : more)
        if (Ours(v) != Printf(v) && ++wrong <= 5) ADD_FAILURE() << Ours(v) << " != " << Printf(v) << " for " << v;
    EXPECT_EQ(wrong, 0u);
}
