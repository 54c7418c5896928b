#include "gameplay/LevelChecker.h"

#include <fmt/format.h>

#include "gameplay/LevelDatabase.h"
#include "gameplay/Platform.h"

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
        if (PartCount(type) < 1)
            return fmt::format("ring template {} (\"{}\") has no segment", t, type.name);
    }
    const auto types = static_cast<int64_t>(db.levelPlatformTypes.size());
    for (size_t i = 0; i < db.levels.size(); ++i) {
        const Level& level = db.levels[i];
        const int64_t id = level.levelPlatformTypeID;
        if (id < 0 || id >= types)
            return fmt::format("{}: levelPlatformTypeID {} is not a ring template (there are {})",
                               DescribeLevel(db, i), id, types);
        if (level.levelPlatformsData.empty()) return fmt::format("{}: has no row", DescribeLevel(db, i));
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
