// The remote-config client: one fetch 3 s after Init, the copy of declared keys on
// success, withdrawal of keys the server dropped, and the typed reads' fallbacks.
#include <gtest/gtest.h>

#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"
#include "services/ABTestManager.h"
#include "services/FakeJavaSide.h"

using namespace fakejava;

namespace {

class ABTest : public ::testing::Test {
protected:
    void SetUp() override {
        java.AddABTest();
        java.AddBuySdk();
        java.SetResult(kBuySdk, "getUserType", Int(2));
        java.SetString(kBuySdk, "getChannel", "gp");
        // The server's values: containsKey / getStringCfgValue read this map.
        java.Add(kABTest, "containsKey", "(S)Z", [this](const std::vector<eng::JavaValue>& a) {
            return Bool(server.count(*std::get<eng::JavaString>(a[0])) != 0);
        });
        java.Add(kABTest, "getStringCfgValue", "(S)S", [this](const std::vector<eng::JavaValue>& a) {
            auto it = server.find(*std::get<eng::JavaString>(a[0]));
            return it == server.end() ? Null() : Str(it->second.c_str());
        });
    }
    void TearDown() override { EXPECT_EQ(java.failedCalls(), 0u); }

    // Init, wait for the fetch, answer it with `status`.
    ABTestManager* StartAndAnswer(const char* status) {
        ABTestManager* m = ABTestManager::Instance();
        m->Init(399, 2009, {11, 12}, {{"a", "5"}, {"b", "text"}, {"bad", "x"}},
                [this](bool ok) { results.push_back(ok); });
        e.RunHeadless(3.1);
        Answer(status);
        return m;
    }
    void Answer(const char* status) {
        java.Send("ABTestManager", "OnFetchFinish", status);
        e.Frame(1.0f / 60);
    }
    std::string Stored(const std::string& key) {
        return e.store().HasKey(ABTestManager::KeyLocalDataPre + key)
                   ? e.store().GetString(ABTestManager::KeyLocalDataPre + key)
                   : std::string("<absent>");
    }

    eng::Engine e{Headless()};
    FakeJavaSide java{e};
    std::map<std::string, std::string> server;
    std::vector<bool> results;
};

TEST_F(ABTest, InitFetchesOnceAfterThreeSeconds) {
    ABTestManager* m = ABTestManager::Instance();
    EXPECT_EQ(m->gameObject().name(), "ABTestManager");
    m->Init(399, 2009, {11, 12}, {{"a", "5"}}, nullptr);
    ASSERT_EQ(java.Count("init"), 1u);
    EXPECT_EQ(Render(java.CallsOf("init")[0].args), "399,2009");
    e.RunHeadless(2.9);
    EXPECT_EQ(java.Count("fectch"), 0u);
    e.RunHeadless(0.2);
    const auto fetches = java.CallsOf("fectch");
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].signature, Jni("(SS[IIS)V"));
    EXPECT_EQ(Render(fetches[0].args), "\"ABTestManager\",\"OnFetchFinish\",[11,12],2,\"gp\"");
    EXPECT_EQ(e.store().GetInt(ABTestManager::KeyLastFectchTime, 0),
              static_cast<int32_t>(e.clock().UnixMillis() / 1000));
    e.RunHeadless(60);
    EXPECT_EQ(java.Count("fectch"), 1u);  // no periodic refetch
}

TEST_F(ABTest, SuccessCopiesDeclaredKeysAndWithdrawsDroppedOnes) {
    server = {{"a", "9"}, {"zz", "not declared"}};
    ABTestManager* m = StartAndAnswer("1");
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(m->GetIntValue("a"), 9);
    EXPECT_EQ(Stored("a"), "9");
    EXPECT_EQ(Stored("zz"), "<absent>");
    EXPECT_EQ(Stored("b"), "<absent>");
    EXPECT_EQ(m->GetStringValue("b"), "text");

    // The server withdraws a: the next successful fetch falls back to the default.
    server = {{"b", "new"}};
    m->Fetch(m->OnFetchFinishAction);
    Answer("1");
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(Stored("a"), "<absent>");
    EXPECT_EQ(m->GetIntValue("a"), 5);
    EXPECT_EQ(m->GetStringValue("b"), "new");
}

