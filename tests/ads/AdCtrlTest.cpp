// The facade: its start-up against the simulated network, the revive video, the banner,
// and the between-level pacing rule with the slot-screen turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "support/AdsTestSupport.h"
#include "ads/AdsHelper.h"
#include "platform/base/SecretMask.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/ui/UiText.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/BuildSettings.h"

using adstest::AdsTest;
using adstest::ScriptedAdSdk;
using CommonCode::AdsManager;
using eng::SimulatedAdNetwork;
using eng::SimulatedAdOptions;

namespace {

// The calls of the ads log, in order ("call" lines only), as "name arg0".
std::vector<std::string> Calls(SimulatedAdNetwork& n) {
    std::vector<std::string> out;
    for (const auto& line : n.callLog().recent()) {
        const auto j = nlohmann::json::parse(line);
        if (!j.contains("call")) continue;
        std::string s = j["call"].get<std::string>();
        // Only a first argument that is text is appended, so a call without arguments such as
        // initializeSdk is listed by its bare name.
        if (!j["args"].empty() && j["args"][0].is_string()) s += " " + j["args"][0].get<std::string>();
        out.push_back(s);
    }
    return out;
}

// A message box in the scene, as the scene content wires it.
MessageBox* AddMessageBox(eng::Engine& e) {
    // closeBtn stays unset, which MessageBox::Start tolerates. The box publishes itself only in
    // Start, so the tests run a frame after this call before they rely on ShowMessage finding it.
    eng::GameObject* go = e.CreateGameObject("MessageBox");
    eng::GameObject* main = e.CreateGameObject("Main", &go->transform());
    eng::GameObject* text = e.CreateGameObject("Content", &main->transform());
    auto* box = go->AddComponent<MessageBox>();
    box->mainObj = eng::MakeHandle(main);
    box->contentText = eng::MakeHandle(text->AddComponent<eng::UiText>());
    // Hidden at first, so that an active Main later proves that a message was shown.
    main->SetActive(false);
    return box;
}

// Runs the real facade and driver against the simulated network, which loads, plays and closes ads
// as engine time passes. The network has to be installed before the facade's first frame, because
// that frame already calls the SDK.
class FacadeTest : public AdsTest {
protected:
    void StartFacade(SimulatedAdOptions o = {}) {
        // Overrides whatever display time the caller passed; the waits of 5.1 s and 6 s in the
        // tests below are built on these five seconds.
        o.displayTime = 5;
        net = SimulatedAdNetwork::Install(engine, o);
        facade = AdCtrl::Instance();
        Frames(1);
        Run(2);  // initialised and loaded
    }
    std::shared_ptr<SimulatedAdNetwork> net;
    AdCtrl* facade = nullptr;
};

TEST_F(FacadeTest, StartsOnceInItsFirstFrameWithTheBuildSettingsInOrder) {
    // Creates the facade by hand instead of through StartFacade, so that the moment between
    // creating the object and its first frame can be observed.
    net = SimulatedAdNetwork::Install(engine, {});
    eng::GameObject* go = engine.CreateGameObject(AdCtrl::kObjectName);
    auto* first = go->AddComponent<AdCtrl>();
    EXPECT_EQ(AdCtrl::Instance(), first) << "an unstarted facade is found by its object";
    EXPECT_TRUE(Calls(*net).empty()) << "nothing happens when the object is created";
    Frames(1);
    EXPECT_TRUE(AdCtrl::m_isInited);
    EXPECT_TRUE(go->keptAcrossLoads());
    const auto& s = engine.settings();
    EXPECT_EQ(net->sdkKey(), s.Get("AdsHelper.SDK_KEY"));
    // The whole list is compared, so an extra, missing or reordered call fails. The log holds the
    // key only in masked form, hence the mask on the expected side too.
    EXPECT_EQ(Calls(*net), (std::vector<std::string>{
                               "setSdkKey " + eng::SecretMask::Mask(s.Get("AdsHelper.SDK_KEY")),
                               "initializeSdk",
                               "setInterstitialCallbacks",
                               "setRewardedAdCallbacks",
                               "setBannerCallbacks",
                               "createBanner " + s.Get("AdsHelper.BANNER_ID"),
                               "loadRewardedAd " + s.Get("AdsHelper.REWARDVIDEO_ID"),
                               "loadInterstitial " + s.Get("AdsHelper.INTERSTITIAL_ID"),
                           }));

    // A second facade that starts later does nothing.
    eng::GameObject* go2 = engine.CreateGameObject(AdCtrl::kObjectName);
    go2->AddComponent<AdCtrl>();
    // Counts whole log lines rather than Calls(), so that a record other than a call would also be
    // noticed.
    const size_t before = net->callLog().lineCount();
    Frames(1);
    EXPECT_EQ(net->callLog().lineCount(), before);
    EXPECT_EQ(AdCtrl::Instance(), first);
}

TEST(AdsHelperTest, ShippedIdentifiersHaveTheirForms) {
    // This test has no fixture, so it clears the process-wide state itself before it builds an
    // engine.
    adstest::ResetProcessState();
    eng::Engine e(adstest::Headless());
    // (Plain character checks: GCC 12 warns falsely inside <regex>.)
    const auto all = [](const std::string& t, size_t n, auto ok) {
        return t.size() == n && std::all_of(t.begin(), t.end(), ok);
    };
    EXPECT_TRUE(
        all(AdsHelper::SDK_KEY(), 86, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }));
    for (const std::string& id : {AdsHelper::BANNER_ID(), AdsHelper::INTERSTITIAL_ID(), AdsHelper::REWARDVIDEO_ID()}) {
        // Unit identifiers are 16 lower-case hexadecimal digits; an upper-case letter would fail
        // here.
        EXPECT_TRUE(all(id, 16, [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
        })) << id;
    }
    EXPECT_NE(AdsHelper::INTERSTITIAL_ID(), AdsHelper::REWARDVIDEO_ID());
    // An override of the build wins; a missing setting is reported.
    e.settings().Set("AdsHelper.BANNER_ID", "");
    // Errors are counted from this point, so earlier ones do not matter; the one extra error comes
    // from the single getter call below.
    const size_t errors = e.log().errorCount();
    EXPECT_EQ(AdsHelper::BANNER_ID(), "");
    EXPECT_EQ(e.log().errorCount(), errors + 1);
}

