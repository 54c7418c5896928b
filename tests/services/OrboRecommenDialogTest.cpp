// The recommend dialog's object: the entered-through-the-dialog flag read once at start,
// the resume notice on focus, the 10 s heartbeat, and survival of scene loads.
#include <gtest/gtest.h>

#include "platform/core/SceneManager.h"
#include "services/FakeJavaSide.h"
#include "services/OrboRecommenDialog.h"

using namespace fakejava;

namespace {

class RecommendDialog : public ::testing::Test {
protected:
    void SetUp() override {
        java.AddDialog();
        // The Java side clears its flag when it answers.
        java.Add(kDialog, "GetEnterGameByRecommenDialogFlagAndConsumeIt", "()Z",
                 [this](const std::vector<eng::JavaValue>&) { return Bool(std::exchange(enteredByDialog, false)); });
    }
    void TearDown() override { EXPECT_EQ(java.failedCalls(), 0u); }

    eng::Engine e{Headless()};
    FakeJavaSide java{e};
    bool enteredByDialog = true;
};

TEST_F(RecommendDialog, FlagRunsTheCallbackOnceInTheFirstFrame) {
    OrboRecommenDialog* d = OrboRecommenDialog::Instance();
    EXPECT_EQ(d->gameObject().name(), "OrboRecommenDialog");
    int entered = 0;
    d->OnEnterGameByRecommenDialog = [&] { ++entered; };
    EXPECT_EQ(entered, 0);
    e.Frame(1.0f / 60);
    EXPECT_EQ(entered, 1);
    // Resume notice first, then the flag, then the first heartbeat.
    ASSERT_GE(java.calls.size(), 3u);
    EXPECT_EQ(java.calls[0].method, "OnGameResume");
    EXPECT_EQ(java.calls[1].method, "GetEnterGameByRecommenDialogFlagAndConsumeIt");
    EXPECT_EQ(java.calls[2].method, "HeartBeat");

    enteredByDialog = true;  // even if the Java side said so again, nobody asks any more
    e.SetFocus(false);
    e.SetFocus(true);
    e.RunHeadless(30);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(java.Count("GetEnterGameByRecommenDialogFlagAndConsumeIt"), 1u);
    EXPECT_EQ(java.Count("OnGameResume"), 2u);  // start and the regained focus
}

TEST_F(RecommendDialog, FlagIsConsumedEvenWithoutACallback) {
    OrboRecommenDialog::Instance();
    e.Frame(1.0f / 60);
    EXPECT_EQ(java.Count("GetEnterGameByRecommenDialogFlagAndConsumeIt"), 1u);
    EXPECT_FALSE(enteredByDialog);
}

TEST_F(RecommendDialog, NotEnteredByDialog) {
    enteredByDialog = false;
    int entered = 0;
    OrboRecommenDialog::Instance()->OnEnterGameByRecommenDialog = [&] { ++entered; };
    e.RunHeadless(1);
    EXPECT_EQ(entered, 0);
}

TEST_F(RecommendDialog, HeartbeatEveryTenSecondsAcrossSceneLoads) {
    e.scenes().Register("game", [](eng::Engine& en) { en.CreateGameObject("level"); });
    OrboRecommenDialog::Instance();
    e.Frame(1.0f / 60);
    EXPECT_EQ(java.Count("HeartBeat"), 1u);
    e.RunHeadless(9.9);
    EXPECT_EQ(java.Count("HeartBeat"), 1u);
    e.RunHeadless(0.2);
    EXPECT_EQ(java.Count("HeartBeat"), 2u);
    e.scenes().LoadSceneNow("game");
    e.RunHeadless(20);
    EXPECT_EQ(java.Count("HeartBeat"), 4u);
    e.SetFocus(false);
    EXPECT_EQ(java.Count("OnGameResume"), 1u);  // losing focus says nothing
}

TEST_F(RecommendDialog, InitSetsTheCallbackAndConfiguresTheDialog) {
    int entered = 0;
    OrboRecommenDialog::Instance()->Init([&] { ++entered; }, false, "2009");
    ASSERT_EQ(java.calls.size(), 2u);
    EXPECT_EQ(java.calls[0].method, "EnableLog");
    EXPECT_EQ(Render(java.calls[0].args), "false");
    EXPECT_EQ(java.calls[1].method, "Set103ProtocolFunID");
    EXPECT_EQ(Render(java.calls[1].args), "\"2009\"");
    e.Frame(1.0f / 60);
    EXPECT_EQ(entered, 1);
}

}  // namespace
