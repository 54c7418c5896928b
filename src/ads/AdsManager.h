#pragma once
// AdsManager: the only code that talks to the ad mediation SDK (engine.Get<eng::AdMediation>()).
// It initialises the SDK, creates the banner, keeps one interstitial and one rewarded video
// loaded per ad unit id, retries failed loads 6 s later, shows ads on request, and turns
// the SDK's callbacks into two completions (finished / failed) that it runs in its own
// per-frame step. Every ad request, load result, display and click is a protocol-105
// statistics record (function id 489).
//
// Public API (CommonCode::AdsManager* m = CommonCode::AdsManager::Instance()):
//   m->init(sdkKey); m->initBanner(id); m->addInterstitialId(id); m->addRewardedVideoId(id);
//   m->setBannerVisiable(bool)            dropped until the first banner loaded event
//   m->interstitialAds(id, finish)        shows if ready; finish runs once after the close
//   m->rewardedVideo(id, finish, fail)    stores both; shows if ready; exactly one runs,
//                                         finish only if the reward event came within
//                                         0.25 s of the close
//   m->isInterstitialValid(id), m->isRewardedVideoValid(id), m->isBannerValid()
//
// SDK callbacks only set flags and fill the failure lists; game code runs from Update().
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace eng {
class AdMediationSdk;
}

namespace CommonCode {

class AdsManager : public eng::Component {
public:
    static constexpr const char* TAG = "AdsManager ";
    // Ad kinds, the `entrance` of every statistics record.
    static constexpr const char* KIND_BANNER = "1";
    static constexpr const char* KIND_INTERSTITIAL = "2";
    static constexpr const char* KIND_REWARDED = "4";
    // Seconds from the frame step that saw a failed load to its retry.
    static constexpr float LOAD_RETRY_DELAY = 6.0f;
    // Seconds from a rewarded video's close to the decision whether it was rewarded.
    static constexpr float REWARD_DECISION_DELAY = 0.25f;
    static constexpr float BANNER_VISIBLE_DELAY = 0.2f;

    // The single driver: the kept object "AdsManager", created on first use.
    static AdsManager* Instance();

    std::function<void()> onAdsFinishDelegate;
    std::function<void()> onAdsFailDelegate;
    std::vector<std::string> FailLoadIADIDs;
    std::vector<std::string> FailLoadRADIDs;
    int32_t IDForProtocol105 = 489;
    std::string bannerID;  // empty until initBanner
    bool bannerVisiable = false;
    int32_t BannerLoadedCount = 0;
    bool NeedRunAfterRewardAdClosed = false;
    bool needRewardWhenVideoClose = false;
    bool needRunOnAdsFinish = false;
    bool needRunOnAdsFail = false;

    // --- set-up ---
    void init(const std::string& appid);
    void initBanner(const std::string& adid);
    void addInterstitialId(const std::string& adid);
    void addRewardedVideoId(const std::string& adid);

    // --- banner ---
    bool isScreenSupportBanner() const { return true; }
    void setBannerVisiable(bool visiable);
    // Waits a fixed 0.2 s whatever `time` says, then setBannerVisiable(visiable).
    eng::Routine setBannerVisiableDelay(float time, bool visiable);
    bool isBannerValid() const { return BannerLoadedCount > 0; }
    bool IsBannerVisiable() const { return bannerVisiable; }

    // --- interstitial ---
    void LoadInterstitial(const std::string& adid);
    bool isInterstitialValid(const std::string& adid);
    void interstitialAds(const std::string& adid, std::function<void()> onAdsFinishDelegate);
    eng::Routine loadInterstitialAdDelay(float time, std::string adid);

    // --- rewarded video ---
    void LoadRewardedAd(const std::string& adid);
    bool isRewardedVideoValid(const std::string& adid);
    void rewardedVideo(const std::string& adid, std::function<void()> onAdsFinishDelegate,
                       std::function<void()> onAdsFailDelegate);
    eng::Routine loadRewardedVideoDelay(float time, std::string adid);
    eng::Routine AfterRewardAdClosed();

    // --- completion triggers ---
    void onAdsFinish() { needRunOnAdsFinish = true; }
    void onAdsFail() { needRunOnAdsFail = true; }

    // The per-frame step: runs due completions, starts the close routine and the retries.
    void Update() override;

    // --- SDK callback handlers (registered by init) ---
    void InitInterstitialCallbacks();
    void InitRewardAdCallbacks();
    void InitBannerCallbacks();

    void OnBannerAdClickedEvent(const std::string& adUnitId);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, int errorCode);
    void OnBannerAdLoadedEvent(const std::string& adUnitId);
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialHiddenEvent(const std::string& adUnitId);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialClickedEvent(const std::string& adUnitId);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
    void OnRewardedAdClickedEvent(const std::string& adUnitId);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);

private:
    static eng::AdMediationSdk& Sdk();
    void Log(const std::string& line);
    // One protocol-105 record: statisticsObject = the unit id, tabId "", relatedObject "50".
    void Upload105(const char* operationCode, const std::string& adUnitId, const char* entrance, const char* result);

    static inline eng::Handle<AdsManager> instance_;
};

}  // namespace CommonCode