TEST_F(ABTest, FailedFetchKeepsThePreviousValues) {
    server = {{"a", "9"}};
    ABTestManager* m = StartAndAnswer("1");
    server.clear();
    for (const char* status : {"0", "", "true", "1 "}) {
        SCOPED_TRACE(status);
        m->Fetch(m->OnFetchFinishAction);
        Answer(status);
        EXPECT_EQ(results.back(), false);
        EXPECT_EQ(m->GetIntValue("a"), 9);
    }
    EXPECT_EQ(java.Count("containsKey"), 3u);  // only the successful fetch read the server (3 declared keys)
}

TEST_F(ABTest, CallbackStaysSetForLaterAnswers) {
    server = {{"a", "1"}};
    StartAndAnswer("1");
    Answer("0");
    Answer("1");
    EXPECT_EQ(results, (std::vector<bool>{true, false, true}));
}

TEST_F(ABTest, TypedReadFallbacks) {
    server = {{"a", "12abc"}, {"b", " 42 "}};
    ABTestManager* m = StartAndAnswer("1");
    struct Case {
        const char* key;
        int intValue;
        const char* text;
    };
    const Case cases[] = {
        {"a", 5, "12abc"},                          // not an integer: the declared default
        {"b", 42, " 42 "},                          // blanks around a number are accepted
        {"bad", ABTestManager::kIntFallback, "x"},  // neither stored nor default is an integer
        {"undeclared", ABTestManager::kIntFallback, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(m->GetIntValue(c.key), c.intValue);
        EXPECT_EQ(m->GetStringValue(c.key), c.text);
    }
    e.store().SetString(std::string(ABTestManager::KeyLocalDataPre) + "a", "99999999999");  // out of int32 range
    EXPECT_EQ(m->GetIntValue("a"), 5);
}

// Values of the previous launch serve reads until a new fetch succeeds.
TEST_F(ABTest, ReadsUseStoredValuesWithoutFetching) {
    e.store().SetString(std::string(ABTestManager::KeyLocalDataPre) + "a", "7");
    ABTestManager* m = ABTestManager::Instance();
    m->Defaults = {{"a", "5"}};
    EXPECT_EQ(m->GetIntValue("a"), 7);
    EXPECT_TRUE(java.calls.empty());
}

// An answer that arrives after the scene that asked was replaced still reaches the kept
// manager; the requester's callback resolves its own handle and drops what is gone.
TEST_F(ABTest, AnswerAfterTheRequestingSceneWasUnloaded) {
    struct Requester : eng::Component {
        int seen = 0;
    };
    e.scenes().Register("menu", [](eng::Engine& en) { en.CreateGameObject("asker")->AddComponent<Requester>(); });
    e.scenes().Register("game", [](eng::Engine& en) { en.CreateGameObject("level"); });
    e.scenes().LoadSceneNow("menu");
    auto asker = eng::MakeHandle(e.Find("asker")->GetComponent<Requester>());
    server = {{"a", "9"}};
    int callbacks = 0;
    ABTestManager::Instance()->Init(1, 2, {}, {{"a", "5"}}, [asker, &callbacks](bool) {
        ++callbacks;
        if (auto* r = asker.Get()) ++r->seen;
    });
    e.RunHeadless(3.1);
    e.scenes().LoadSceneNow("game");
    e.Frame(1.0f / 60);
    EXPECT_FALSE(asker.IsAlive());
    Answer("1");
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(ABTestManager::Instance()->GetIntValue("a"), 9);
}

}  // namespace
