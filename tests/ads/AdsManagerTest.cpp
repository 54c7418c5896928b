// The ad driver over a scripted SDK: show cycles and their completions, retries, reloads,
// the banner gate and the protocol-105 records.
#include <gtest/gtest.h>

#include "support/AdsTestSupport.h"

using adstest::Row;
using adstest::ScriptedAdsTest;
using adstest::Stat105;
using CommonCode::AdsManager;

namespace {

// Three different identifiers, so that a recorded call or statistics row shows which unit it
// belongs to.
const std::string kRV = "00000000000000r1";
const std::string kIS = "00000000000000i1";
const std::string kBN = "00000000000000b1";

// The fixture has already initialised the driver, so the test only reads the result. The key has
// to reach the SDK before it is initialised, and the callbacks are registered after that.
TEST_F(ScriptedAdsTest, InitHandsTheKeyToTheSdkThenRegistersCallbacksInOrder) {
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"SetSdkKey key", "InitializeSdk", "SetInterstitialCallbacks",
                                                    "SetRewardedAdCallbacks", "SetBannerCallbacks"}));
    EXPECT_EQ(engine.FindIncludingInactive("AdsManager"), &ads->gameObject());
    EXPECT_TRUE(ads->gameObject().keptAcrossLoads());
    EXPECT_EQ(AdsManager::Instance(), ads);
}

// One way a rewarded video can end. The reward may come before the close, after it or not at all,
// and expectFinish tells which of the two completions has to run.
struct RewardCase {
    const char* name;
    bool rewardBeforeClose;
    double rewardAfterClose;  // seconds after the close event; < 0: no reward event after it
    bool displayFailure;      // the video fails to display instead of closing
    bool expectFinish;
};

class RewardedCycle : public ScriptedAdsTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedCycle, ExactlyOneCompletionRunsOnceAfterTheQuarterSecondDecision) {
    const RewardCase c = GetParam();
    int finished = 0, failed = 0;
    ads->rewardedVideo(
        kRV, [&] { ++finished; }, [&] { ++failed; });
    // Stops the test if no video was shown, since the events raised below would then prove
    // nothing.
    ASSERT_EQ(sdk->Count("ShowRewardedAd " + kRV), 1u);
    Frames(3);
    sdk->rewarded.OnAdDisplayed(kRV);
    Frames(3);

    if (c.rewardBeforeClose) sdk->rewarded.OnAdReceivedReward(kRV, {"coins", 1});
    // A display failure goes the same way as a close without a reward: the unit is loaded again at
    // once and the failed completion follows after the wait.
    if (c.displayFailure)
        sdk->rewarded.OnAdDisplayFailed(kRV, -23);
    else
        sdk->rewarded.OnAdHidden(kRV);
    // The reload goes out at once, inside the close handler.
    EXPECT_EQ(sdk->Count("LoadRewardedAd " + kRV), 1u);

    double elapsed = 0;
    // A negative time means that no reward follows the close. Otherwise the reward arrives in the
    // middle of the wait (0.1 s) or after its end (0.4 s).
    if (c.rewardAfterClose >= 0) {
        Run(c.rewardAfterClose);
        elapsed = c.rewardAfterClose;
        sdk->rewarded.OnAdReceivedReward(kRV, {"coins", 1});
    }
    // Nothing is decided before the 0.25 s wait (started in the frame after the close) ends.
    if (elapsed < 0.2) {
        Run(0.2 - elapsed);
        EXPECT_EQ(finished + failed, 0);
    }
    // Brings the time since the close to at least 0.7 s, well beyond the 0.25 s decision.
    Run(0.5);
    EXPECT_EQ(finished, c.expectFinish ? 1 : 0);
    EXPECT_EQ(failed, c.expectFinish ? 0 : 1);

    // A second close event without a new show runs nothing. (After a reward that came too
    // late the earned flag stays set and the unused finish stays stored, so a stray second
    // close would still run it; that sequence is left out here.)
    if (c.rewardAfterClose <= 0.25) {
        // After an earned reward the flag is still set here, so it is the finish having been
        // cleared when it ran that keeps the count at one.
        sdk->rewarded.OnAdHidden(kRV);
        Run(1.0);
        EXPECT_EQ(finished + failed, 1);
    }
}

