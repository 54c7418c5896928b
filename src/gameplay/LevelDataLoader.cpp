/*
 * Turns JSON text into levels, ring templates, colour presets and tuning values, and refuses badly
 * shaped input with a message that says where the fault is. The Load functions fetch asset text
 * and pass it to the Parse functions, which pick fields out with the small Read helpers. The
 * tree-based parsers fill a local value and hand it over only at the end, so a refusal leaves the
 * caller's data as it was. Messages gain detail on the way out: a helper names the key, a parser
 * adds the level or template, and ParseDatabase or LoadProjectData adds the file name.
 */
#include "gameplay/LevelDataLoader.h"

#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "gameplay/LevelChecker.h"
#include "gameplay/LevelStreamReader.h"
#include "platform/store/JsonFile.h"
#include "platform/store/Resources.h"

using nlohmann::json;

namespace {

// Ring sizes in world units; the shipped rings are under 2.
constexpr double kLargestRadius = 100.0;

// A null error pointer is allowed and means that the caller wants only the true or false result.
void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Parses through the program's JSON reader (size and nesting limits, a positioned
// message that never quotes the text).
bool ParseRoot(std::string_view text, std::string_view listKey, const json*& list, json& root, std::string* error) {
    auto parsed = eng::JsonFile::Parse(text, "", error);
    if (!parsed) return false;
    // The tree moves into the caller's root before list is pointed at it. list is an address
    // inside root, so it is valid only while the caller keeps root alive and unchanged.
    root = std::move(*parsed);
    // The order of the tests matters: indexing a value that is not an object throws, and indexing
    // a missing key on a non-const object would insert it.
    if (!root.is_object() || !root.contains(listKey) || !root[std::string(listKey)].is_array()) {
        SetError(error, fmt::format("needs an object with an array \"{}\"", listKey));
        return false;
    }
    list = &root[std::string(listKey)];
    return true;
}

// Shares its contract with the other Read helpers: an absent key is a success that leaves out at
// its default, while a value of the wrong type fails and leaves out untouched. The contains test
// must come first, because indexing a const object by a missing key is undefined.
bool ReadString(const json& o, const char* key, std::string& out, std::string* error) {
    if (!o.contains(key)) return true;
    if (!o[key].is_string()) {
        SetError(error, fmt::format("\"{}\" must be text", key));
        return false;
    }
    out = o[key].get<std::string>();
    return true;
}

// Differs from its siblings in that a key can be required, in which case its absence is an error.
// The limits must lie within int32_t, since the final cast relies on them to lose nothing.
bool ReadInt(const json& o, const char* key, int32_t& out, std::string* error, bool required = false,
             int64_t min = std::numeric_limits<int32_t>::min(), int64_t max = std::numeric_limits<int32_t>::max()) {
    if (!o.contains(key)) {
        if (required) SetError(error, fmt::format("\"{}\" is missing", key));
        return !required;
    }
    const json& v = o[key];
    // An unsigned value above INT64_MAX would wrap when read as signed: 18446744073709551615 would
    // come out as -1 and pass the default range. A number written as 5.0 is stored as floating
    // point and is refused as well.
    const bool whole = v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > INT64_MAX);
    if (!whole || v.get<int64_t>() < min || v.get<int64_t>() > max) {
        SetError(error, fmt::format("\"{}\" must be a whole number from {} to {}", key, min, max));
        return false;
    }
    out = static_cast<int32_t>(v.get<int64_t>());
    return true;
}

// A number within [min, max], which also keeps it a finite float.
bool ReadFloat(const json& o, const char* key, float& out, std::string* error, double min, double max) {
    if (!o.contains(key)) return true;
    const json& v = o[key];
    // The range is tested in double, before narrowing to float. Whole numbers are accepted too, so
    // 2 serves as well as 2.0. Negating the two comparisons, instead of testing for outside the
    // range, also makes a NaN fail.
    if (!v.is_number() || !(v.get<double>() >= min && v.get<double>() <= max)) {
        SetError(error, fmt::format("\"{}\" must be a number from {} to {}", key, min, max));
        return false;
    }
    out = static_cast<float>(v.get<double>());
    return true;
}

