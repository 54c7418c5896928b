// The game's reward rules and the simulated cash service read one reward table: for every
// text of a field, both accept it with the same meaning or both refuse it. A table the
// game took and the service did not would count grants that are never paid.
#include <gtest/gtest.h>

#include <string>

#include "economy/DataMgr.h"
#include "platform/java/JavaBridge.h"
#include "support/JavaSideFixture.h"

namespace {

using eng::JavaClass;
constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";

struct Reading {
    bool gameAccepts = false;
    std::string gameError;
    float gameValue = 0;
    std::string serviceAnswer;  // to a launch of id 1
};

// One table of a single cash reward, id 1, with the given texts of "id" and "value".
Reading ReadBoth(const std::string& idText, const std::string& valueText) {
    jstest::TempDir assets;
    std::filesystem::create_directories(assets.path() / "JsonFile");
    jstest::WriteAll(assets.path() / "JsonFile" / "Reward.json",
                     "[{\"id\": " + idText +
                         ", \"pool_id\": 1, \"day_limit\": 1, \"life_limit\": 1, "
                         "\"reward_type\": 1, \"value\": " +
                         valueText + "}]");
    auto o = jstest::Options();
    o.assetsDir = assets.path();
    eng::Engine e(o);
    eng::JavaSide::Install(e, {});
    auto* receiver = jstest::MakeReceiver(e, "KestroSDK");

    Reading r;
    DataMgr::ResetForTests();
    r.gameAccepts = DataMgr::InitRewardPool(&r.gameError);
    if (r.gameAccepts && !DataMgr::s_RewardPoolList.empty()) r.gameValue = DataMgr::s_RewardPoolList[0].m_Value;
    DataMgr::ResetForTests();

    JavaClass(kKestro).CallStatic("init", std::string("399"), std::string("391"), 489, 0, std::string("k"),
                                  std::string("s"), false, false, std::string(""), std::string(""));
    jstest::Run(e, 1.0);
    JavaClass(kKestro).CallStatic("launchEvent", 1, std::string("KestroSDK"), std::string("OnLaunchEventFinish"));
    jstest::Run(e, 1.0);
    const auto answers = receiver->Args("OnLaunchEventFinish");
    r.serviceAnswer = answers.empty() ? "<none>" : answers.front();
    return r;
}

TEST(RewardTableAgreement, BothReadersAcceptOrRefuseEveryFieldTextAlike) {
    struct Case {
        const char* id;
        const char* value;
        bool accepted;
        const char* paid;  // the service's answer when accepted
    };
    const Case cases[] = {
        {"1", "0.50", true, "1,4,0.50"},     {"\"1\"", "\"0.50\"", true, "1,4,0.50"},
        {"\"1\"", "5E-1", true, "1,4,0.50"}, {"\"+1\"", "0.5", false, ""},
        {"\" 1\"", "0.5", false, ""},        {"\"1 \"", "0.5", false, ""},
        {"\"\\t1\"", "0.5", false, ""},      {"\"1.0\"", "0.5", false, ""},
        {"1.0", "0.5", false, ""},           {"\"0x1\"", "0.5", false, ""},
        {"1", "\"+0.5\"", false, ""},        {"1", "\" 0.5\"", false, ""},
        {"1", "\"0,5\"", false, ""},         {"1", "\"inf\"", false, ""},
        {"1", "1e999", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("id ") + c.id + ", value " + c.value);
        const Reading r = ReadBoth(c.id, c.value);
        EXPECT_EQ(r.gameAccepts, c.accepted) << r.gameError;
        if (c.accepted) {
            EXPECT_EQ(r.gameValue, 0.5f);
            EXPECT_EQ(r.serviceAnswer, c.paid);
        } else {
            EXPECT_NE(r.gameError.find("Reward.json"), std::string::npos) << r.gameError;
            EXPECT_EQ(r.serviceAnswer, "0") << "the service must not pay from a table the game refuses";
        }
    }
}

}  // namespace
