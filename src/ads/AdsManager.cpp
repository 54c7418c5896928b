/*
 * Drives banner, interstitial and rewarded ads through the mediation SDK. init registers handlers
 * that forward SDK events to this object; closes, display failures and failed full-screen loads
 * leave a flag or a unit id behind. Update consumes those marks in a later frame step, running the
 * stored completion or starting a delayed routine. Interstitials and rewarded videos share one
 * finish delegate and one finish flag, so a new request replaces a completion still pending. init
 * comes before the methods that take ad ids, so that the events of their first loads find the
 * handlers in place.
 */
#include "ads/AdsManager.h"
#include "platform/core/PersistentInstance.h"

#include "platform/ads/AdMediationSdk.h"
#include "platform/core/Engine.h"
#include "services/CompanySDKInterfaces.h"
#include "services/StatisticEvents.h"

namespace CommonCode {

AdsManager* AdsManager::Instance() { return eng::PersistentInstance(instance_, "AdsManager"); }

eng::AdMediationSdk& AdsManager::Sdk() { return eng::Engine::Current().Get<eng::AdMediation>().sdk(); }

void AdsManager::Log(const std::string& line) { engine().log().Info(TAG + line); }

// The result is "1" for a loaded unit, "-1" for a failed load and empty for records that carry no
// load outcome.
void AdsManager::Upload105(const char* operationCode, const std::string& adUnitId, const char* entrance,
                           const char* result) {
    CompanySDKInterfaces::Statistics::Upload105Statistics(IDForProtocol105, operationCode, adUnitId, entrance, "", "50",
                                                          result);
}

// --- set-up ---

void AdsManager::init(const std::string& appid) {
    auto& sdk = Sdk();
    sdk.SetSdkKey(appid);
    sdk.InitializeSdk();
    InitInterstitialCallbacks();
    InitRewardAdCallbacks();
    InitBannerCallbacks();
}

void AdsManager::initBanner(const std::string& adid) {
    Log("initBanner " + adid);
    // setBannerVisiable takes no id, so the one kept here decides which banner is shown or hidden.
    bannerID = adid;
    Sdk().CreateBanner(adid, eng::BannerPosition::BottomCenter);
}

// The id is not stored. SDK events carry it back, and the handlers reload the unit they name, so
// this first load starts a cycle of load, show and reload that keeps itself going.
void AdsManager::addInterstitialId(const std::string& adid) {
    Log("addInterstitialId " + adid);
    LoadInterstitial(adid);
}

void AdsManager::addRewardedVideoId(const std::string& adid) {
    Log("addRewardedVideoId " + adid);
    LoadRewardedAd(adid);
}

// The SDK may outlive this object (a fresh driver after a reset): the callbacks resolve
// the driver through a handle and drop events for a dead one.
void AdsManager::InitInterstitialCallbacks() {
    const auto self = eng::MakeHandle(this);
    eng::InterstitialAdCallbacks c;
    c.OnAdLoaded = [self](const std::string& id) {
        if (auto* p = self.Get()) p->OnInterstitialLoadedEvent(id);
    };
    c.OnAdLoadFailed = [self](const std::string& id, int code) {
        if (auto* p = self.Get()) p->OnInterstitialLoadFailedEvent(id, code);
    };
    c.OnAdDisplayFailed = [self](const std::string& id, int code) {
        if (auto* p = self.Get()) p->OnInterstitialAdFailedToDisplayEvent(id, code);
    };
    c.OnAdClicked = [self](const std::string& id) {
        if (auto* p = self.Get()) p->OnInterstitialClickedEvent(id);
    };
    c.OnAdHidden = [self](const std::string& id) {
        if (auto* p = self.Get()) p->OnInterstitialHiddenEvent(id);
    };
    Sdk().SetInterstitialCallbacks(std::move(c));
}

void AdsManager::InitRewardAdCallbacks() {
    const auto self = eng::MakeHandle(this);
    eng::RewardedAdCallbacks c;
    c.OnAdLoaded = [self](const std::string& id) {
        if (auto* p = self.Get()) p->OnRewardedAdLoadedEvent(id);
    };
    c.OnAdLoadFailed = [self](const std::string& id, int code) {
        if (auto* p = self.Get()) p->OnRewardedAdLoadFailedEvent(id, code);
    };
    c.OnAdDisplayed = [self](const std::string& id) {
        if (auto* p = self.Get()) p->OnRewardedAdDisplayedEvent(id);
    };
    c.OnAdDisplayFailed = [self](const std::string& id, int code) {
        if (auto* p = self.Get()) p->OnRewardedAdFailedToDisplayEvent(id, code);
    };
    c.OnAdClicked = [self](const std::string& id) {
        if (auto* p = self.Get()) p->OnRewardedAdClickedEvent(id);
    };
    c.OnAdHidden = [self](const std::string& id) {
        if (auto* p = self.Get()) p->OnRewardedAdHiddenEvent(id);
    };
    // The reward's label and amount are not used.
    c.OnAdReceivedReward = [self](const std::string& id, const eng::AdReward&) {
        if (auto* p = self.Get()) p->OnRewardedAdReceivedRewardEvent(id);
    };
    Sdk().SetRewardedAdCallbacks(std::move(c));
}

void AdsManager::InitBannerCallbacks() {
    const auto self = eng::MakeHandle(this);
    eng::BannerAdCallbacks c;
    c.OnAdLoaded = [self](const std::string& id) {
        if (auto* p = self.Get()) p->OnBannerAdLoadedEvent(id);
    };
    c.OnAdLoadFailed = [self](const std::string& id, int code) {
        if (auto* p = self.Get()) p->OnBannerAdLoadFailedEvent(id, code);
    };
    c.OnAdClicked = [self](const std::string& id) {
        if (auto* p = self.Get()) p->OnBannerAdClickedEvent(id);
    };
    Sdk().SetBannerCallbacks(std::move(c));
}

// --- banner ---

void AdsManager::setBannerVisiable(bool visiable) {
    // Before the first loaded banner the request is dropped, not remembered.
    if (BannerLoadedCount <= 0) return;
    // Holds the last accepted request, not what the SDK displays. A call with true while
    // BannerLoadedCount is 0 leaves this false, so the caller has to ask again once a banner has
    // loaded.
    bannerVisiable = visiable;
    if (visiable)
        Sdk().ShowBanner(bannerID);
    else
        Sdk().HideBanner(bannerID);
}

// The loaded count is tested after the wait, not at the call: a banner whose first load arrives
// within the 0.2 s is still shown.
eng::Routine AdsManager::setBannerVisiableDelay(float /*time*/, bool visiable) {
    co_await eng::WaitForSeconds{BANNER_VISIBLE_DELAY};
    setBannerVisiable(visiable);
}

// --- interstitial ---

void AdsManager::LoadInterstitial(const std::string& adid) {
    // Recorded before the SDK call, so the request precedes its result in the statistics even if
    // the SDK answers at once.
    Upload105(StatisticEvents::AD_REQUEST, adid, KIND_INTERSTITIAL, "");
    Sdk().LoadInterstitial(adid);
}

bool AdsManager::isInterstitialValid(const std::string& adid) { return Sdk().IsInterstitialReady(adid); }

// A unit that is not ready leaves everything as it was: finish is discarded without being called,
// and a completion stored earlier stays in place.
void AdsManager::interstitialAds(const std::string& adid, std::function<void()> finish) {
    if (!Sdk().IsInterstitialReady(adid)) return;
    Log("interstitial.OnAdOpening");
    onAdsFinishDelegate = std::move(finish);
    Sdk().ShowInterstitial(adid);
}

// adid is taken by value because the routine outlives its caller: Update clears the list the id
// came from long before the wait ends, and a reference would dangle.
eng::Routine AdsManager::loadInterstitialAdDelay(float time, std::string adid) {
    co_await eng::WaitForSeconds{time};
    LoadInterstitial(adid);
}

// --- rewarded video ---

void AdsManager::LoadRewardedAd(const std::string& adid) {
    Upload105(StatisticEvents::AD_REQUEST, adid, KIND_REWARDED, "");
    Sdk().LoadRewardedAd(adid);
}

bool AdsManager::isRewardedVideoValid(const std::string& adid) { return Sdk().IsRewardedAdReady(adid); }

void AdsManager::rewardedVideo(const std::string& adid, std::function<void()> finish, std::function<void()> fail) {
    // Has to be cleared before the show. The flag outlives the decision on the previous video, and
    // a leftover true would turn an unrewarded close of this one into a finish.
    needRewardWhenVideoClose = false;
    onAdsFinishDelegate = std::move(finish);
    onAdsFailDelegate = std::move(fail);
    if (Sdk().IsRewardedAdReady(adid)) Sdk().ShowRewardedAd(adid);
}

// If this attempt fails too, the load-failed handler puts the id back into FailLoadRADIDs and
// Update starts another wait, so retries go on without a limit.
eng::Routine AdsManager::loadRewardedVideoDelay(float time, std::string adid) {
    co_await eng::WaitForSeconds{time};
    LoadRewardedAd(adid);
}

eng::Routine AdsManager::AfterRewardAdClosed() {
    co_await eng::WaitForSeconds{REWARD_DECISION_DELAY};
    Log(std::string("AfterRewardAdClosed needRewardWhenVideoClose=") + (needRewardWhenVideoClose ? "true" : "false"));
    // A reward event later than this counts as no reward. The flag stays set until the
    // next rewardedVideo request.
    if (needRewardWhenVideoClose)
        onAdsFinish();
    else
        onAdsFail();
}

// --- the per-frame step ---

void AdsManager::Update() {
    // The flag is lowered even when no delegate is stored; otherwise a leftover flag would fire
    // the completion of a later request before its ad had closed.
    if (needRunOnAdsFinish) {
        needRunOnAdsFinish = false;
        if (onAdsFinishDelegate) {
            // Moved out before the call: the completion may store a new delegate, which
            // is cleared afterwards like the one that ran.
            auto run = std::move(onAdsFinishDelegate);
            run();
            // A moved-from std::function is in an unspecified state, so this assignment is what
            // makes the delegate test as empty next time.
            onAdsFinishDelegate = nullptr;
        }
    }
    if (needRunOnAdsFail) {
        needRunOnAdsFail = false;
        if (onAdsFailDelegate) {
            auto run = std::move(onAdsFailDelegate);
            run();
            onAdsFailDelegate = nullptr;
        }
    }
    // A single flag, so several closes noted between two steps start one routine. The 0.25 s count
    // from this step, not from the SDK event.
    if (NeedRunAfterRewardAdClosed) {
        NeedRunAfterRewardAdClosed = false;
        StartCoroutine(AfterRewardAdClosed());
    }
    // Each entry gets its own timer, so an id listed twice is requested twice. Without the clear,
    // every later frame step would start further retries for the same failure.
    if (!FailLoadIADIDs.empty()) {
        for (const auto& id : FailLoadIADIDs) StartCoroutine(loadInterstitialAdDelay(LOAD_RETRY_DELAY, id));
        FailLoadIADIDs.clear();
    }
    if (!FailLoadRADIDs.empty()) {
        for (const auto& id : FailLoadRADIDs) StartCoroutine(loadRewardedVideoDelay(LOAD_RETRY_DELAY, id));
        FailLoadRADIDs.clear();
    }
}

// --- SDK callbacks ---

void AdsManager::OnBannerAdClickedEvent(const std::string& adUnitId) {
    Log("bannerView.OnAdClicked " + adUnitId);
    Upload105(StatisticEvents::AD_CLICK, adUnitId, KIND_BANNER, "");
}

// Unlike the two full-screen kinds, a failed banner load is queued for no retry here.
// BannerLoadedCount also stays as it is, so a banner that loaded before still counts as valid.
void AdsManager::OnBannerAdLoadFailedEvent(const std::string& adUnitId, int errorCode) {
    Log("bannerView.OnAdFailedToLoad " + adUnitId + " " + std::to_string(errorCode));
    Upload105(StatisticEvents::AD_REQUEST_RESULT, adUnitId, KIND_BANNER, "-1");
}

void AdsManager::OnBannerAdLoadedEvent(const std::string& adUnitId) {
    Log("bannerView.OnAdLoaded " + adUnitId);
    // Nothing lowers this count: the step from 0 to 1 opens setBannerVisiable for good, and later
    // loads merely add to it.
    ++BannerLoadedCount;
    Upload105(StatisticEvents::AD_REQUEST_RESULT, adUnitId, KIND_BANNER, "1");
}

// Readiness is not remembered here; isInterstitialValid and interstitialAds ask the SDK each time.
void AdsManager::OnInterstitialLoadedEvent(const std::string& adUnitId) {
    Log("interstitial.OnAdLoaded " + adUnitId);
    Upload105(StatisticEvents::AD_REQUEST_RESULT, adUnitId, KIND_INTERSTITIAL, "1");
}

void AdsManager::OnInterstitialLoadFailedEvent(const std::string& adUnitId, int errorCode) {
    Log("interstitial.OnAdFailedToLoad " + adUnitId + " " + std::to_string(errorCode));
    Upload105(StatisticEvents::AD_REQUEST_RESULT, adUnitId, KIND_INTERSTITIAL, "-1");
    FailLoadIADIDs.push_back(adUnitId);
}

void AdsManager::OnInterstitialHiddenEvent(const std::string& adUnitId) {
    Log("interstitial.OnAdClosed " + adUnitId);
    // The next request goes out before the close record.
    LoadInterstitial(adUnitId);
    // The completion waits for Update, so it does not run inside the SDK's callback.
    needRunOnAdsFinish = true;
    Upload105(StatisticEvents::AD_CLOSE, adUnitId, KIND_INTERSTITIAL, "");
}

// A failed display ends like a close: the finish completion runs, so a game flow waiting for the
// interstitial goes on. No close record is sent, since nothing was shown.
void AdsManager::OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode) {
    Log("interstitial.OnAdFailedToShow " + adUnitId + " " + std::to_string(errorCode));
    LoadInterstitial(adUnitId);
    needRunOnAdsFinish = true;
}