// Takes only true and false; the numbers 0 and 1 are refused.
bool ReadBool(const json& o, const char* key, bool& out, std::string* error) {
    if (!o.contains(key)) return true;
    if (!o[key].is_boolean()) {
        SetError(error, fmt::format("\"{}\" must be true or false", key));
        return false;
    }
    out = o[key].get<bool>();
    return true;
}

bool ReadColor(const json& o, const char* key, glm::vec4& out, std::string* error) {
    if (!o.contains(key)) return true;
    const json& v = o[key];
    bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
    // Alpha starts at 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1). Channels collect in this local and
    // the loop ends at the first bad one, so out never receives half a colour.
    glm::vec4 c{1, 1, 1, 1};
    for (size_t k = 0; ok && k < v.size(); ++k) {
        ok = v[k].is_number() && v[k].get<double>() >= 0.0 && v[k].get<double>() <= 1.0;
        if (ok) c[static_cast<int>(k)] = static_cast<float>(v[k].get<double>());
    }
    if (!ok) {
        SetError(error, fmt::format("\"{}\" must be [r, g, b] or [r, g, b, a] with channels from 0 to 1", key));
        return false;
    }
    out = c;
    return true;
}

}  // namespace

bool LevelDataLoader::ParseLevels(std::string_view text, std::vector<Level>& out, std::string* error) {
    // The stream reader is tried first and the tree parser runs only if it declines the text. The
    // reader is given no error pointer, so a message for the caller comes from the tree parser,
    // which reads the same text again from the start.
    return LevelStreamReader::Read(text, out) || ParseLevelsTree(text, out, error);
}

// Reads the whole document into a tree and can therefore name the exact level, row and segment at
// fault. It checks shape only: whether a template id exists and whether a row fits its ring is
// left to LevelChecker, which needs the templates as well.
bool LevelDataLoader::ParseLevelsTree(std::string_view text, std::vector<Level>& out, std::string* error) {
    json root;
    const json* list = nullptr;
    if (!ParseRoot(text, "levels", list, root, error)) return false;
    std::vector<Level> levels;
    levels.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        const json& o = (*list)[i];
        Level level;
        std::string sub;
        // Captures by reference and runs only when a message is built, so it shows the level's
        // name once that has been read and an empty one if the name itself was the fault.
        const auto where = [&] { return fmt::format("level {} (index {}, \"{}\")", i + 1, i, level.levelName); };
        if (!o.is_object()) {
            SetError(error, fmt::format("level {} (index {}) must be an object", i + 1, i));
            return false;
        }
        // The || stops at the first failure, so sub describes one fault. The name may be absent,
        // but the template id may not.
        if (!ReadString(o, "levelName", level.levelName, &sub) ||
            !ReadInt(o, "levelPlatformTypeID", level.levelPlatformTypeID, &sub, true)) {
            SetError(error, fmt::format("{}: {}", where(), sub));
            return false;
        }
        if (!o.contains("levelPlatformsData") || !o["levelPlatformsData"].is_array()) {
            SetError(error, fmt::format("{}: \"levelPlatformsData\" must be an array of rows", where()));
            return false;
        }
        const json& rows = o["levelPlatformsData"];
        level.levelPlatformsData.reserve(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            if (!rows[r].is_string()) {
                SetError(error, fmt::format("{}, row {}: a row must be a string of digits", where(), r));
                return false;
            }
            // Borrows the string held in the tree instead of copying it; the tree outlives the
            // loop.
            const std::string& s = rows[r].get_ref<const std::string&>();
            std::vector<uint8_t> bytes;
            bytes.reserve(s.size());
            for (size_t k = 0; k < s.size(); ++k) {
                // Each digit becomes one segment byte, so "0102" gives 0, 1, 0, 2. Digits above 1
                // are accepted and kept as they are; LevelBytes tells what they mean for a
                // segment.
                if (s[k] < '0' || s[k] > '9') {
                    SetError(error, fmt::format("{}, row {}: segment {} is '{}', not a digit", where(), r, k, s[k]));
                    return false;
                }
                bytes.push_back(static_cast<uint8_t>(s[k] - '0'));
            }
            level.levelPlatformsData.emplace_back(std::move(bytes));
        }
        levels.push_back(std::move(level));
    }
    // Reached only when each level has passed; the levels replace what out held and are not
    // appended to it.
    out = std::move(levels);
    return true;
}

