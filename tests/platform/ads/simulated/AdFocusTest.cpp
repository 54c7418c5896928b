// A full-screen ad is an activity of its own: the game loses the focus while it shows and
// gets it back when it closes, by itself or by the player; a banner takes nothing.
#include <gtest/gtest.h>

#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "support/AdsTestSupport.h"
#include "support/FocusRecorder.h"

namespace {

struct AdFocusTest : adstest::AdsTest {
    std::shared_ptr<eng::SimulatedAdNetwork> net;
    testsupport::FocusRecorder* focus = nullptr;
    void SetUp() override {
        eng::SimulatedAdOptions o;
        o.initDelay = 0.5;
        o.loadLatency = 1.0;
        o.displayTime = 5.0;
        net = eng::SimulatedAdNetwork::Install(engine, o);
        focus = testsupport::MakeFocusRecorder(engine);
        net->InitializeSdk();
        net->LoadInterstitial("i");
        net->LoadRewardedAd("r");
        Run(2);
    }
};

TEST_F(AdFocusTest, TheGameHasNoFocusWhileAFullScreenAdShows) {
    net->ShowBanner("b");
    Run(1);
    EXPECT_TRUE(focus->changes.empty()) << "a banner is not a screen of its own";

    ASSERT_TRUE(net->IsInterstitialReady("i"));
    net->ShowInterstitial("i");
    ASSERT_TRUE(net->showing());
    Frames(1);
    EXPECT_FALSE(engine.focused());
    Run(4.5);
    EXPECT_FALSE(engine.focused());
    Run(1);  // closed by itself after 5 s
    EXPECT_FALSE(net->showing());
    EXPECT_TRUE(engine.focused());

    net->LoadRewardedAd("r");
    Run(2);
    net->ShowRewardedAd("r");
    Frames(2);
    EXPECT_FALSE(engine.focused());
    net->PlayerClose();
    Frames(1);
    EXPECT_TRUE(engine.focused());
    ASSERT_EQ(focus->changes.size(), 4u);
    for (size_t i = 0; i < focus->changes.size(); ++i) EXPECT_EQ(focus->changes[i].focused, i % 2 == 1);
}

TEST_F(AdFocusTest, AnAdThatFailsToDisplayKeepsTheFocus) {
    net->ShowInterstitial("not-loaded");
    Run(1);
    EXPECT_TRUE(focus->changes.empty());
    EXPECT_TRUE(engine.focused());
}

}  // namespace
