// The simulated ad network on its own: latency, fill, failures with codes, display time,
// early close, the banner, the call log, the options file and the overlay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/AdsTestSupport.h"
#include "platform/ads/simulated/AdOverlay.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"

using namespace eng;

namespace {

// Every event the network raises, as "<format>.<event> <id>[ <code>]".
class NetworkTest : public adstest::AdsTest {
protected:
    // Installs the network on the fixture's engine and routes its callbacks into events. The
    // callbacks capture this, so they write to the fixture of the running test. Call it before
    // anything that should be recorded.
    std::shared_ptr<SimulatedAdNetwork> Make(SimulatedAdOptions o) {
        net = SimulatedAdNetwork::Install(engine, std::move(o));
        // Builds a callback for events that carry only an ad unit id. The name is captured as a
        // pointer, which holds because each caller passes a string literal.
        auto unit = [this](const char* name) {
            return [this, name](const std::string& id) { events.push_back(std::string(name) + " " + id); };
        };
        auto error = [this](const char* name) {
            return [this, name](const std::string& id, int code) {
                events.push_back(std::string(name) + " " + id + " " + std::to_string(code));
            };
        };
        net->SetBannerCallbacks({unit("banner.loaded"), error("banner.loadFailed"), unit("banner.clicked")});
        net->SetInterstitialCallbacks({unit("is.loaded"), error("is.loadFailed"), unit("is.displayed"),
                                       error("is.displayFailed"), unit("is.clicked"), unit("is.hidden")});
        net->SetRewardedAdCallbacks(
            {unit("rv.loaded"), error("rv.loadFailed"), unit("rv.displayed"), error("rv.displayFailed"),
             unit("rv.clicked"), unit("rv.hidden"), [this](const std::string& id, const eng::AdReward& r) {
                 events.push_back("rv.reward " + id + " " + r.label + " " + std::to_string(r.amount));
             }});
        return net;
    }
    // With these timings a load requested right after InitializeSdk is answered at 0.5 + 1.0 = 1.5
    // s, and a shown ad closes after 5 s. The waits in the tests are chosen around those two
    // figures.
    SimulatedAdOptions Quick() {
        SimulatedAdOptions o;
        o.initDelay = 0.5;
        o.loadLatency = 1.0;
        o.displayTime = 5.0;
        return o;
    }
    std::shared_ptr<SimulatedAdNetwork> net;
    // Kept in order of arrival. Tests clear it once their set-up loads are answered, so that they
    // compare only what follows.
    std::vector<std::string> events;
};

TEST_F(NetworkTest, LoadsAreAnsweredAfterInitialisationAndLatencyNeverInsideTheCall) {
    Make(Quick());
    net->InitializeSdk();
    net->LoadInterstitial("i");
    net->LoadRewardedAd("r");
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(net->IsInitialized());
    Run(1.4);  // initialisation takes 0.5 s, the answer 1 s after that
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(net->IsInterstitialReady("i"));
    Run(0.2);
    EXPECT_TRUE(net->IsInitialized());
    EXPECT_EQ(events, (std::vector<std::string>{"is.loaded i", "rv.loaded r"}));
    EXPECT_TRUE(net->IsInterstitialReady("i"));
    EXPECT_TRUE(net->IsRewardedAdReady("r"));
    // Readiness is kept per format: "i" was loaded as an interstitial, so asking for a rewarded ad
    // of that id says no.
    EXPECT_FALSE(net->IsRewardedAdReady("i"));
}

TEST_F(NetworkTest, FailedLoadsCarryTheirErrorCode) {
    auto o = Quick();
    o.alwaysFail = true;
    o.loadErrorCode = 204;
    Make(o);
    // A load before InitializeSdk fails as not initialised. The loads after it wait for
    // initialisation to finish and then fail with the configured 204.
    net->LoadInterstitial("before-init");
    net->InitializeSdk();
    net->LoadInterstitial("i");
    // A repeated load of the same id is not merged with the first; each request gets its own
    // answer.
    net->LoadInterstitial("i");
    net->CreateBanner("b", eng::BannerPosition::BottomCenter);
    Run(2);
    EXPECT_EQ(events,
              (std::vector<std::string>{"is.loadFailed before-init " + std::to_string(kAdErrorNotInitialized),
                                        "is.loadFailed i 204", "is.loadFailed i 204", "banner.loadFailed b 204"}));
    EXPECT_FALSE(net->IsInterstitialReady("i"));
    // Four failures were reported above but the counter reads 3, so it is not simply the number of
    // failure events.
    EXPECT_EQ(net->counters().loadsFailed, 3);
}

TEST_F(NetworkTest, FillRateIsDrawnFromTheNetworksOwnSeededSource) {
    // Each run has its own engine and network, so the pattern depends on the seed alone and not on
    // draws made by an earlier run.
    auto run = [&](uint64_t seed) {
        eng::Engine e(adstest::Headless());
        auto o = Quick();
        o.fillRate = 0.5;
        o.seed = seed;
        // Without latency all 400 answers arrive in the single frame after the requests. The
        // one-second frame before them gets past the 0.5 s initialisation.
        o.loadLatency = 0;
        auto n = SimulatedAdNetwork::Install(e, o);
        n->InitializeSdk();
        std::string pattern;
        n->SetInterstitialCallbacks(
            {[&](const std::string&) { pattern += '1'; }, [&](const std::string&, int) { pattern += '0'; }});
        e.Frame(1.0f);
        for (int i = 0; i < 400; ++i) n->LoadInterstitial("i");
        e.Frame(1.0f / 60);
        return pattern;
    };
    const std::string a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.size(), 400u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    const auto filled = std::count(a.begin(), a.end(), '1');
    // At a fill rate of 0.5 the expected count is 200 with a standard deviation of 10, so the
    // bounds lie five deviations out on either side.
    EXPECT_GT(filled, 150);
    EXPECT_LT(filled, 250);
}

TEST_F(NetworkTest, AShownInterstitialStaysUpForTheDisplayTimeThenCloses) {
    Make(Quick());
    net->InitializeSdk();
    net->LoadInterstitial("i");
    Run(2);
    events.clear();
    net->ShowInterstitial("i");
    // The state changes inside the call, but the event is delivered on the next frame. Code that
    // reacts to the callback sees the ad already showing.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(net->showing());
    EXPECT_EQ(net->display().kind, AdKind::Interstitial);
    EXPECT_FALSE(net->IsInterstitialReady("i")) << "a shown ad is used up";
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"is.displayed i"}));
    Run(2);
    EXPECT_NEAR(net->secondsLeft(), 3.0, 0.05);
    // A click neither closes the ad nor extends its time: a little over 4.9 s in it is still up,
    // and 0.2 s later it has passed 5 s and is gone.
    net->PlayerClickAd();
    Run(2.9);
    EXPECT_TRUE(net->showing());
    Run(0.2);
    EXPECT_FALSE(net->showing());
    EXPECT_EQ(events, (std::vector<std::string>{"is.displayed i", "is.clicked i", "is.hidden i"}));
    EXPECT_EQ(net->counters().interstitialsShown, 1);
}