// Accepts an empty list; FirstViolation later refuses any level that names a template which is not
// there.
bool LevelDataLoader::ParseTemplates(std::string_view text, std::vector<LevelPlatformType>& out, std::string* error) {
    json root;
    const json* list = nullptr;
    if (!ParseRoot(text, "templates", list, root, error)) return false;
    std::vector<LevelPlatformType> types;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& o = (*list)[i];
        LevelPlatformType t;
        std::string sub;
        bool ok = o.is_object();
        if (!ok) sub = "must be an object";
        // Once ok is false the rest of the chain is skipped, so sub keeps the first fault. Only
        // elementsAmount is required; an absent name or size keeps the default of
        // LevelPlatformType.
        ok = ok && ReadString(o, "name", t.name, &sub) && ReadInt(o, "elementsAmount", t.elementsAmount, &sub, true) &&
             ReadFloat(o, "innerRadius", t.innerRadius, &sub, 0, kLargestRadius) &&
             ReadFloat(o, "outerRadius", t.outerRadius, &sub, 0, kLargestRadius) &&
             ReadFloat(o, "thickness", t.thickness, &sub, 0, kLargestRadius);
        if (ok && (t.elementsAmount < 1 || t.elementsAmount > 64)) {
            ok = false;
            sub = fmt::format("\"elementsAmount\" is {}; a ring has 1 to 64 segments", t.elementsAmount);
        }
        // The ranges above judge each size alone, and this judges them together, defaults
        // included. An inner and outer radius of 1 are both in range but leave no ring between
        // them, and a thickness of 0 passes its range only to be refused here.
        if (ok && !(t.innerRadius >= 0 && t.outerRadius > t.innerRadius && t.thickness > 0)) {
            ok = false;
            sub = "needs 0 <= innerRadius < outerRadius and a thickness above 0";
        }
        if (!ok) {
            SetError(error, fmt::format("ring template {}: {}", i, sub));
            return false;
        }
        types.push_back(std::move(t));
    }
    out = std::move(types);
    return true;
}

// Follows the pattern of ParseTemplates, but with no required key: an empty object is a valid
// preset with the default white colours. An empty list passes here and is refused by
// FirstViolation.
bool LevelDataLoader::ParsePresets(std::string_view text, std::vector<LevelColorPreset>& out, std::string* error) {
    json root;
    const json* list = nullptr;
    if (!ParseRoot(text, "presets", list, root, error)) return false;
    std::vector<LevelColorPreset> presets;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& o = (*list)[i];
        LevelColorPreset p;
        std::string sub;
        bool ok = o.is_object();
        if (!ok) sub = "must be an object";
        ok = ok && ReadString(o, "name", p.name, &sub) && ReadColor(o, "startColor", p.startColor, &sub) &&
             ReadColor(o, "endColor", p.endColor, &sub) && ReadColor(o, "cameraStartColor", p.cameraStartColor, &sub) &&
             ReadColor(o, "cameraEndColor", p.cameraEndColor, &sub);
        if (!ok) {
            SetError(error, fmt::format("colour preset {}: {}", i, sub));
            return false;
        }
        presets.push_back(std::move(p));
    }
    out = std::move(presets);
    return true;
}

