// Level records, their loader and checker, and the shipped level data.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "gameplay/LevelAssets.h"
#include "gameplay/LevelChecker.h"
#include "gameplay/LevelDataLoader.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/LevelStreamReader.h"
#include "platform/store/Resources.h"
#include "platform/core/Engine.h"

namespace {

// "Twelve" leaves out its radii and thickness to exercise the defaults, while "Eight" sets them
// all.
const char* kTemplates = R"({"templates": [
    {"name": "Twelve", "elementsAmount": 12},
    {"name": "Eight", "elementsAmount": 8, "innerRadius": 0.5, "outerRadius": 1.5, "thickness": 0.25}]})";
// A startColor of three numbers must get alpha 1, an endColor of four keeps its own alpha, and "B"
// names no colour at all, so it takes the defaults.
const char* kPresets = R"({"presets": [
    {"name": "A", "startColor": [0, 0, 1], "endColor": [1, 0, 0, 0.5]},
    {"name": "B"}]})";
// Rows may be shorter than their template: level "two" uses the 8-segment ring with rows of 8, 4
// and 1 digits. Only a longer row is refused.
const char* kLevels = R"({"levels": [
    {"levelName": "one", "levelPlatformTypeID": 0, "levelPlatformsData": ["000000000000", "110000000000"]},
    {"levelName": "two", "levelPlatformTypeID": 1, "levelPlatformsData": ["00000001", "2222", "1"]}]})";

// Builds three levels with template ids 0, 1, 0 and one row of four normal segments each. Nothing
// is linked here; that is left to Init. The level count of 3 also serves as a marker in the tests
// that expect a failed parse to leave its target alone.
LevelDatabase ThreeLevels(int presets) {
    LevelDatabase db;
    db.levelPlatformTypes.resize(2);
    db.levelPlatformTypes[0].elementsAmount = 12;
    db.levelPlatformTypes[1].elementsAmount = 8;
    db.levelColorPresets.resize(static_cast<size_t>(presets));
    for (int i = 0; i < 3; ++i) {
        Level l;
        l.levelPlatformTypeID = i % 2;
        l.levelPlatformsData.emplace_back(std::vector<uint8_t>(4, 0));
        db.levels.push_back(std::move(l));
    }
    return db;
}

// Levels as text, for comparing two parses field by field.
std::string Describe(const std::vector<Level>& levels) {
    // Each row ends in a comma, so rows "01","1" and "011" give different text. Level "two" of
    // kLevels becomes "two|1|00000001,2222,1," and a line break. The drawn colour and the linked
    // pointers are left out, since parsing isn't what sets them.
    std::string out;
    for (const Level& l : levels) {
        out += l.levelName + "|" + std::to_string(l.levelPlatformTypeID) + "|";
        for (const auto& row : l.levelPlatformsData) {
            for (uint8_t b : row.data) out += static_cast<char>('0' + b);
            out += ',';
        }
        out += '\n';
    }
    return out;
}

}  // namespace

TEST(LevelDatabaseTest, InitLinksTemplatesAndGetLevelDrawsAPreset) {
    eng::Engine engine{eng::EngineOptions{}};
    LevelDatabase db = ThreeLevels(5);
    db.Init();
    // The links are addresses of elements in the database's own vectors, so resizing
    // levelPlatformTypes after Init could leave them dangling.
    EXPECT_EQ(db.levels[0].levelPlatformType, &db.levelPlatformTypes[0]);
    EXPECT_EQ(db.levels[1].levelPlatformType, &db.levelPlatformTypes[1]);

    std::set<int> drawn;
    // Sixty draws make a missing preset very unlikely: if the five are equally likely, the chance
    // that at least one never comes up is about 5 * 0.8^60, under one in 100,000.
    for (int i = 0; i < 60; ++i) {
        Level* l = db.GetLevel(0);
        ASSERT_EQ(l, &db.levels[0]);
        ASSERT_GE(l->colorIdx, 0);
        ASSERT_LT(l->colorIdx, 5);
        EXPECT_EQ(l->levelColorPreset, &db.levelColorPresets[static_cast<size_t>(l->GetColorIdx())]);
        drawn.insert(l->colorIdx);
    }
    EXPECT_EQ(drawn.size(), 5u) << "every call draws again";

    // Gives the last level a known colour, so that the two out-of-range calls below can be seen to
    // leave it alone. Clamping index 3 to the last level and drawing for it could change this
    // pair.
    db.levels[2].SetColorIdx(3);
    db.levels[2].levelColorPreset = &db.levelColorPresets[3];
    EXPECT_EQ(db.GetLevel(3), nullptr);   // one past the end: the end-of-levels signal
    EXPECT_EQ(db.GetLevel(-1), nullptr);  // never an index before the start
    EXPECT_EQ(db.levels[2].colorIdx, 3);
    EXPECT_EQ(db.levels[2].levelColorPreset, &db.levelColorPresets[3]);
}