TEST_F(FacadeTest, ReviveVideoWatchedToTheEndRunsTheCompletion) {
    StartFacade();
    int revived = 0;
    facade->ShowContinueAds([&] { ++revived; });
    ASSERT_TRUE(net->showing());
    // The video closes itself after 5 s and the decision falls at about 5.25 s, so 5.1 s is still
    // before it and the further 0.4 s, 5.5 s in total, is after it.
    Run(5.1);
    EXPECT_EQ(revived, 0) << "decided 0.25 s after the close";
    Run(0.4);
    EXPECT_EQ(revived, 1);
    // The next video is requested at once.
    Run(1.1);
    EXPECT_TRUE(AdsManager::Instance()->isRewardedVideoValid(AdsHelper::REWARDVIDEO_ID()));
}

TEST_F(FacadeTest, ASceneReloadDuringTheVideoKeepsTheDriverAndItsPendingCompletion) {
    // Each load of this scene creates a new GameController, so a handle to the old one tells
    // whether the reload really took place.
    engine.scenes().Register("Game", [](eng::Engine& e) { e.CreateGameObject("GameController"); });
    engine.scenes().LoadSceneNow("Game");
    StartFacade();
    auto target = eng::MakeHandle(engine.Find("GameController"));
    int ran = 0;
    bool targetAlive = true;
    // The handle is captured by value: a completion that may outlive its scene should hold handles
    // and test them, not keep plain pointers to scene objects.
    facade->ShowContinueAds([&, target] {
        ++ran;
        targetAlive = target.IsAlive();
    });
    // Requested while the video is still up. The six seconds that follow cover the reload, the
    // five seconds of display and the quarter-second decision.
    engine.scenes().LoadScene("Game");
    Run(6);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(targetAlive) << "the completion sees the old scene's object gone";
    EXPECT_EQ(AdCtrl::Instance(), facade);
    EXPECT_NE(engine.Find("AdsManager"), nullptr);
}

TEST_F(FacadeTest, ReviveVideoClosedEarlyLeavesTheGameWhereItWas) {
    StartFacade();
    // The box is there so that a wrongly sent message would become visible instead of being
    // dropped.
    AddMessageBox(engine);
    Frames(1);
    int revived = 0;
    facade->ShowContinueAds([&] { ++revived; });
    Run(1);
    // Closed after 1 s of the 5 s, so no reward has been earned and the driver decides for the
    // failed completion, which stays silent here.
    net->PlayerClose();
    Run(1);
    EXPECT_EQ(revived, 0);
    EXPECT_FALSE(MessageBox::sInstance.Get()->mainObj.Get()->activeSelf()) << "no message on a declined video";
}