struct RewardedCase {
    const char* name;
    double rewardDelay;
    bool closeEarly;
    // The order matters, because the reward may come before or after the ad is hidden.
    std::vector<std::string> tail;  // events after "rv.displayed r"
};

class RewardedShow : public NetworkTest, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedShow, GrantsOnlyWhenWatchedToTheEnd) {
    const auto& c = GetParam();
    auto o = Quick();
    o.rewardDelay = c.rewardDelay;
    o.rewardLabel = "coins";
    o.rewardAmount = 5;
    Make(o);
    net->InitializeSdk();
    net->LoadRewardedAd("r");
    Run(2);
    events.clear();
    net->ShowRewardedAd("r");
    Run(1);
    if (c.closeEarly) {
        net->PlayerClose();
        EXPECT_FALSE(net->showing()) << "the overlay goes at once";
    }
    // Brings the total to 7 s, past the 5 s display and the longest reward delay of 0.5 s, so a
    // reward that should not come would have shown up.
    Run(6);
    std::vector<std::string> expected{"rv.displayed r"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(events, expected);
}

// Without a delay the reward precedes the hidden event; with 0.5 s it follows it. The name becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RewardedShow,
                         ::testing::Values(RewardedCase{"Watched", 0, false, {"rv.reward r coins 5", "rv.hidden r"}},
                                           RewardedCase{
                                               "WatchedLateReward", 0.5, false, {"rv.hidden r", "rv.reward r coins 5"}},
                                           RewardedCase{"ClosedEarly", 0, true, {"rv.hidden r"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkTest, ShowingWhatCannotBeShownFailsToDisplayWithACode) {
    auto o = Quick();
    Make(o);
    net->InitializeSdk();
    net->LoadInterstitial("i");
    net->LoadRewardedAd("r");
    Run(2);
    events.clear();
    net->ShowInterstitial("nothing-loaded");
    net->ShowRewardedAd("r");
    // Refused because of the video, not for lack of an ad: "i" is loaded. The events come out in
    // the order of the calls, with the video's display between the two refusals.
    net->ShowInterstitial("i");  // while the video is up
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "is.displayFailed nothing-loaded " + std::to_string(kAdErrorAdNotReady), "rv.displayed r",
                          "is.displayFailed i " + std::to_string(kAdErrorFullscreenAlreadyShowing)}));
    EXPECT_TRUE(net->IsInterstitialReady("i")) << "a refused show keeps the loaded ad";