TEST(LevelDatabaseTest, OnePresetIsAlwaysPresetZeroAndABadTemplateIdLinksNothing) {
    eng::Engine engine{eng::EngineOptions{}};
    LevelDatabase db = ThreeLevels(1);
    // With two templates the valid ids are 0 and 1, so 2 is the first bad one. Init must leave the
    // pointer null, and code that follows it has to allow for that.
    db.levels[2].levelPlatformTypeID = 2;
    db.Init();
    EXPECT_EQ(db.levels[2].levelPlatformType, nullptr);
    // i % 3 visits all three levels, including the one without a template, which GetLevel must
    // still return.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(db.GetLevel(i % 3)->colorIdx, 0);
}

TEST(LevelDataLoaderTest, ReadsRowsTemplatesPresetsAndTuning) {
    LevelDatabase db;
    std::string error;
    // Asserted, because the lines below index into the parsed vectors.
    ASSERT_TRUE(LevelDataLoader::ParseDatabase(kLevels, kTemplates, kPresets, db, &error)) << error;
    ASSERT_EQ(db.levels.size(), 2u);
    EXPECT_EQ(db.levels[1].levelName, "two");
    EXPECT_EQ(db.levels[1].levelPlatformTypeID, 1);
    ASSERT_EQ(db.levels[1].levelPlatformsData.size(), 3u);
    // Digits are stored as their values, so '1' becomes the byte 1 and not its character code.
    EXPECT_EQ(db.levels[0].levelPlatformsData[1].data, (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(db.levels[1].levelPlatformsData[1].data, (std::vector<uint8_t>{2, 2, 2, 2}));
    EXPECT_EQ(db.levelPlatformTypes[1].elementsAmount, 8);
    EXPECT_FLOAT_EQ(db.levelPlatformTypes[1].thickness, 0.25f);
    EXPECT_FLOAT_EQ(db.levelPlatformTypes[0].outerRadius, 1.6f);  // default
    EXPECT_EQ(db.levelColorPresets[0].startColor, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(db.levelColorPresets[0].endColor, glm::vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(db.levelColorPresets[1].cameraEndColor, glm::vec4(1, 1, 1, 1));  // opaque white by default

    ProjectData p;
    // Only two keys are given. A key that is absent is no error and leaves the record's default in
    // place.
    ASSERT_TRUE(LevelDataLoader::ParseProjectData(R"({"comboRequireColums": 10, "playerFallTime": 0.08})", p, &error));
    EXPECT_EQ(p.comboRequireColums, 10);
    EXPECT_FLOAT_EQ(p.playerFallTime, 0.08f);
    EXPECT_EQ(p.comboStartColums, 2);  // the rest keeps the defaults
    EXPECT_FLOAT_EQ(p.platformsRotationSpeed, 60.0f);
    EXPECT_FALSE(p.isOrthographicCamera);
}

TEST(LevelDataLoaderTest, RefusesBrokenDataNamingTheFaultAndLoadsNothing) {
    struct Case {
        const char* what;
        std::string levels, templates, presets;
        // Searched for anywhere in the error, so a case may give just the part that matters.
        std::string message;  // a fragment of the error
    };
    // Valid inputs for the parts a case doesn't break, so each failure has a single cause.
    const std::string T = kTemplates, P = kPresets;
    // Messages give a level both by its number from 1 and by its index from 0, while rows and
    // segments count from 0: in "01x" the bad character is segment 2. Columns count from 1, so the
    // first bracket past the 64-level limit is reported at column 65. The radius 1e39 is a valid
    // double but beyond the largest float, about 3.4e38, and is caught by the range check.
    const Case cases[] = {
        {"template id past the list",
         R"({"levels": [{"levelName": "a", "levelPlatformTypeID": 0, "levelPlatformsData": ["0"]},
                        {"levelName": "b", "levelPlatformTypeID": 2, "levelPlatformsData": ["0"]}]})",
         T, P, "level 2 (index 1, \"b\"): levelPlatformTypeID 2 is not a ring template (there are 2)"},
        {"negative template id",
         R"({"levels": [{"levelName": "a", "levelPlatformTypeID": -1, "levelPlatformsData": ["0"]}]})", T, P,
         "levelPlatformTypeID -1"},
        {"row longer than the template",
         R"({"levels": [{"levelName": "e", "levelPlatformTypeID": 1, "levelPlatformsData": ["0", "000000000"]}]})", T,
         P, "level 1 (index 0, \"e\"), row 1: 9 segments, but ring template 1 (\"Eight\") has 8"},
        {"not a digit",
         R"({"levels": [{"levelName": "x", "levelPlatformTypeID": 0, "levelPlatformsData": ["0", "0", "01x"]}]})", T, P,
         "level 1 (index 0, \"x\"), row 2: segment 2 is 'x', not a digit"},
        {"row of numbers", R"({"levels": [{"levelPlatformTypeID": 0, "levelPlatformsData": [[0, 1]]}]})", T, P,
         "row 0: a row must be a string of digits"},
        {"no rows", R"({"levels": [{"levelName": "z", "levelPlatformTypeID": 0, "levelPlatformsData": []}]})", T, P,
         "level 1 (index 0, \"z\"): has no row"},
        {"missing template id", R"({"levels": [{"levelName": "m", "levelPlatformsData": ["0"]}]})", T, P,
         "\"levelPlatformTypeID\" is missing"},
        {"no level", R"({"levels": []})", T, P, "has no level"},
        {"no preset", kLevels, T, R"({"presets": []})", "no colour preset"},
        {"colour out of range", kLevels, T, R"({"presets": [{"startColor": [2, 0, 0]}]})", "colour preset 0"},
        {"template without segments", kLevels, R"({"templates": [{"name": "n", "elementsAmount": 0}]})", P,
         "ring template 0"},
        {"not JSON", "{levels", T, P, "levels.json: line 1, column 2: not valid JSON"},
        {"nested past the limit", std::string(100000, '[') + std::string(100000, ']'), T, P,
         "levels.json: line 1, column 65: values nest deeper than 64 levels"},
        {"radius past float", kLevels, R"({"templates": [{"elementsAmount": 8, "outerRadius": 1e39}]})", P,
         "ring template 0: \"outerRadius\" must be a number from 0 to 100"},
        {"no level list", R"({"level": []})", T, P, "needs an object with an array \"levels\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target starts with three levels, a count that no case's own level list has, so a
        // parse that replaced the list before failing would show in the size.
        LevelDatabase db = ThreeLevels(1);
        std::string error;
        EXPECT_FALSE(LevelDataLoader::ParseDatabase(c.levels, c.templates, c.presets, db, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(db.levels.size(), 3u) << "the target is left as it was";
    }
}

TEST(LevelDataLoaderTest, TheOnePassReaderGivesTheTreeParsesLevelsOrGivesUp) {
    struct Case {
        const char* what;
        std::string text;
        // False doesn't mean that the text is invalid. Some of those cases are good JSON that the
        // one-pass reader declines, such as an escape in a name or a repeated key; ParseLevels
        // must then give what the tree parse gives.
        bool streamed;  // read in one pass, or left to the tree parse
    };
    // Holds the key and its closed array but not the level's closing brace, which is why the cases
    // append "}]}" after it.
    const std::string row = R"("levelPlatformsData": ["0", "0110"])";
    // The int32 limits are tested from both sides: -2147483648 is read in one pass, while
    // 2147483648, one more than the maximum, makes the reader give up. Numbers written as 1.0 or
    // 1e0 are declined for their form, although their value is whole.
    const Case cases[] = {
        {"the generator's shape", kLevels, true},
        {"other root keys and odd spacing",
         "\t{ \"generator\" :\"x\",\r\n\"n\": -7, \"levels\":[ {\"levelPlatformTypeID\" : 3 ," + row + "} ] }\n", true},
        {"no name, an empty row list", R"({"levels": [{"levelPlatformTypeID": 0, "levelPlatformsData": []}]})", true},
        {"the smallest type id", R"({"levels": [{"levelPlatformTypeID": -2147483648, )" + row + "}]}", true},
        {"an escape in a name", R"({"levels": [{"levelName": "a\"b", "levelPlatformTypeID": 0, )" + row + "}]}", false},
        {"a name beyond ASCII", R"({"levels": [{"levelName": "Ã©", "levelPlatformTypeID": 0, )" + row + "}]}", false},
        {"a key twice, the last one counts",
         R"({"levels": [{"levelPlatformTypeID": 0, "levelPlatformTypeID": 1, )" + row + "}]}", false},
        {"the list twice", R"({"levels": [], "levels": [{"levelPlatformTypeID": 0, )" + row + "}]})", false},
        {"another key in a level", R"({"levels": [{"levelPlatformTypeID": 0, "x": [1], )" + row + "}]}", false},
        {"a fraction", R"({"levels": [{"levelPlatformTypeID": 1.0, )" + row + "}]}", false},
        {"an exponent", R"({"levels": [{"levelPlatformTypeID": 1e0, )" + row + "}]}", false},
        {"past int32", R"({"levels": [{"levelPlatformTypeID": 2147483648, )" + row + "}]}", false},
        {"a leading zero", R"({"levels": [{"levelPlatformTypeID": 01, )" + row + "}]}", false},
        {"a root value of another kind", R"({"generator": null, "levels": []})", false},
        {"something after the root", std::string(kLevels) + " x", false},
        {"a row with a letter", R"({"levels": [{"levelPlatformTypeID": 0, "levelPlatformsData": ["0a"]}]})", false},
        {"no type id", R"({"levels": [{"levelName": "m", "levelPlatformsData": ["0"]}]})", false},
        {"not JSON", "{levels", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each vector starts with one default level, so output that was never touched still has
        // size 1.
        std::vector<Level> streamed(1), tree(1), combined(1);
        EXPECT_EQ(LevelStreamReader::Read(c.text, streamed), c.streamed);
        std::string treeError, error;
        // The tree parse is the reference. ParseLevels must match it in result, error text and
        // levels, whether or not the one-pass reader took the text, so callers can't tell which
        // path ran.
        const bool treeOk = LevelDataLoader::ParseLevelsTree(c.text, tree, &treeError);
        EXPECT_EQ(LevelDataLoader::ParseLevels(c.text, combined, &error), treeOk);
        EXPECT_EQ(error, treeError);
        EXPECT_EQ(Describe(combined), Describe(tree));
        if (c.streamed) {
            EXPECT_EQ(Describe(streamed), Describe(tree));
        } else {
            EXPECT_EQ(streamed.size(), 1u) << "nothing written when it gives up";
        }
    }
    // The shipped list is read in one pass, to the same levels.
    const eng::Resources resources(eng::Resources::DefaultRoot());
    // The text may be absent, so it is asserted before it is dereferenced.
    const auto text = resources.LoadText(LevelDataLoader::kLevelsPath);
    ASSERT_TRUE(text);
    std::vector<Level> streamed, tree;
    ASSERT_TRUE(LevelStreamReader::Read(*text, streamed));
    std::string error;
    ASSERT_TRUE(LevelDataLoader::ParseLevelsTree(*text, tree, &error)) << error;
    // Keeps the comparison below from passing on two empty lists.
    EXPECT_GE(streamed.size(), 100u);
    EXPECT_EQ(Describe(streamed), Describe(tree));
}

TEST(LevelDataLoaderTest, RefusesTuningThatWouldDivideByZero) {
    // Numbers fail at different stages. 1e400 is beyond a double, so reading the JSON already
    // fails, at column 25, the number's last character. 1e39 fits a double and is refused by the
    // field's own range, as is 3000000000, which wouldn't fit an int32 either.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"comboRequireColums": 0})", "comboRequireColums"},
        {R"({"comboActiveTime": 0})", "comboActiveTime"},
        {R"({"playerSafeTime": -1})", "\"playerSafeTime\" must be a number from 0 to 60"},
        {R"({"platformsRotationSpeed": 1e39})", "\"platformsRotationSpeed\" must be a number from -3600 to 3600"},
        {R"({"comboStartColums": 3000000000})", "\"comboStartColums\" must be a whole number from 0 to 1000"},
        {R"({"comboActiveTime": 1e400})", "line 1, column 25: a number is too large"},
        {R"({"comboStartColums": 2.5})", "whole number"},
        {R"({"isOrthographicCamera": 1})", "true or false"},
        {R"([1, 2])", "JSON object"},
    };
    for (const auto& [json, fragment] : cases) {
        ProjectData p;
        // A marker value: the first case supplies 0 for this same field, so writing it before the
        // check would be seen below.
        p.comboRequireColums = 7;
        std::string error;
        EXPECT_FALSE(LevelDataLoader::ParseProjectData(json, p, &error)) << json;
        EXPECT_NE(error.find(fragment), std::string::npos) << error;
        EXPECT_EQ(p.comboRequireColums, 7);
    }
}

TEST(LevelCheckerTest, ContentRuleWantsANormalSegmentInEveryRow) {
    // All rows start as zeros, so the content rule passes until the bad row is added.
    LevelDatabase db = ThreeLevels(1);
    EXPECT_EQ(LevelChecker::FirstContentViolation(db), "");
    db.levels[1].levelName = "late";
    // A row without any 0. The 2 doesn't count as a normal segment, and the row is reported as row
    // 1 because the level already had row 0.
    db.levels[1].levelPlatformsData.emplace_back(std::vector<uint8_t>{1, 1, 2, 1});
    EXPECT_EQ(LevelChecker::FirstViolation(db), "");  // the game itself copes
    EXPECT_EQ(LevelChecker::FirstContentViolation(db), "level 2 (index 1, \"late\"), row 1: no normal segment");
}

namespace {

// Rows of 12 segments, listed top first as the ball meets them (the level stores them
// bottom first).
Level LevelFromTop(const std::vector<std::vector<uint8_t>>& topFirst) {
    // Copies the rows in reverse, so Open(3) + kGate is stored with the gate's second ring at
    // index 0 and the open rings last. Only the rows are set: the template id keeps its default
    // and no template is linked, which is why the tests pass the segment count 12 themselves.
    Level l;
    for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it) l.levelPlatformsData.emplace_back(*it);
    return l;
}
std::vector<std::vector<uint8_t>> Open(int n) {
    return std::vector<std::vector<uint8_t>>(static_cast<size_t>(n), std::vector<uint8_t>(12, 0));
}
// Marks count segments as obstacles from the given one on, wrapping past segment 11. Arc(0, 7)
// covers 0 to 6 and Arc(6, 7) covers 6 to 11 and then 0. Together they cover the whole ring and
// share segments 0 and 6, which makes the pair a gate.
std::vector<uint8_t> Arc(int from, int count) {
    std::vector<uint8_t> row(12, 0);
    for (int k = 0; k < count; ++k) row[static_cast<size_t>((from + k) % 12)] = 1;
    return row;
}
// Takes the left side by value and appends to that copy, so shared rows such as kGate are never
// changed and longer towers can be chained from left to right.
std::vector<std::vector<uint8_t>> operator+(std::vector<std::vector<uint8_t>> a,
                                            const std::vector<std::vector<uint8_t>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Two rings whose obstacle arcs overlap at both ends: no turn of the tower lets a held ball by.
const std::vector<std::vector<uint8_t>> kGate{Arc(0, 7), Arc(6, 7)};

}  // namespace

TEST(LevelCheckerTest, OneHoldModel) {
    // Default-constructed, which stands for the shipped values only as long as the last test in
    // this file finds the two equal.
    const ProjectData tuning;  // the shipped values: fire after 22 smashes, 2.5 s of burn
    // Three open rings are far short of the 22 smashes that start the fire, so an early gate stops
    // the ball; exactly 22 are enough to burn through it. In the last case the first gate is
    // burnt, and the 50 rings that follow each have an obstacle arc but leave segments 7 to 11
    // open, so it is the second gate, met after the burn, that decides.
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> rows;
        bool cleared;
    } cases[] = {
        {"an open tower", Open(30), true},
        {"a gate under the top", Open(3) + kGate + Open(30), false},
        {"one arc leaves most turns through", Open(3) + std::vector<std::vector<uint8_t>>{Arc(0, 3)} + Open(10), true},
        {"a full bar burns through a gate", Open(22) + kGate + Open(5), true},
        {"the burn is over before a later gate", Open(22) + Open(60) + kGate, false},
        {"a gate beyond the burn",
         Open(22) + kGate + Open(5) + std::vector<std::vector<uint8_t>>(50, Arc(0, 7)) + kGate, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LevelChecker::ClearedInOneHold(LevelFromTop(c.rows), 12, tuning), c.cleared);
    }
}