// The limit is the quarter second after the close: a reward at 0.1 s still counts, one at 0.4 s
// finds the decision already made and the failed completion already run.
INSTANTIATE_TEST_SUITE_P(Cases, RewardedCycle,
                         ::testing::Values(RewardCase{"RewardBeforeClose", true, -1, false, true},
                                           RewardCase{"RewardWithinQuarterSecond", false, 0.1, false, true},
                                           RewardCase{"NoReward", false, -1, false, false},
                                           RewardCase{"RewardTooLate", false, 0.4, false, false},
                                           RewardCase{"DisplayFailure", false, -1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedAdsTest, RewardedVideoClearsTheEarnedFlagOfTheLastVideo) {
    int finished = 0, failed = 0;
    ads->rewardedVideo(
        kRV, [&] { ++finished; }, [&] { ++failed; });
    sdk->rewarded.OnAdReceivedReward(kRV, {"coins", 1});
    sdk->rewarded.OnAdHidden(kRV);
    Run(0.5);
    ASSERT_EQ(finished, 1);
    // The flag outlives the decision; only the next request clears it.
    EXPECT_TRUE(ads->needRewardWhenVideoClose);
    ads->rewardedVideo(
        kRV, [&] { ++finished; }, [&] { ++failed; });
    EXPECT_FALSE(ads->needRewardWhenVideoClose);
    // This video closes without a reward. Had the flag been carried over from the first one, the
    // finish would run a second time here and the failed completion would not.
    sdk->rewarded.OnAdHidden(kRV);
    Run(0.5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(failed, 1);
}

TEST_F(ScriptedAdsTest, RewardedVideoStoresTheCompletionsEvenWhenNoVideoIsReady) {
    // The request shows nothing, yet its completions stay in the driver until a later close uses
    // them or a later request replaces them.
    sdk->rewardedReady = false;
    int finished = 0;
    ads->rewardedVideo(
        kRV, [&] { ++finished; }, nullptr);
    EXPECT_EQ(sdk->Count("ShowRewardedAd " + kRV), 0u);
    EXPECT_TRUE(static_cast<bool>(ads->onAdsFinishDelegate));
    // An interstitial closing later runs the stored finish (the two kinds share it).
    sdk->interstitial.OnAdHidden(kIS);
    Frames(1);
    EXPECT_EQ(finished, 1);
}

TEST_F(ScriptedAdsTest, InterstitialFinishRunsOnceInTheFrameStepAfterTheClose) {
    int finished = 0;
    ads->interstitialAds(kIS, [&] { ++finished; });
    ASSERT_EQ(sdk->Count("ShowInterstitial " + kIS), 1u);
    // The close only marks the finish as due; the driver's next frame step runs it. Code that
    // depends on the finish must therefore allow for one more frame.
    sdk->interstitial.OnAdHidden(kIS);
    EXPECT_EQ(finished, 0) << "completions never run inside an SDK callback";
    Frames(1);
    EXPECT_EQ(finished, 1);
    // The finish was used up by the first close, so a repeated event finds nothing to run.
    sdk->interstitial.OnAdHidden(kIS);
    Frames(2);
    EXPECT_EQ(finished, 1);
}

TEST_F(ScriptedAdsTest, InterstitialDisplayFailureCountsAsFinished) {
    int finished = 0;
    ads->interstitialAds(kIS, [&] { ++finished; });
    // A failed display is handled like a close: the finish runs one frame later and the unit is
    // loaded again, so a caller waiting for the finish goes on although no ad was seen.
    sdk->interstitial.OnAdDisplayFailed(kIS, -4205);
    Frames(1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(sdk->Count("LoadInterstitial " + kIS), 1u);
}

TEST_F(ScriptedAdsTest, NullFinishOnAnInterstitialReplacesTheStoredOneAndRunsNothing) {
    int stale = 0;
    sdk->rewardedReady = false;
    ads->rewardedVideo(
        kRV, [&] { ++stale; }, nullptr);  // stored, never shown
    // A null finish is stored like a real one. This keeps the finish left over from the unshown
    // rewarded video from running when this interstitial closes.
    ads->interstitialAds(kIS, nullptr);
    sdk->interstitial.OnAdHidden(kIS);
    Frames(2);
    EXPECT_EQ(stale, 0);
    // The mark for a due finish is taken down even though there was nothing to call, so it cannot
    // set off a finish stored later.
    EXPECT_FALSE(ads->needRunOnAdsFinish);
}

TEST_F(ScriptedAdsTest, InterstitialThatIsNotReadyIsNeitherShownNorStored) {
    // Unlike a rewarded video that is not ready, an interstitial that is not ready leaves no
    // finish behind, and its caller hears nothing more.
    sdk->interstitialReady = false;
    int finished = 0;
    ads->interstitialAds(kIS, [&] { ++finished; });
    EXPECT_EQ(sdk->Count("ShowInterstitial " + kIS), 0u);
    EXPECT_FALSE(static_cast<bool>(ads->onAdsFinishDelegate));
    sdk->interstitial.OnAdHidden(kIS);
    Frames(1);
    EXPECT_EQ(finished, 0);
}

TEST_F(ScriptedAdsTest, ACompletionStoringANewDelegateSeesItClearedAfterItRuns) {
    int inner = 0;
    // The finish opens a second interstitial and stores a new finish while the driver is still
    // running the first. When the first returns, the driver clears the stored one, which by then
    // is the new one. The second ad is shown, but its close runs nothing, so a completion cannot
    // chain a finish this way.
    ads->interstitialAds(kIS, [&] { ads->interstitialAds(kIS, [&] { ++inner; }); });
    sdk->interstitial.OnAdHidden(kIS);
    Frames(1);
    EXPECT_EQ(sdk->Count("ShowInterstitial " + kIS), 2u);
    EXPECT_FALSE(static_cast<bool>(ads->onAdsFinishDelegate));
    sdk->interstitial.OnAdHidden(kIS);
    Frames(1);
    EXPECT_EQ(inner, 0);
}

// The same retry rules are checked for both kinds that have them; the flag selects the callbacks,
// the failure list and the load call.
struct RetryCase {
    const char* name;
    bool rewarded;
};

class LoadRetry : public ScriptedAdsTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(LoadRetry, TwoFailuresOfOneUnitInOneFrameGiveTwoRequestsSixSecondsLater) {
    const bool rv = GetParam().rewarded;
    const std::string id = rv ? kRV : kIS;
    // The kind column of the statistics rows: "4" for rewarded and "2" for interstitial units;
    // banner rows carry "1".
    const std::string kind = rv ? "4" : "2";
    const std::string load = (rv ? "LoadRewardedAd " : "LoadInterstitial ") + id;
    auto fail = [&] {
        if (rv)
            sdk->rewarded.OnAdLoadFailed(id, 204);
        else
            sdk->interstitial.OnAdLoadFailed(id, 204);
    };
    // Two failures before the same frame step. They are not merged although the unit is the same:
    // each sends its own "-1" result row and leads to its own retry.
    fail();
    fail();
    EXPECT_EQ(java.StatsOf("ad_requst_re"),
              (std::vector<Stat105>{Row("ad_requst_re", id, kind, "-1"), Row("ad_requst_re", id, kind, "-1")}));
    Frames(1);  // the frame step that sees both failures
    // The frame step takes the failed units off the list when it starts their waits, so a later
    // frame does not schedule them again.
    EXPECT_TRUE((rv ? ads->FailLoadRADIDs : ads->FailLoadIADIDs).empty());
    // 5.9 s is just short of the six-second wait and the next 0.2 s goes past it. The request rows
    // go out with the loads, not when the retry is scheduled.
    Run(5.9);
    EXPECT_EQ(sdk->Count(load), 0u);
    EXPECT_TRUE(java.StatsOf("ad_requst").empty());
    Run(0.2);
    EXPECT_EQ(sdk->Count(load), 2u);
    EXPECT_EQ(java.StatsOf("ad_requst"),
              (std::vector<Stat105>{Row("ad_requst", id, kind, ""), Row("ad_requst", id, kind, "")}));
    // Each further failure schedules one more retry, with the same delay.
    fail();
    Frames(1);
    // The wait is again six seconds after a third failure: it does not grow with the number of
    // failures.
    Run(6.1);
    EXPECT_EQ(sdk->Count(load), 3u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoadRetry,
                         ::testing::Values(RetryCase{"Interstitial", false}, RetryCase{"Rewarded", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedAdsTest, BannerLoadFailuresAreNotRetried) {
    ads->initBanner(kBN);
    sdk->banner.OnAdLoadFailed(kBN, 204);
    Frames(1);
    // Longer than the six seconds after which the other kinds are requested again. The only banner
    // call stays the one from initBanner, which sends no request row either.
    Run(7);
    EXPECT_EQ(sdk->Count("CreateBanner " + kBN + " bottom"), 1u);
    EXPECT_TRUE(java.StatsOf("ad_requst").empty());
    EXPECT_EQ(java.stats, (std::vector<Stat105>{Row("ad_requst_re", kBN, "1", "-1")}));
}

TEST_F(ScriptedAdsTest, EveryCloseIsFollowedByOneRequestOfTheSameUnitAndKindBeforeTheCloseRecord) {
    ads->interstitialAds(kIS, nullptr);
    sdk->interstitial.OnAdHidden(kIS);
    // The order of the two rows depends on the kind: an interstitial records the new request and
    // then the close, a rewarded video the close and then the request.
    EXPECT_EQ(java.stats, (std::vector<Stat105>{Row("ad_requst", kIS, "2", ""), Row("f000", kIS, "2", "")}));
    java.stats.clear();

    // Null completions are accepted; the close still reloads the unit and sends its rows.
    ads->rewardedVideo(kRV, nullptr, nullptr);
    sdk->rewarded.OnAdDisplayed(kRV);
    sdk->rewarded.OnAdHidden(kRV);
    EXPECT_EQ(java.stats, (std::vector<Stat105>{Row("f000", kRV, "4", ""), Row("ad_requst", kRV, "4", "")}));
    java.stats.clear();

    sdk->rewarded.OnAdDisplayFailed(kRV, -1);
    sdk->interstitial.OnAdDisplayFailed(kIS, -1);
    // A display failure sends the request row of its reload but no close row. Together with the
    // close above, that makes two loads for each unit.
    EXPECT_EQ(java.stats, (std::vector<Stat105>{Row("ad_requst", kRV, "4", ""), Row("ad_requst", kIS, "2", "")}));
    EXPECT_EQ(sdk->Count("LoadRewardedAd " + kRV), 2u);
    EXPECT_EQ(sdk->Count("LoadInterstitial " + kIS), 2u);
}

TEST_F(ScriptedAdsTest, EveryCallbackSendsItsStatisticsRow) {
    ads->initBanner(kBN);
    // Adding an identifier requests its first load at once, which gives the two request rows at
    // the head of the list. initBanner adds no row.
    ads->addInterstitialId(kIS);
    ads->addRewardedVideoId(kRV);
    sdk->banner.OnAdLoaded(kBN);
    sdk->banner.OnAdClicked(kBN);
    sdk->interstitial.OnAdLoaded(kIS);
    sdk->interstitial.OnAdClicked(kIS);
    sdk->rewarded.OnAdLoaded(kRV);
    sdk->rewarded.OnAdClicked(kRV);
    // The reward itself sends no statistics row, so the list ends with the click before it.
    sdk->rewarded.OnAdReceivedReward(kRV, {"x", 3});
    EXPECT_FALSE(static_cast<bool>(sdk->interstitial.OnAdDisplayed)) << "the driver does not handle it";
    EXPECT_EQ(java.stats, (std::vector<Stat105>{
                              Row("ad_requst", kIS, "2", ""),
                              Row("ad_requst", kRV, "4", ""),
                              Row("ad_requst_re", kBN, "1", "1"),
                              Row("a000", kBN, "1", ""),
                              Row("ad_requst_re", kIS, "2", "1"),
                              Row("a000", kIS, "2", ""),
                              Row("ad_requst_re", kRV, "4", "1"),
                              Row("a000", kRV, "4", ""),
                          }));
    EXPECT_EQ(sdk->Count("LoadInterstitial " + kIS), 1u);
    EXPECT_EQ(sdk->Count("LoadRewardedAd " + kRV), 1u);
    EXPECT_EQ(engine.Get<eng::JavaBridge>().failedCalls(), 0u);
    EXPECT_TRUE(engine.log().Contains("AdsManager initBanner " + kBN));
    EXPECT_TRUE(engine.log().Contains("AdsManager bannerView.OnAdLoaded"));
}

TEST_F(ScriptedAdsTest, RewardedFailureLogLinesEndWithTheErrorCode) {
    sdk->rewarded.OnAdLoadFailed(kRV, 204);
    sdk->rewarded.OnAdDisplayFailed(kRV, -4205);
    // Both start as false and are set by a matching line only, so a log line that is missing fails
    // the test as well.
    bool load = false, display = false;
    for (const auto& line : engine.log().recent()) {
        // The length is tested before the subtraction because size() is unsigned: for a shorter
        // line the start position would wrap to a huge value.
        if (line.find("AdsManager rewardBasedVideo.OnAdFailedToLoad") != std::string::npos)
            load = line.size() >= 3 && line.compare(line.size() - 3, 3, "204") == 0;
        if (line.find("AdsManager rewardBasedVideo.OnAdFailedToShow") != std::string::npos)
            display = line.size() >= 5 && line.compare(line.size() - 5, 5, "-4205") == 0;
    }
    EXPECT_TRUE(load);
    EXPECT_TRUE(display);
}

TEST_F(ScriptedAdsTest, BannerRequestsBeforeTheFirstLoadedEventAreDropped) {
    ads->initBanner(kBN);
    EXPECT_EQ(ads->bannerID, kBN);
    // Both requests come before the banner's first loaded event, so neither reaches the SDK and
    // the visible state stays false.
    ads->setBannerVisiable(true);
    ads->setBannerVisiable(false);
    EXPECT_FALSE(ads->isBannerValid());
    EXPECT_FALSE(ads->IsBannerVisiable());
    EXPECT_EQ(sdk->Count("ShowBanner " + kBN) + sdk->Count("HideBanner " + kBN), 0u);

    sdk->banner.OnAdLoaded(kBN);
    // The dropped request is not remembered.
    EXPECT_EQ(sdk->Count("ShowBanner " + kBN), 0u);
    EXPECT_TRUE(ads->isBannerValid());
    ads->setBannerVisiable(true);
    EXPECT_TRUE(ads->IsBannerVisiable());
    ads->setBannerVisiable(false);
    EXPECT_FALSE(ads->IsBannerVisiable());
    EXPECT_EQ(sdk->Count("ShowBanner " + kBN), 1u);
    EXPECT_EQ(sdk->Count("HideBanner " + kBN), 1u);
    // Each loaded event is counted, not just the first, which opened the gate for visibility
    // requests.
    sdk->banner.OnAdLoaded(kBN);
    EXPECT_EQ(ads->BannerLoadedCount, 2);
}

TEST_F(ScriptedAdsTest, DelayedBannerVisibilityWaitsAFixedFifthOfASecond) {
    ads->initBanner(kBN);
    sdk->banner.OnAdLoaded(kBN);
    // The delay passed in does not change the wait: with 5 s asked for, the banner is still hidden
    // at 0.15 s and shown by 0.25 s.
    ads->StartCoroutine(ads->setBannerVisiableDelay(5.0f, true));
    Run(0.15);
    EXPECT_EQ(sdk->Count("ShowBanner " + kBN), 0u);
    Run(0.1);
    EXPECT_EQ(sdk->Count("ShowBanner " + kBN), 1u);
}

TEST_F(ScriptedAdsTest, AFreshDriverAfterTheOldOneIsGoneTakesOverTheCallbacks) {
    // The frame after Destroy lets the object go, so that Instance() below makes a new driver
    // instead of returning the old one.
    engine.Destroy(&ads->gameObject());
    Frames(1);
    AdsManager* fresh = AdsManager::Instance();
    ASSERT_NE(fresh, nullptr);
    // The old driver's callbacks are still registered; an event for it is dropped safely.
    sdk->interstitial.OnAdLoadFailed(kIS, 204);
    EXPECT_TRUE(fresh->FailLoadIADIDs.empty());
    // Creating a driver registers nothing; init does. Only from here on do the SDK's events reach
    // the new driver.
    fresh->init("key");
    sdk->interstitial.OnAdLoadFailed(kIS, 204);
    // No frame has run since the failure, so the identifier is still waiting in the list for the
    // frame step.
    EXPECT_EQ(fresh->FailLoadIADIDs, (std::vector<std::string>{kIS}));
}

}  // namespace