    net->PlayerClose();
    // options() gives access to the live settings, so the change applies to the next show without
    // reinstalling the network.
    net->options().displayFailRate = 1.0;
    // The close above has not delivered its event yet, so this does not remove it; "rv.hidden r"
    // arrives with the next frame, ahead of the failed display.
    events.clear();
    net->ShowInterstitial("i");
    Frames(1);
    EXPECT_EQ(events,
              (std::vector<std::string>{"rv.hidden r", "is.displayFailed i " + std::to_string(kAdErrorDisplayFailed)}));
    EXPECT_FALSE(net->showing());
}

TEST_F(NetworkTest, TheBannerIsVisibleOnlyWhenShownWithAnAdAndRefreshesWhileShown) {
    auto o = Quick();
    o.bannerRefresh = 10;
    o.fillRate = 0;  // the first loads fail
    Make(o);
    net->InitializeSdk();
    net->CreateBanner("b", eng::BannerPosition::BottomCenter);
    EXPECT_EQ(net->banner().adUnitId, "b");
    net->ShowBanner("b");
    Run(2);
    EXPECT_FALSE(net->banner().visible()) << "no ad yet";
    net->options().fillRate = 1;
    net->HideBanner("b");
    // The first load failed at about 1.5 s. By 13 s the 10 s wait and the 1 s latency have both
    // passed, and the new fill rate lets the retry succeed.
    Run(11);  // a banner without an ad keeps trying, shown or not
    EXPECT_EQ(events, (std::vector<std::string>{"banner.loadFailed b 204", "banner.loaded b"}));
    EXPECT_FALSE(net->banner().visible()) << "hidden";
    Run(30);
    EXPECT_EQ(events.size(), 2u) << "a hidden banner with an ad does not refresh";
    net->ShowBanner("b");
    EXPECT_TRUE(net->banner().visible());
    // The overdue refresh starts on showing and is answered after the 1 s latency. The next one
    // needs the full 10 s plus that latency, hence the 11 s run below.
    Run(1.1);
    EXPECT_EQ(events.size(), 3u) << "the refresh that fell due while hidden runs when shown";
    Run(11);
    EXPECT_EQ(events.size(), 4u);
    net->PlayerClickBanner();
    Frames(1);
    EXPECT_EQ(events.back(), "banner.clicked b");
}

TEST_F(NetworkTest, EveryCallAndEventIsOneJsonLineInTheDataDirectory) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("zindle-ads-log-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The searched word sits in the middle of the key, so a mask that leaves a few characters at
    // either end would still pass.
    const std::string key = "Abcdefgh-secret-key-0123456789";
    {
        eng::EngineOptions opt = adstest::Headless();
        opt.dataDir = dir;
        eng::Engine e(opt);
        auto n = SimulatedAdNetwork::Install(e, Quick());
        n->SetSdkKey(key);
        n->InitializeSdk();
        n->LoadRewardedAd("r");
        e.RunHeadless(2);
        // This query is itself logged and is the fifth line expected below; adding or removing a
        // call here changes the count.
        EXPECT_TRUE(n->IsRewardedAdReady("r"));
    }
    std::ifstream in(dir / "ads-calls.jsonl");
    std::vector<nlohmann::json> lines;
    std::string text, all;
    while (std::getline(in, text)) {
        all += text;
        lines.push_back(nlohmann::json::parse(text));
    }
    // Four calls and one event. The end of initialisation writes no line of its own.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["call"], "setSdkKey");
    EXPECT_EQ(lines[1]["call"], "initializeSdk");
    EXPECT_EQ(lines[2]["call"], "loadRewardedAd");
    EXPECT_EQ(lines[2]["args"], nlohmann::json::array({"r"}));
    EXPECT_EQ(lines[3]["event"], "rewarded.OnAdLoaded");
    EXPECT_NEAR(lines[3]["t"].get<double>(), 1.5, 0.02);
    EXPECT_EQ(lines[4]["call"], "isRewardedAdReady");
    EXPECT_EQ(lines[4]["result"], true);
    EXPECT_EQ(all.find("secret"), std::string::npos) << "the SDK key is masked";
    for (const auto& l : lines) {
        EXPECT_TRUE(l.contains("t"));
        EXPECT_TRUE(l["args"].is_array());
    }
    std::filesystem::remove_all(dir);
}