void AdsManager::OnInterstitialClickedEvent(const std::string& adUnitId) {
    Log("interstitial.OnAdClicked " + adUnitId);
    Upload105(StatisticEvents::AD_CLICK, adUnitId, KIND_INTERSTITIAL, "");
}

void AdsManager::OnRewardedAdLoadedEvent(const std::string& adUnitId) {
    Log("rewardBasedVideo.OnAdLoaded " + adUnitId);
    Upload105(StatisticEvents::AD_REQUEST_RESULT, adUnitId, KIND_REWARDED, "1");
}

void AdsManager::OnRewardedAdLoadFailedEvent(const std::string& adUnitId, int errorCode) {
    Log("rewardBasedVideo.OnAdFailedToLoad " + adUnitId + " " + std::to_string(errorCode));
    Upload105(StatisticEvents::AD_REQUEST_RESULT, adUnitId, KIND_REWARDED, "-1");
    FailLoadRADIDs.push_back(adUnitId);
}

void AdsManager::OnRewardedAdDisplayedEvent(const std::string& adUnitId) {
    Log("rewardBasedVideo.OnAdOpening " + adUnitId);
    Upload105(StatisticEvents::AD_CLOSE, adUnitId, KIND_REWARDED, "");
}

void AdsManager::OnRewardedAdClickedEvent(const std::string& adUnitId) {
    Log("rewardBasedVideo.OnAdClicked " + adUnitId);
    Upload105(StatisticEvents::AD_CLICK, adUnitId, KIND_REWARDED, "");
}

// The close alone does not say whether the player earned the reward, so no completion is chosen
// here; AfterRewardAdClosed decides. The reload does not touch the reward flag.
void AdsManager::OnRewardedAdHiddenEvent(const std::string& adUnitId) {
    Log("rewardBasedVideo.OnAdClosed " + adUnitId);
    LoadRewardedAd(adUnitId);
    NeedRunAfterRewardAdClosed = true;
}

// May come before or after the close event. It starts nothing by itself: the flag has an effect
// only when AfterRewardAdClosed reads it.
void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string& adUnitId) {
    Log("rewardBasedVideo.OnAdRewarded " + adUnitId);
    needRewardWhenVideoClose = true;
}

// Takes the same path as a close. rewardedVideo cleared the reward flag, so with no reward event
// the decision falls on the fail completion.
void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode) {
    Log("rewardBasedVideo.OnAdFailedToShow " + adUnitId + " " + std::to_string(errorCode));
    LoadRewardedAd(adUnitId);
    NeedRunAfterRewardAdClosed = true;
}

}  // namespace CommonCode
