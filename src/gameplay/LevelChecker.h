#pragma once
// Checks of the authored level data. Each returns "" when the data passes, otherwise one
// sentence naming the first fault with its level and row, so an author can find it.
#include <string>

class LevelDatabase;
class LevelPlatformType;

class LevelChecker {
public:
    // What the game relies on (the loader refuses data that fails it): at least one level
    // and one colour preset; every template has at least one segment; every level names a
    // valid template and has at least one row; no row is longer than its template's parts.
    static std::string FirstViolation(const LevelDatabase& db);
    // Rules of the shipped content on top of that: every row has a normal segment (byte 0),
    // so no ring needs fire mode to be passed.
    static std::string FirstContentViolation(const LevelDatabase& db);
    // Segments of a ring of this template: its part list once the template object exists,
    // else the authored count.
    static int PartCount(const LevelPlatformType& type);
    // "level 12 (index 11, \"name\")".
    static std::string DescribeLevel(const LevelDatabase& db, size_t index);
};
