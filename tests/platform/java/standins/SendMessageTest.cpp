// Answers travel through the engine's send-message queue: delivered at the next frame
// boundary on the main thread; an answer for a missing object or method is dropped loudly.
#include <gtest/gtest.h>

#include "support/JavaSideFixture.h"

namespace {

using eng::JavaClass;
using jstest::Options;

constexpr const char* kAB = "com.orbo.companysdk.abtest.OrboABTestManager";

TEST(SendMessage, AnAnswerArrivesAtTheNextFrameNotDuringTheCall) {
    eng::Engine e{Options()};
    auto& side = eng::JavaSide::Install(e, {});
    auto* r = jstest::MakeReceiver(e, "KestroSDK");
    e.Frame(1.0f / 60);
    side.cash().SendNow("KestroSDK", "OnLaunchEventFinish", "0");
    EXPECT_TRUE(r->got.empty());
    EXPECT_EQ(e.pendingMessages(), 1u);
    const auto frame = e.time().frameCount();
    e.Frame(1.0f / 60);
    ASSERT_EQ(r->got.size(), 1u);
    EXPECT_EQ(r->got[0].method, "OnLaunchEventFinish");
    EXPECT_EQ(r->got[0].arg, "0");
    EXPECT_EQ(r->got[0].frame, frame);
}

TEST(SendMessage, AFetchIsAnsweredAfterItsLatency) {
    eng::Engine e{Options()};
    eng::JavaSideConfig config;
    config.remoteConfig.latency = 0.5;
    eng::JavaSide::Install(e, config);
    auto* r = jstest::MakeReceiver(e, "ABTestManager");
    JavaClass(kAB).CallStatic("fectch", std::string("ABTestManager"), std::string("OnFetchFinish"),
                              std::vector<int32_t>{1});
    jstest::Run(e, 0.45);
    EXPECT_TRUE(r->got.empty());
    jstest::Run(e, 0.1);
    EXPECT_EQ(r->Args("OnFetchFinish"), std::vector<std::string>{"1"});
}

TEST(SendMessage, AnswersToMissingObjectsOrMethodsAreDroppedWithALogLine) {
    eng::Engine e{Options()};
    auto& side = eng::JavaSide::Install(e, {});
    side.cash().SendNow("NoSuchObject", "OnUpdateUserInfoFinish", "1");
    e.CreateGameObject("Deaf");  // an object without a receiver
    side.cash().SendNow("Deaf", "OnUpdateUserInfoFinish", "1");
    e.Frame(1.0f / 60);
    EXPECT_EQ(e.pendingMessages(), 0u);
    EXPECT_TRUE(e.log().Contains("NoSuchObject"));
    EXPECT_TRUE(e.log().Contains("Deaf"));
    // Both answers are in the call log even though nobody took them.
    EXPECT_EQ(jstest::LoggedLines(e).size(), 2u);
}

TEST(SendMessage, AnAnswerAfterItsRequesterWasUnloadedIsDropped) {
    eng::Engine e{Options()};
    eng::JavaSide::Install(e, {});
    auto* r = jstest::MakeReceiver(e, "ABTestManager");
    JavaClass(kAB).CallStatic("fectch", std::string("ABTestManager"), std::string("OnFetchFinish"),
                              std::vector<int32_t>{1});
    e.Destroy(&r->gameObject());  // the scene goes before the answer comes
    e.Frame(1.0f / 60);
    jstest::Run(e, 2.0);
    EXPECT_TRUE(e.log().Contains("ABTestManager"));
    EXPECT_EQ(e.log().errorCount(), 0u);
}

TEST(SendMessage, PendingAnswersOfAReplacedJavaSideAreNotSent) {
    eng::Engine e{Options()};
    eng::JavaSide::Install(e, {});
    auto* r = jstest::MakeReceiver(e, "ABTestManager");
    JavaClass(kAB).CallStatic("fectch", std::string("ABTestManager"), std::string("OnFetchFinish"),
                              std::vector<int32_t>{1});
    eng::JavaSide::Install(e, {});  // a fresh Java side: the old manager is gone
    jstest::Run(e, 2.0);
    EXPECT_TRUE(r->got.empty());
}

}  // namespace