TEST(LevelCheckerTest, PlayRulesFailOnAFixtureThatBreaksThem) {
    const ProjectData tuning;
    LevelDatabase db;
    db.levelPlatformTypes.resize(1);
    db.levelPlatformTypes[0].elementsAmount = 12;
    db.levelColorPresets.resize(1);
    // Good levels: the first ten may be open towers; later ones have a gate and a fire run.
    for (int i = 0; i < 12; ++i) db.levels.push_back(LevelFromTop(i < 10 ? Open(30) : Open(3) + kGate + Open(25)));
    // The unchanged set has to pass first, so that each copy below fails because of its one
    // replaced level.
    EXPECT_EQ(LevelChecker::FirstPlayViolation(db, tuning), "");

    LevelDatabase noFire = db;
    // 43 rings in all, but the single obstacle segment splits them into two runs of 21, one short
    // of 22. This level is among the first ten, which shows that their exemption doesn't extend to
    // the fire rule.
    noFire.levels[7] = LevelFromTop(Open(21) + std::vector<std::vector<uint8_t>>{Arc(0, 1)} + Open(21));
    noFire.levels[7].levelName = "short runs";
    EXPECT_EQ(
        LevelChecker::FirstPlayViolation(noFire, tuning),
        "level 8 (index 7, \"short runs\"): no run of 22 open rings, so fire mode cannot be reached (longest 21)");

    LevelDatabase oneHold = db;
    // Forty open rings satisfy the fire rule, which leaves the one-hold rule as the one to fail.
    oneHold.levels[11] = LevelFromTop(Open(40));
    oneHold.levels[11].levelName = "open";
    EXPECT_EQ(LevelChecker::FirstPlayViolation(oneHold, tuning),
              "level 12 (index 11, \"open\"): can be cleared in one hold");
    // The first ten are exempt from the one-hold rule.
    EXPECT_FALSE(LevelChecker::ClearedInOneHold(db.levels[10], 12, tuning));
    // Index 9 is the tenth level and the last exempt one: it can be cleared in one hold, yet the
    // set passed above. Index 10 is the first that needs its gate.
    EXPECT_TRUE(LevelChecker::ClearedInOneHold(db.levels[9], 12, tuning));
}

