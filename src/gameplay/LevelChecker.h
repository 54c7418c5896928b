#pragma once
// Checks of the authored level data. Each returns "" when the data passes, otherwise one
// sentence naming the first fault with its level and row, so an author can find it.
#include <string>

class Level;
class LevelDatabase;
class LevelPlatformType;
class ProjectData;

class LevelChecker {
public:
    // What the game relies on (the loader refuses data that fails it): at least one level
    // and one colour preset; every template has at least one segment; every level names a
    // valid template and has at least one row; no row is longer than its template's parts.
    static std::string FirstViolation(const LevelDatabase& db);
    // Rules of the shipped content on top of that: every row has a normal segment (byte 0),
    // so no ring needs fire mode to be passed.
    static std::string FirstContentViolation(const LevelDatabase& db);
    // Rules that keep the shipped levels fun, with the tuning they are played with:
    // - from level kFireRunFrom + 1 on, a level holds a run of open rings (no obstacle
    //   segment) long enough to fill the fire bar in one hold (comboStartColums +
    //   comboRequireColums rings), so fire mode stays reachable throughout;
    // - from level kNoOneHoldFrom + 1 on, no level can be cleared in one hold, whatever
    //   the tower's turn when the touch goes down (ClearedInOneHold).
    static constexpr size_t kFireRunFrom = 5;
    static constexpr size_t kNoOneHoldFrom = 10;
    static std::string FirstPlayViolation(const LevelDatabase& db, const ProjectData& tuning);
    // Longest run of rows without an obstacle segment.
    static size_t LongestOpenRun(const Level& level);
    // Whether one touch held from the top clears the level for some turn of the tower
    // when it goes down: a model of the descent in physics steps of `step` seconds (a
    // drop lands on the step its time runs out, the next ring is checked on that step),
    // the tower turning at platformsRotationSpeed with each row set 5 degrees on, the
    // ball over the middle of the segment at 90 degrees of the ring's frame, both turning
    // senses tried; fire mode charges and burns as in play. It errs towards "cleared".
    static bool ClearedInOneHold(const Level& level, int segments, const ProjectData& tuning, float step = 0.02f);
    // Segments of a ring of this template: its part list once the template object exists,
    // else the authored count.
    static int PartCount(const LevelPlatformType& type);
    // "level 12 (index 11, \"name\")".
    static std::string DescribeLevel(const LevelDatabase& db, size_t index);
};