TEST_F(FacadeTest, NoVideoShowsTheMessageAndDoesNotRevive) {
    SimulatedAdOptions o;
    // With each load failing, no video is ready when the revive is asked for. That is the case
    // that earns a message, unlike a video the player closes early.
    o.alwaysFail = true;
    StartFacade(o);
    MessageBox* box = AddMessageBox(engine);
    Frames(1);
    int revived = 0;
    facade->ShowContinueAds([&] { ++revived; });
    Run(1);
    EXPECT_EQ(revived, 0);
    EXPECT_FALSE(net->showing());
    EXPECT_TRUE(box->mainObj.Get()->activeSelf());
    EXPECT_EQ(box->contentText.Get()->text, "Sorry.no videos.Please try later.");
}

TEST_F(FacadeTest, SimulationModeGrantsTheReviveAtOnceAndSkipsInterstitials) {
    StartFacade();
    facade->bEditor = true;
    // Taken after start-up, so the loads that StartFacade caused are not counted against
    // simulation mode.
    const size_t lines = net->callLog().lineCount();
    int revived = 0, finished = 0;
    facade->ShowContinueAds([&] { ++revived; });
    // No frame runs between the request and this check: in simulation mode the completion runs
    // inside ShowContinueAds itself, not in a later frame step.
    EXPECT_EQ(revived, 1);
    // The pacing check still passes, so a true result does not promise that the finish will run:
    // no interstitial opens here, hence none closes.
    EXPECT_TRUE(facade->HandleAdInWinDialog([&] { ++finished; }));
    Run(10);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(net->showing());
    EXPECT_EQ(net->callLog().lineCount(), lines) << "no call reaches the SDK";
}

TEST_F(FacadeTest, BannerFollowsTheFacadeOnceLoaded) {
    StartFacade();
    // The two seconds in StartFacade matter here, since the driver drops visibility requests made
    // before the banner's first loaded event.
    facade->ShowBannerAd(true);
    EXPECT_TRUE(net->banner().visible());
    facade->ShowBannerAd(false);
    EXPECT_FALSE(net->banner().visible());
    EXPECT_FALSE(AdsManager::Instance()->IsBannerVisiable());
}

// --- pacing, over the scripted SDK and a device clock the test moves ---

class PacingTest : public AdsTest {
protected:
    PacingTest() {
        auto s = std::make_shared<ScriptedAdSdk>();
        // A plain pointer for the tests to use; the shared pointer handed to the mediation service
        // keeps the object alive after this constructor ends.
        sdk = s.get();
        engine.Get<eng::AdMediation>().Install(s);
        facade = AdCtrl::Instance();
        Frames(1);
        base = engine.clock().Now();
        base.millisecond = 0;  // whole seconds, so the boundary cases fall where they read
        // Written just as the scripted SDK records the call, so it can be passed to Count
        // directly.
        interstitial = "ShowInterstitial " + AdsHelper::INTERSTITIAL_ID();
    }
    // Sets the device clock `seconds` after the start of the test.
    void At(double seconds) { engine.clock().SetNow(base.AddSeconds(seconds)); }
    // The balance is stored as text, so the cases give it as "2.5" or "0".
    void SetCash(const char* text) { engine.store().SetString("KestroSDK.LocalKestroCash", text); }

    ScriptedAdSdk* sdk = nullptr;
    AdCtrl* facade = nullptr;
    eng::DateTime base;
    std::string interstitial;
};

// One state of the cash SDK and the balance. Of the cases below only the ready SDK with a balance
// of 2.5 gets the slot screen at the third counted check; a missing SDK or a zero balance leaves
// that turn to the interstitial.
struct PacingCase {
    const char* name;
    bool sdkReady;
    const char* cash;
    bool slotAtThirdCheck;
};

