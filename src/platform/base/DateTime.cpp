/*
 * Converts between calendar fields and a count of 100 ns ticks from 0001-01-01, and reads and
 * writes ISO text. Arithmetic goes through ticks: Ticks turns fields into days with DaysFromCivil,
 * and FromTicks clamps the count and splits it again with CivilFromDays. Parse refuses fields out
 * of range, while Ticks carries them over. Anything finer than a millisecond is lost on the way
 * back to fields.
 */
#include "platform/base/DateTime.h"

#include <cmath>
#include <cstdio>

namespace eng {

namespace {

constexpr int64_t kTicksPerMillisecond = 10'000;
// 9999-12-31 23:59:59.9999999, the last representable instant.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999LL;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 719'162;
static_assert(kUnixEpochDays * DateTime::kTicksPerDay == kUnixEpochTicks);

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12), valid for any year.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years start in March here, so a leap day falls last and the month lengths need no leap case.
    // 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    // Rounds down for negative days too, where plain division rounds toward zero; this keeps doe
    // in 0..146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so the last day of a leap year does not
    // spill into the next.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so their calendar year is one
    // more.
    y = yoe + era * 400 + (m <= 2);
}

int64_t ClampTicks(int64_t t) { return t < 0 ? 0 : (t > kMaxTicks ? kMaxTicks : t); }

// Reads exactly `n` digits at s[pos...]; false if any is not a digit.
bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

int64_t DateTime::Ticks() const {
    // Fields out of their ranges (a month of 13, a second of 75) carry over arithmetically
    // rather than failing; valid dates are the ordinary case.
    int64_t m0 = static_cast<int64_t>(month) - 1;
    // Month 0 gives m0 = -1, carry -1 and then m0 = 11: December of the year before. Month 13
    // gives January of the next.
    const int64_t carry = m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;  // floor division
    const int64_t y = year + carry;
    m0 -= carry * 12;
    const int64_t days = DaysFromCivil(y, static_cast<int>(m0) + 1, 1) + kUnixEpochDays + (day - 1);
    const int64_t seconds = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    return days * kTicksPerDay + seconds * kTicksPerSecond + static_cast<int64_t>(millisecond) * kTicksPerMillisecond;
}

DateTime DateTime::FromTicks(int64_t ticks) {
    ticks = ClampTicks(ticks);
    const int64_t days = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    DateTime dt;
    int64_t y = 1;
    CivilFromDays(days - kUnixEpochDays, y, dt.month, dt.day);
    dt.year = static_cast<int>(y);
    dt.hour = static_cast<int>(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    dt.minute = static_cast<int>(rest / (60 * kTicksPerSecond));
    rest %= 60 * kTicksPerSecond;
    dt.second = static_cast<int>(rest / kTicksPerSecond);
    rest %= kTicksPerSecond;
    dt.millisecond = static_cast<int>(rest / kTicksPerMillisecond);
    return dt;
}

int DateTime::DayOfYear() const {
    // The division drops the time of day; 1 February is 31 days after 1 January, so it gives 32.
    return static_cast<int>((Ticks() - DateTime{year, 1, 1}.Ticks()) / kTicksPerDay) + 1;
}

DateTime DateTime::AddSeconds(double seconds) const {
    if (!std::isfinite(seconds)) return *this;
    const double delta = std::round(seconds * static_cast<double>(kTicksPerSecond));
    // Beyond the calendar's range either way the result is pinned to its end.
    if (delta > static_cast<double>(kMaxTicks)) return FromTicks(kMaxTicks);
    // Both limits are tested on the double, because casting a value beyond int64_t is undefined.
    if (delta < -static_cast<double>(kMaxTicks)) return FromTicks(0);
    return FromTicks(Ticks() + static_cast<int64_t>(delta));
}

std::optional<DateTime> DateTime::Parse(std::string_view s) {
    DateTime dt;
    if (s.size() < 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    if (!Digits(s, 0, 4, dt.year) || !Digits(s, 5, 2, dt.month) || !Digits(s, 8, 2, dt.day) ||
        !Digits(s, 11, 2, dt.hour) || !Digits(s, 14, 2, dt.minute) || !Digits(s, 17, 2, dt.second))
        return std::nullopt;
    if (s.size() > 19) {
        // A fraction of 1 to 7 digits (the tick resolution); kept to the millisecond.
        const size_t digits = s.size() - 20;
        // A zone suffix such as Z is refused here.
        if (s[19] != '.' || digits < 1 || digits > 7) return std::nullopt;
        int frac = 0;
        if (!Digits(s, 20, digits, frac)) return std::nullopt;
        // Brings the fraction to three digits: .5 becomes 500 and .1234567 becomes 123, cut rather
        // than rounded.
        for (size_t i = digits; i < 3; ++i) frac *= 10;
        for (size_t i = 3; i < digits; ++i) frac /= 10;
        dt.millisecond = frac;
    }
    // The month is checked before DaysInMonth uses it as an index. Digits yields no negatives, so
    // the time fields need just upper limits.
    if (dt.year < 1 || dt.month < 1 || dt.month > 12 || dt.day < 1 || dt.day > DaysInMonth(dt.year, dt.month) ||
        dt.hour > 23 || dt.minute > 59 || dt.second > 59)
        return std::nullopt;
    return dt;
}

std::string DateTime::ToIso() const {
    char buf[40];
    if (millisecond != 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                      millisecond);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

}  // namespace eng
