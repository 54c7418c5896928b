/*
 * Checks parsed level data in three layers, each of which runs the weaker one first and stops at
 * its first message. FirstViolation proves the structure, FirstContentViolation adds a rule on
 * rows, and FirstPlayViolation judges how a level plays. The later layers depend on that order,
 * since they index templates by level id without checking it again. LongestOpenRun and
 * ClearedInOneHold supply the facts for the play rules and work on one level at a time. Nothing
 * here changes the database, and an empty string means that no fault was found.
 */
#include "gameplay/LevelChecker.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gameplay/LevelDatabase.h"
#include "gameplay/Platform.h"
#include "gameplay/ProjectData.h"

int LevelChecker::PartCount(const LevelPlatformType& type) {
    if (eng::GameObject* t = type.ringTemplate.Get())
        if (const auto* p = t->GetComponent<Platform>()) return static_cast<int>(p->platformParts.size());
    return type.elementsAmount;
}

std::string LevelChecker::DescribeLevel(const LevelDatabase& db, size_t index) {
    return fmt::format("level {} (index {}, \"{}\")", index + 1, index, db.levels[index].levelName);
}

std::string LevelChecker::FirstViolation(const LevelDatabase& db) {
    if (db.levels.empty()) return "the level database has no level";
    if (db.levelColorPresets.empty()) return "the level database has no colour preset";
    for (size_t t = 0; t < db.levelPlatformTypes.size(); ++t) {
        const LevelPlatformType& type = db.levelPlatformTypes[t];
        if (PartCount(type) < 1) return fmt::format("ring template {} (\"{}\") has no segment", t, type.name);
    }
    // The count is kept signed and 64 bits wide so that a negative id is compared as negative
    // instead of turning into a huge unsigned index.
    const auto types = static_cast<int64_t>(db.levelPlatformTypes.size());
    for (size_t i = 0; i < db.levels.size(); ++i) {
        const Level& level = db.levels[i];
        const int64_t id = level.levelPlatformTypeID;
        if (id < 0 || id >= types)
            return fmt::format("{}: levelPlatformTypeID {} is not a ring template (there are {})", DescribeLevel(db, i),
                               id, types);
        if (level.levelPlatformsData.empty()) return fmt::format("{}: has no row", DescribeLevel(db, i));
        // The id has just been range-checked and the loop above proved that this template has at
        // least one segment, so both the lookup and the unsigned comparison below hold. A row
        // shorter than the ring passes; only a longer one is refused.
        const LevelPlatformType& type = db.levelPlatformTypes[static_cast<size_t>(id)];
        const int parts = PartCount(type);
        for (size_t r = 0; r < level.levelPlatformsData.size(); ++r) {
            const size_t len = level.levelPlatformsData[r].data.size();
            if (len > static_cast<size_t>(parts))
                return fmt::format("{}, row {}: {} segments, but ring template {} (\"{}\") has {}",
                                   DescribeLevel(db, i), r, len, id, type.name, parts);
        }
    }
    return {};
}

std::string LevelChecker::FirstContentViolation(const LevelDatabase& db) {
    if (std::string v = FirstViolation(db); !v.empty()) return v;
    for (size_t i = 0; i < db.levels.size(); ++i) {
        const Level& level = db.levels[i];
        for (size_t r = 0; r < level.levelPlatformsData.size(); ++r) {
            bool normal = false;
            for (uint8_t b : level.levelPlatformsData[r].data) normal = normal || b == LevelBytes::kNormal;
            if (!normal) return fmt::format("{}, row {}: no normal segment", DescribeLevel(db, i), r);
        }
    }
    return {};
}