class PacingExamples : public PacingTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(PacingExamples, CheckAt0_20_55_120_200Seconds) {
    const auto& c = GetParam();
    java.sdkReady = c.sdkReady;
    SetCash(c.cash);
    struct Step {
        double at;
        bool passes;
        int count;
    };
    int finished = 0;
    size_t interstitials = 0;
    // The first check passes without waiting. The one at 20 s is refused and neither counts nor
    // restarts the cool-down: 55 s passes because it is measured from 0, while from 20 s it would
    // be only 35 s. The later gaps are 65 s and 80 s.
    for (const Step& s :
         {Step{0, true, 1}, Step{20, false, 1}, Step{55, true, 2}, Step{120, true, 3}, Step{200, true, 4}}) {
        At(s.at);
        // The count of 3 is reached at 120 s only, so this is true for at most one step.
        const bool slot = s.count == 3 && c.slotAtThirdCheck && s.passes;
        EXPECT_EQ(facade->HandleAdInWinDialog([&] { ++finished; }), s.passes) << "at " << s.at;
        EXPECT_EQ(facade->iHandAdCount, s.count) << "at " << s.at;
        // The slot screen takes the place of the interstitial, not an extra turn: four checks
        // pass, giving three interstitials with the slot and four without it.
        if (s.passes && !slot) ++interstitials;
        EXPECT_EQ(sdk->Count(interstitial), interstitials) << "at " << s.at;
        EXPECT_EQ(java.slotScenes.size(), (c.slotAtThirdCheck && s.at >= 120) ? 1u : 0u) << "at " << s.at;
    }
    if (c.slotAtThirdCheck) {
        EXPECT_EQ(java.slotScenes, (std::vector<int32_t>{1}));
    }
    // The cash SDK is asked only on the third check.
    EXPECT_EQ(java.readyQueries, 1);
    EXPECT_EQ(finished, 0) << "the scripted SDK closed nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, PacingExamples,
                         ::testing::Values(PacingCase{"ReadyWithCash", true, "2.5", true},
                                           PacingCase{"NotReady", false, "2.5", false},
                                           PacingCase{"ReadyNoCash", true, "0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PacingTest, LessThanTheCoolDownFailsAndExactlyItPasses) {
    At(0);
    ASSERT_TRUE(facade->HandleAdInWinDialog(nullptr));
    At(49.9);
    EXPECT_FALSE(facade->HandleAdInWinDialog(nullptr));
    At(49.999);  // whole seconds: 49
    EXPECT_FALSE(facade->HandleAdInWinDialog(nullptr));
    EXPECT_EQ(facade->iHandAdCount, 1);
    // Fifty seconds from the check at 0 is enough, so the limit itself passes and the two refused
    // checks did not move the start of the wait.
    At(50);
    EXPECT_TRUE(facade->HandleAdInWinDialog(nullptr));
    EXPECT_EQ(facade->iHandAdCount, 2);
}

TEST_F(PacingTest, NoInterstitialLoadedStillCountsAndRestartsTheCoolDown) {
    sdk->interstitialReady = false;
    int finished = 0;
    At(0);
    // True means that the pacing rule let the check through, not that an ad was shown. Callers
    // cannot rely on the finish running after a true result.
    EXPECT_TRUE(facade->HandleAdInWinDialog([&] { ++finished; }));
    EXPECT_EQ(sdk->Count(interstitial), 0u);
    At(30);
    EXPECT_FALSE(facade->HandleAdInWinDialog(nullptr)) << "the empty check restarted the cool-down";
    Frames(2);
    EXPECT_EQ(finished, 0);
}

TEST_F(PacingTest, TheInterstitialsFinishRunsAfterItCloses) {
    int finished = 0;
    At(0);
    ASSERT_TRUE(facade->HandleAdInWinDialog([&] { ++finished; }));
    // The scripted SDK closes nothing by itself, so the test raises the close event. The finish
    // then waits for the driver's next frame step, hence the frame before the check.
    sdk->interstitial.OnAdHidden(AdsHelper::INTERSTITIAL_ID());
    Frames(1);
    EXPECT_EQ(finished, 1);
}

TEST_F(PacingTest, GameBeginRestartsTheCoolDown) {
    At(100);
    // No check has been made before this, and a first check would otherwise pass at once, so the
    // refusal at 120 s can only come from this call. From 100 s, 120 is 20 s and 150 is exactly
    // the 50 s needed.
    facade->OnGameBegin();
    At(120);
    EXPECT_FALSE(facade->HandleAdInWinDialog(nullptr));
    At(150);
    EXPECT_TRUE(facade->HandleAdInWinDialog(nullptr));
}

}  // namespace