TEST(ShippedLevelsTest, PassTheCheckerAndRampFromAnOpenTowerToLongDenseOnes) {
    eng::Engine engine{eng::EngineOptions{}};
    // LevelAssets is reached through static calls and keeps what it loaded, so it is reset here to
    // force a fresh load and again at the end, so that later tests don't inherit this data. The
    // references taken from it below must not be used after that last reset.
    LevelAssets::ResetForTests();
    ASSERT_TRUE(LevelAssets::EnsureLoaded()) << LevelAssets::Error();
    const LevelDatabase& db = *LevelAssets::Database();
    EXPECT_EQ(LevelChecker::FirstContentViolation(db), "");
    EXPECT_EQ(LevelChecker::FirstPlayViolation(db, *LevelAssets::Tuning()), "");
    ASSERT_GE(db.levels.size(), 100u);
    EXPECT_GE(db.levelColorPresets.size(), 16u);
    // Counts distinct values, so several templates with the same number of segments would not
    // satisfy the check.
    std::set<int> segmentCounts;
    for (const auto& t : db.levelPlatformTypes) segmentCounts.insert(t.elementsAmount);
    EXPECT_GE(segmentCounts.size(), 2u);
    std::set<int> usedTypes;
    for (const auto& l : db.levels) usedTypes.insert(l.levelPlatformTypeID);
    EXPECT_GE(usedTypes.size(), 2u);

    // The share of bytes equal to 1 among all bytes; a 2 adds to the total but not to the
    // obstacles. Rows 1100 and 0200 give 2 of 8, or 0.25. A level without any bytes would give
    // 0/0, a NaN, so this relies on each level having segments.
    const auto obstacleShare = [](const Level& l) {
        size_t ob = 0, all = 0;
        for (const auto& row : l.levelPlatformsData) {
            ob += static_cast<size_t>(std::count(row.data.begin(), row.data.end(), 1));
            all += row.data.size();
        }
        return static_cast<double>(ob) / static_cast<double>(all);
    };
    EXPECT_EQ(obstacleShare(db.levels[0]), 0.0) << "a new player wins the first level by holding";
    EXPECT_LE(db.levels[0].levelPlatformsData.size(), 12u);
    const Level& last = db.levels.back();
    EXPECT_GE(last.levelPlatformsData.size(), 60u);
    EXPECT_GT(obstacleShare(last), 0.45);
    // Difficulty rises on the whole: each quarter of the levels is denser and longer than the one before.
    const size_t q = db.levels.size() / 4;
    // Starting at -1 lets the first quarter pass even with no obstacles, since the comparison is
    // strict. For rows 0 is low enough, as a level has at least one.
    double prevShare = -1, prevRows = 0;
    for (size_t k = 0; k < 4; ++k) {
        double share = 0, rows = 0;
        for (size_t i = k * q; i < (k + 1) * q; ++i) {
            share += obstacleShare(db.levels[i]);
            rows += static_cast<double>(db.levels[i].levelPlatformsData.size());
        }
        EXPECT_GT(share, prevShare) << "quarter " << k;
        EXPECT_GT(rows, prevRows) << "quarter " << k;
        prevShare = share;
        prevRows = rows;
    }
    // The shipped tuning is the default record.
    const ProjectData& p = *LevelAssets::Tuning();
    // The other tests here use a default ProjectData in place of the shipped one. If the shipped
    // tuning is changed, the defaults must change with it, or those tests would check levels
    // against values the game doesn't use.
    const ProjectData defaults;
    EXPECT_EQ(p.comboStartColums, defaults.comboStartColums);
    EXPECT_EQ(p.comboRequireColums, defaults.comboRequireColums);
    EXPECT_FLOAT_EQ(p.comboActiveTime, defaults.comboActiveTime);
    EXPECT_FLOAT_EQ(p.platformsRotationSpeed, defaults.platformsRotationSpeed);
    EXPECT_FLOAT_EQ(p.playerFallTime, defaults.playerFallTime);
    EXPECT_FLOAT_EQ(p.playerSafeTime, defaults.playerSafeTime);
    EXPECT_EQ(p.isOrthographicCamera, defaults.isOrthographicCamera);
    LevelAssets::ResetForTests();
}