size_t LevelChecker::LongestOpenRun(const Level& level) {
    size_t best = 0, run = 0;
    for (const LevelBytes& row : level.levelPlatformsData) {
        // A row is open when it has no obstacle byte, so an empty row counts as open too. Rows
        // open, open, obstacle, open give runs 1, 2, 0, 1 and the answer 2.
        const bool open = std::find(row.data.begin(), row.data.end(), LevelBytes::kObstacle) == row.data.end();
        run = open ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

bool LevelChecker::ClearedInOneHold(const Level& level, int segments, const ProjectData& tuning, float step) {
    // Leaves before the division by segments; a level without rows has nothing to stop the ball
    // and counts as cleared.
    if (segments < 1 || level.levelPlatformsData.empty()) return true;
    const auto& rows = level.levelPlatformsData;
    const float span = 360.0f / static_cast<float>(segments);
    const float turnPerStep = tuning.platformsRotationSpeed * step;
    // A drop lands on the physics step its time runs out (a tween advanced per step).
    const int dropSteps = std::max(1, static_cast<int>(std::ceil(tuning.playerFallTime / step - 1e-4f)));
    // 0.05 s at a step of 0.02 s is 2.5 steps, so 3. The small subtraction keeps a quotient such
    // as 5.00001, whole but for rounding, from becoming 6.
    const int fireDropSteps = std::max(1, static_cast<int>(std::ceil(0.05f / step - 1e-4f)));
    const float perCharge = tuning.comboRequireColums > 0 ? 1.0f / static_cast<float>(tuning.comboRequireColums) : 1.0f;
    const float drainPerStep = tuning.comboActiveTime > 0 ? step / tuning.comboActiveTime : 1.0f;
    // Every turn of the tower a touch can start at, a physics step of turn apart.
    const int phases = std::max(1, static_cast<int>(std::ceil(360.0f / std::max(0.01f, std::fabs(turnPerStep)))));
    for (const float sense : {1.0f, -1.0f}) {
        for (int phase = 0; phase < phases; ++phase) {
            float turn = static_cast<float>(phase) * std::fabs(turnPerStep);
            int streak = 0;
            float bar = 0.0f;
            bool charging = false, fire = false, dead = false;
            for (size_t k = rows.size(); k-- > 0 && !dead;) {  // the top row first
                const auto& data = rows[k].data;
                const float ringAngle = turn + 5.0f * static_cast<float>(k);
                // fmod keeps the sign of its input, hence the correction below. With 12 segments
                // of 30 degrees, ringAngle 100 and sense 1 give -10, then 350, which is segment
                // 11. The cap at segments - 1 covers a quotient that rounds up to the segment
                // count.
                float local = std::fmod(90.0f - sense * ringAngle, 360.0f);
                if (local < 0) local += 360.0f;
                const auto seg = static_cast<size_t>(std::min<float>(local / span, static_cast<float>(segments - 1)));
                const bool obstacle = seg < data.size() && data[seg] == LevelBytes::kObstacle;
                if (obstacle && !fire) {
                    dead = true;
                    break;
                }
                // Taken before the bar is updated, so the ring that completes the charge still
                // falls at normal speed and the quicker drop begins with the next one.
                const int steps = fire ? fireDropSteps : dropSteps;
                turn += turnPerStep * static_cast<float>(steps);
                ++streak;
                // With comboStartColums 3 and comboRequireColums 4, rings 1 to 3 only count; rings
                // 4 to 7 add 0.25 each and fire starts on ring 7, the same total that
                // FirstPlayViolation asks of an open run.
                if (!fire && streak > tuning.comboStartColums) {
                    charging = true;
                    bar += perCharge;
                    if (bar >= 1.0f) fire = true;
                }
                if (fire) {
                    // Held in fire mode the bar burns every frame; empty, the streak starts over.
                    bar -= drainPerStep * static_cast<float>(steps);
                    if (bar <= 0.0f) {
                        fire = charging = false;
                        bar = 0.0f;
                        streak = 0;
                    }
                }
            }
            // One surviving descent is enough, so the search ends at the first starting turn that
            // reaches the bottom row alive.
            if (!dead) return true;
        }
    }
    return false;
}

std::string LevelChecker::FirstPlayViolation(const LevelDatabase& db, const ProjectData& tuning) {
    if (std::string v = FirstContentViolation(db); !v.empty()) return v;
    // A negative sum is raised to 0 before the cast, which would otherwise make it an enormous run
    // length that no level could meet.
    const size_t fireRun = static_cast<size_t>(std::max(0, tuning.comboStartColums + tuning.comboRequireColums));
    for (size_t i = 0; i < db.levels.size(); ++i) {
        const Level& level = db.levels[i];
        if (i >= kFireRunFrom && LongestOpenRun(level) < fireRun)
            return fmt::format("{}: no run of {} open rings, so fire mode cannot be reached (longest {})",
                               DescribeLevel(db, i), fireRun, LongestOpenRun(level));
        const auto& type = db.levelPlatformTypes[static_cast<size_t>(level.levelPlatformTypeID)];
        if (i >= kNoOneHoldFrom && ClearedInOneHold(level, PartCount(type), tuning))
            return fmt::format("{}: can be cleared in one hold", DescribeLevel(db, i));
    }
    return {};
}
