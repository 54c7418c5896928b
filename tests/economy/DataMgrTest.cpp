// Loading the reward and currency tables: fields read as text, and a broken table file
// stopping start-up with a message that names the file and the fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "economy/DataMgr.h"

namespace {

namespace fs = std::filesystem;

// An assets directory of its own, so each case can ship its own table files.
class DataMgrTest : public ::testing::Test {
protected:
    // Every test starts from two small valid tables and overwrites only the one it is about. The
    // process id keeps test processes running at the same time apart, and removing the directory
    // first clears what an earlier process with the same id left. The tables in DataMgr are
    // static, so they are reset here and again in the destructor, or one test's records would
    // reach the next.
    DataMgrTest() {
        root_ = fs::path(::testing::TempDir()) / ("datamgr-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "JsonFile");
        Write("Money", R"([{"key": "USD", "flag": "$", "ratio": 1}])");
        Write("Reward",
              R"([{"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": 0.5}])");
        DataMgr::ResetForTests();
    }
    ~DataMgrTest() override {
        DataMgr::ResetForTests();
        fs::remove_all(root_);
    }
    // Replaces the whole table file. The stream is a temporary that closes at the end of the
    // statement, so the text is complete on disk when this returns. Binary mode keeps the bytes as
    // given, which the byte-order mark test needs.
    void Write(const std::string& table, const std::string& text) {
        std::ofstream(root_ / "JsonFile" / (table + ".json"), std::ios::binary) << text;
    }
    // Built on first use, so a test can write its tables before the engine exists, and a test that
    // makes its own engine never creates this one.
    eng::Engine& engine() {
        if (!engine_) {
            eng::EngineOptions o;
            o.headless = true;
            o.assetsDir = root_;
            engine_ = std::make_unique<eng::Engine>(o);
        }
        return *engine_;
    }

    fs::path root_;
    std::unique_ptr<eng::Engine> engine_;
};

// Makes its own engine without an assetsDir, so the small tables written by the fixture are not
// the ones read.
TEST_F(DataMgrTest, ShippedTablesLoad) {
    eng::EngineOptions o;
    o.headless = true;  // assets from $ZINDLE_ASSETS or the source tree
    eng::Engine e(o);
    std::string error;
    ASSERT_TRUE(DataMgr::Init(&error)) << error;
    // The play test walks reward ids 1 to 23, so a change in the number of shipped rewards
    // concerns that test too.
    EXPECT_EQ(DataMgr::s_RewardPoolList.size(), 23u);
    ASSERT_TRUE(DataMgr::s_MoneyData.count("USD"));
    EXPECT_EQ(DataMgr::s_MoneyData.at("USD").m_Flag, "$");
    EXPECT_EQ(DataMgr::s_MoneyData.at("USD").m_Ratio, 1.0f);
    EXPECT_EQ(e.log().errorCount(), 0u);
}

// The first two records hold the same values, once as numbers and once as text, and must load
// alike. The other two try the edges: -1, the largest 32-bit integer, "-0", exponents in either
// case, and extra fields holding a nested list or null, which must not disturb the load.
TEST_F(DataMgrTest, NumbersGivenAsTextLoadExactlyLikeNumbers) {
    Write("Reward", R"([
      {"id": 1, "pool_id": 2, "day_limit": 3, "life_limit": 40, "reward_type": 1, "value": 0.10},
      {"id": "2", "pool_id": "2", "day_limit": "3", "life_limit": "40", "reward_type": "1", "value": "0.10"},
      {"id": 3, "pool_id": 7, "day_limit": -1, "life_limit": 2147483647, "reward_type": 5, "value": 1E2, "note": [1, {"a": 2}], "x": null},
      {"id": "4", "pool_id": "7", "day_limit": "0", "life_limit": "-0", "reward_type": "2", "value": "1e2"}
    ])");
    Write("Money", R"([{"key": "EUR", "flag": "\u20ac", "ratio": "0.92"}, {"key": "X", "flag": 5, "ratio": 3}])");
    // Init is given no directory, so the engine that carries the assets path has to exist before
    // it is called.
    engine();
    std::string error;
    ASSERT_TRUE(DataMgr::Init(&error)) << error;
    const auto& list = DataMgr::s_RewardPoolList;
    ASSERT_EQ(list.size(), 4u);
    // The id is left out on purpose, because the two records compared have ids 1 and 2.
    const auto same = [](const CRewardPool& a, const CRewardPool& b) {
        return a.m_PoolID == b.m_PoolID && a.m_DayLimit == b.m_DayLimit && a.m_LifeLimit == b.m_LifeLimit &&
               a.m_RewardType == b.m_RewardType && a.m_Value == b.m_Value;
    };
    EXPECT_EQ(list[1].m_ID, 2);
    EXPECT_TRUE(same(list[0], list[1]));
    // The comparison is exact: 0.10 must end as the very same value as the literal 0.1f, with no
    // rounding on the way.
    EXPECT_EQ(list[0].m_Value, 0.1f);
    EXPECT_TRUE(list[0].IsMoney());
    EXPECT_EQ(list[2].m_Value, 100.0f);
    EXPECT_EQ(list[2].m_DayLimit, -1);
    EXPECT_EQ(list[2].m_LifeLimit, 2147483647);
    EXPECT_FALSE(list[2].IsMoney());  // any type but 1 is coins
    EXPECT_EQ(list[3].m_ID, 4);
    EXPECT_EQ(list[3].m_PoolID, 7);
    EXPECT_EQ(list[3].m_Value, 100.0f);
    ASSERT_EQ(DataMgr::s_MoneyData.size(), 2u);
    EXPECT_EQ(DataMgr::s_MoneyData.at("EUR").m_Flag, "\xE2\x82\xAC");
    EXPECT_EQ(DataMgr::s_MoneyData.at("EUR").m_Ratio, 0.92f);
    // Text fields accept numbers as well: the flag 5 is stored as the text "5".
    EXPECT_EQ(DataMgr::s_MoneyData.at("X").m_Flag, "5");
}

// Each case breaks one table, leaves the other valid, and expects Init to fail with a message that
// holds the file name and the fault. The table is put right at the end of each round, so a case
// never sees the damage of the one before.
TEST_F(DataMgrTest, BrokenTableFileStopsStartUpNamingFileAndFault) {
    // One valid record without the list brackets, so cases can place it in a cut-off list, use it
    // bare as the root, or put a bad entry after it.
    const std::string ok =
        R"({"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": 0.5})";
    struct Case {
        const char* table;
        std::string text;  // empty: the file is missing
        const char* fault;
    };
    // The fault is only a part of the message, so the wording around it may change. Entries and
    // records count from 1: in a list of the good record and 7, the 7 is entry 2. 3000000000 is a
    // whole number but above 2147483647, and 1e999 is beyond a double. The last case nests 100000
    // lists, where a reader recursing without a limit could exhaust the stack; the limit of 64
    // must end it with a message instead.
    const Case cases[] = {
        {"Reward", "", "missing"},
        {"Money", "", "missing"},
        {"Reward", "[" + ok + ",", "not valid JSON"},
        {"Reward", ok, "root is a record"},
        {"Reward", "5", "root is a single value"},
        {"Reward", "[" + ok + ", 7]", "entry 2 is a single value"},
        {"Reward", "[" + ok + ", [1]]", "entry 2 is a list"},
        {"Reward", R"([{"id": 4, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": 1}])",
         "record 1 (id 4) has no field \"pool_id\""},
        {"Reward", R"([{"id": 1, "pool_id": 1, "day_limit": "abc", "life_limit": 1, "reward_type": 1, "value": 1}])",
         "field \"day_limit\" is \"abc\", not a whole number"},
        {"Reward", R"([{"id": 1.5, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": 1}])",
         "field \"id\" is \"1.5\""},
        {"Reward",
         R"([{"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 3000000000, "reward_type": 1, "value": 1}])",
         "field \"life_limit\" is \"3000000000\""},
        {"Reward", R"([{"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": "1,5"}])",
         "field \"value\" is \"1,5\", not a decimal number"},
        {"Reward", R"([{"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": "nan"}])",
         "field \"value\" is \"nan\""},
        {"Reward", R"([{"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": "1e999"}])",
         "field \"value\" is \"1e999\""},
        {"Reward", R"([{"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": true, "value": 1}])",
         "field \"reward_type\" is not a text or a number"},
        // Signs and blanks around a number are refused, not trimmed: the cash service reads
        // the table by the same rules, and " 1" must not mean 1 to one and nothing to the other.
        {"Reward", R"([{"id": "+1", "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": 1}])",
         "field \"id\" is \"+1\", not a whole number"},
        {"Reward", R"([{"id": " 1", "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": 1}])",
         "field \"id\" is \" 1\", not a whole number"},
        {"Reward", R"([{"id": 1, "pool_id": "7 ", "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": 1}])",
         "field \"pool_id\" is \"7 \""},
        {"Reward", R"([{"id": 1, "pool_id": 1, "day_limit": 1, "life_limit": 1, "reward_type": 1, "value": "+0.5"}])",
         "field \"value\" is \"+0.5\", not a decimal number"},
        {"Money", R"([{"key": "USD", "flag": "$", "ratio": " 1"}])", "field \"ratio\" is \" 1\""},
        {"Money", R"([{"key": "USD", "flag": "$", "ratio": 1}, {"key": "USD", "flag": "US$", "ratio": 1}])",
         "record 2 (key \"USD\") repeats the currency key"},
        {"Money", R"([{"key": "USD", "ratio": 1}])", "has no field \"flag\""},
        {"Money", R"([{"key": "USD", "flag": "$", "ratio": 0}])",
         "record 1 (key \"USD\"), field \"ratio\" is out of range; it must be above 0 up to 1e9"},
        {"Money", R"([{"key": "USD", "flag": "$", "ratio": -0.5}])", "field \"ratio\" is out of range"},
        {"Reward", "[{\"note\": " + std::string(100000, '[') + std::string(100000, ']') + "}]",
         "values nest deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + ": " + c.text);
        const fs::path file = root_ / "JsonFile" / (std::string(c.table) + ".json");
        // An empty text stands for a missing file, so the good file from the set-up or the last
        // round has to be removed.
        if (c.text.empty())
            fs::remove(file);
        else
            Write(c.table, c.text);

        eng::EngineOptions o;
        o.headless = true;
        o.assetsDir = root_;
        // A new engine for each case brings its own log, so the error checks below cannot be met
        // by a message from an earlier case.
        eng::Engine e(o);
        DataMgr::ResetForTests();
        // The list is filled by hand after the reset, because an empty list would stay empty even
        // if a failed load never cleared it.
        DataMgr::s_RewardPoolList = {CRewardPool(1, 1, 1, 1, 1, 1)};  // no stale table may survive
        std::string error;
        EXPECT_FALSE(DataMgr::Init(&error));
        EXPECT_NE(error.find(std::string(c.table) + ".json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        // The log must hold the same text that was returned through the pointer, not just some
        // error.
        EXPECT_TRUE(e.log().Contains(error)) << "the message also goes to the error log";
        EXPECT_GE(e.log().errorCount(), 1u);
        // In a Money case the Reward file is valid, so nothing is required of the reward list
        // there.
        if (std::string(c.table) == "Reward") {
            EXPECT_TRUE(DataMgr::s_RewardPoolList.empty());
        }

        // Restore a good file for the next case.
        if (std::string(c.table) == "Money")
            Write("Money", R"([{"key": "USD", "flag": "$", "ratio": 1}])");
        else
            Write("Reward", "[" + ok + "]");
    }
}

TEST_F(DataMgrTest, EmptyTablesLoadAsEmpty) {
    // Well-formed but empty: the loader does not judge the contents (the table check does).
    Write("Reward", " [ ] ");
    // The three bytes before the brackets are the UTF-8 byte-order mark, which must be skipped and
    // not reported as bad JSON.
    Write("Money", "\xEF\xBB\xBF[]");  // with a byte-order mark, as editors save
    engine();
    std::string error;
    EXPECT_TRUE(DataMgr::Init(&error)) << error;
    // Success with no records differs from the broken cases above: Init returns true here, and the
    // list is empty because the file is.
    EXPECT_TRUE(DataMgr::s_RewardPoolList.empty());
}

}  // namespace