TEST(SimulatedAdOptionsTest, ReadsAnySubsetAndRejectsBadInputWithoutChangingAnything) {
    SimulatedAdOptions o;
    std::string err;
    ASSERT_TRUE(
        SimulatedAdOptions::FromJsonText(R"({"fillRate":0.25,"alwaysFail":true,"displayTime":12,"seed":9})", o, &err))
        << err;
    EXPECT_DOUBLE_EQ(o.fillRate, 0.25);
    EXPECT_TRUE(o.alwaysFail);
    EXPECT_DOUBLE_EQ(o.displayTime, 12);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_DOUBLE_EQ(o.loadLatency, SimulatedAdOptions{}.loadLatency);

    const SimulatedAdOptions before = o;
    // The case with a valid displayTime of 3 before a bad seed matters most: the value must stay
    // 12, so nothing may be applied until the whole text has been accepted.
    for (const char* bad :
         {R"({"fillRate":1.5})", R"({"fillRate":"high"})", R"({"latency":1})", R"({"displayTime":-1})",
          R"({"loadErrorCode":2.5})", R"({"displayTime":3,"seed":-1})", R"([1,2])", R"({"fillRate":)"}) {
        err.clear();
        EXPECT_FALSE(SimulatedAdOptions::FromJsonText(bad, o, &err)) << bad;
        EXPECT_FALSE(err.empty()) << bad;
        EXPECT_DOUBLE_EQ(o.displayTime, before.displayTime) << bad;
        EXPECT_DOUBLE_EQ(o.fillRate, before.fillRate) << bad;
    }
    EXPECT_FALSE(SimulatedAdOptions::LoadFile("/nonexistent/ads.json", o, &err));
}

TEST_F(NetworkTest, TheOverlayShowsTheAdWithACountdownAndItsCloseControlDeclinesTheReward) {
    auto o = Quick();
    o.overlay = true;
    Make(o);
    eng::GameObject* root = engine.Find("AdOverlay");
    ASSERT_NE(root, nullptr);
    auto* overlay = root->GetComponent<AdOverlay>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->screen()->activeSelf());
    EXPECT_FALSE(overlay->bannerObject()->activeSelf());

    net->InitializeSdk();
    net->LoadRewardedAd("r");
    net->CreateBanner("b", eng::BannerPosition::BottomCenter);
    net->ShowBanner("b");
    Run(2);
    EXPECT_TRUE(overlay->bannerObject()->activeSelf());
    events.clear();
    net->ShowRewardedAd("r");
    Run(1.5);
    EXPECT_TRUE(overlay->screen()->activeSelf());
    EXPECT_FALSE(overlay->bannerObject()->activeSelf()) << "the full-screen ad covers the banner";
    // 1.5 s into a 5 s ad 3.5 s remain, which the countdown rounds up to 4.
    EXPECT_NE(overlay->countdownText()->text.find("Reward in 4 s"), std::string::npos)
        << overlay->countdownText()->text;
    // Goes through the overlay's own button instead of PlayerClose, so the wiring between the two
    // is tested as well.
    ASSERT_TRUE(overlay->closeButton()->Click());
    Frames(1);
    EXPECT_FALSE(overlay->screen()->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"rv.displayed r", "rv.hidden r"}));
    Run(6);
    EXPECT_EQ(events.size(), 2u) << "no reward after an early close";
}

TEST_F(NetworkTest, WithoutAnInstalledSdkNothingLoadsAndOneWarningIsLogged) {
    // Make is not called here, so this is the SDK that the mediation holds before any network is
    // installed.
    auto& sdk = engine.Get<eng::AdMediation>().sdk();
    // Counts are compared with these starting values, since the engine may have logged something
    // during set-up. Two loads and a query add one warning between them, not one each.
    const size_t warnings = engine.log().warningCount(), errors = engine.log().errorCount();
    sdk.LoadInterstitial("i");
    sdk.LoadRewardedAd("r");
    Run(2);
    EXPECT_FALSE(sdk.IsInterstitialReady("i"));
    EXPECT_EQ(engine.log().warningCount(), warnings + 1);
    EXPECT_EQ(engine.log().errorCount(), errors);
}

}  // namespace