bool LevelDataLoader::ParseProjectData(std::string_view text, ProjectData& out, std::string* error) {
    const auto parsed = eng::JsonFile::Parse(text, "", error);
    if (!parsed) return false;
    const json& o = *parsed;
    if (!o.is_object()) {
        SetError(error, "must be a JSON object of tuning fields");
        return false;
    }
    // Starts from the defaults of ProjectData, so a file may list just the fields it changes. A
    // negative platformsRotationSpeed is within range and turns the tower the other way.
    ProjectData p;
    std::string sub;
    // Ranges well beyond any tuning that plays, and far from where a float overflows.
    const bool ok = ReadBool(o, "isOrthographicCamera", p.isOrthographicCamera, &sub) &&
                    ReadInt(o, "comboStartColums", p.comboStartColums, &sub, false, 0, 1000) &&
                    ReadInt(o, "comboRequireColums", p.comboRequireColums, &sub, false, 1, 1000) &&
                    ReadFloat(o, "comboActiveTime", p.comboActiveTime, &sub, 0, 3600) &&
                    ReadFloat(o, "platformsRotationSpeed", p.platformsRotationSpeed, &sub, -3600, 3600) &&
                    ReadFloat(o, "playerFallTime", p.playerFallTime, &sub, 0, 60) &&
                    ReadFloat(o, "playerSafeTime", p.playerSafeTime, &sub, 0, 60);
    if (!ok) {
        SetError(error, sub);
        return false;
    }
    // The ball divides by comboRequireColums (at least 1 by its range) and this: a zero
    // would make the fire bar fill or drain at once with an infinite step.
    if (!(p.comboActiveTime > 0)) {
        SetError(error, "\"comboActiveTime\" must be above 0");
        return false;
    }
    out = p;
    return true;
}

// Parses the three texts in turn and stops at the first that fails, prefixing the message with
// that file's path. The texts may come from anywhere, as no file is read here.
bool LevelDataLoader::ParseDatabase(std::string_view levelsJson, std::string_view templatesJson,
                                    std::string_view presetsJson, LevelDatabase& out, std::string* error) {
    LevelDatabase db;
    std::string sub;
    if (!ParseTemplates(templatesJson, db.levelPlatformTypes, &sub)) {
        SetError(error, fmt::format("{}.json: {}", kTemplatesPath, sub));
        return false;
    }
    if (!ParsePresets(presetsJson, db.levelColorPresets, &sub)) {
        SetError(error, fmt::format("{}.json: {}", kPresetsPath, sub));
        return false;
    }
    if (!ParseLevels(levelsJson, db.levels, &sub)) {
        SetError(error, fmt::format("{}.json: {}", kLevelsPath, sub));
        return false;
    }
    // Runs last because it compares levels with templates and needs the lists filled. No ring
    // object is attached during parsing, so PartCount measures the rows against elementsAmount.
    if (std::string v = LevelChecker::FirstViolation(db); !v.empty()) {
        SetError(error, fmt::format("{}.json: {}", kLevelsPath, v));
        return false;
    }
    out = std::move(db);
    return true;
}

namespace {

// An asset's text, read within the JSON reader's size limit.
std::optional<std::string> LoadAsset(const eng::Resources& resources, std::string_view path, std::string* error) {
    // The path carries no extension, which is why the messages add .json themselves. An empty
    // result means that the asset was not found.
    const auto file = resources.Resolve(path);
    if (file.empty()) {
        SetError(error, fmt::format("{}.json is missing under {}", path, resources.root().string()));
        return std::nullopt;
    }
    std::string why;
    auto text = eng::JsonFile::ReadText(file, &why);
    // A failed read passes on the reader's reason, and the empty optional then tells the caller to
    // stop.
    if (!text) SetError(error, why);
    return text;
}

}  // namespace

// Fetches the three texts before parsing any, so an absent file is reported ahead of a fault
// inside another. LoadAsset and ParseDatabase both write finished messages, so error is passed
// through without a prefix.
bool LevelDataLoader::LoadDatabase(const eng::Resources& resources, LevelDatabase& out, std::string* error) {
    const auto levels = LoadAsset(resources, kLevelsPath, error);
    if (!levels) return false;
    const auto templates = LoadAsset(resources, kTemplatesPath, error);
    if (!templates) return false;
    const auto presets = LoadAsset(resources, kPresetsPath, error);
    if (!presets) return false;
    return ParseDatabase(*levels, *templates, *presets, out, error);
}

bool LevelDataLoader::LoadProjectData(const eng::Resources& resources, ProjectData& out, std::string* error) {
    const auto text = LoadAsset(resources, kProjectDataPath, error);
    if (!text) return false;
    std::string sub;
    // The parser does not know which file its text came from, so its message goes to sub and gets
    // the path added here.
    if (!ParseProjectData(*text, out, &sub)) {
        SetError(error, fmt::format("{}.json: {}", kProjectDataPath, sub));
        return false;
    }
    return true;
}
