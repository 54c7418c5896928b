#pragma once
// The ad mediation SDK as the game's ad driver sees it: an SDK key, initialisation, one
// banner and any number of interstitial and rewarded-video ad units by unit id, each with
// load, readiness and show, and callback events per format.
//
//   eng::AdMediationSdk& sdk = engine.Get<eng::AdMediation>().sdk();
//   sdk.SetSdkKey(key); sdk.InitializeSdk();
//   sdk.SetInterstitialCallbacks({.OnAdLoaded = ..., .OnAdHidden = ...});
//   sdk.LoadInterstitial("0123456789abcdef");
//   if (sdk.IsInterstitialReady(id)) sdk.ShowInterstitial(id);
//
// Contract of every implementation:
// - Callbacks run on the main thread, always later than the call that caused them, never
//   inside it (an SDK call may be made from a callback).
// - Every callback carries the ad unit id; the failure events also carry an error code;
//   the reward event also carries a reward label and amount.
// - Setting the callbacks of a format replaces the earlier ones; an unset callback is skipped.
// - A unit holds at most one loaded ad; showing it uses it up (the unit is not ready until
//   the next load fills). Showing a unit that is not ready fails to display.
//
// The engine facility AdMediation holds the installed SDK (the simulated network of
// platform/ads/simulated, or a real one). Until one is installed it serves a null SDK that
// never fills, raises nothing and warns once in the log.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Engine;

enum class BannerPosition { TopCenter, BottomCenter };

struct AdReward {
    std::string label;
    int32_t amount = 0;
};

using AdUnitCallback = std::function<void(const std::string& adUnitId)>;
using AdErrorCallback = std::function<void(const std::string& adUnitId, int errorCode)>;
using AdRewardCallback = std::function<void(const std::string& adUnitId, const AdReward& reward)>;

struct BannerAdCallbacks {
    AdUnitCallback OnAdLoaded;
    AdErrorCallback OnAdLoadFailed;
    AdUnitCallback OnAdClicked;
};

struct InterstitialAdCallbacks {
    AdUnitCallback OnAdLoaded;
    AdErrorCallback OnAdLoadFailed;
    AdUnitCallback OnAdDisplayed;
    AdErrorCallback OnAdDisplayFailed;
    AdUnitCallback OnAdClicked;
    AdUnitCallback OnAdHidden;  // closed
};

struct RewardedAdCallbacks {
    AdUnitCallback OnAdLoaded;
    AdErrorCallback OnAdLoadFailed;
    AdUnitCallback OnAdDisplayed;
    AdErrorCallback OnAdDisplayFailed;
    AdUnitCallback OnAdClicked;
    AdUnitCallback OnAdHidden;  // closed
    AdRewardCallback OnAdReceivedReward;
};

class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    // Starts initialisation; it completes later (IsInitialized). Loads made before it
    // completes are served once it has.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void SetBannerCallbacks(BannerAdCallbacks callbacks) = 0;
    virtual void SetInterstitialCallbacks(InterstitialAdCallbacks callbacks) = 0;
    virtual void SetRewardedAdCallbacks(RewardedAdCallbacks callbacks) = 0;

    // Creates the banner of a unit (hidden) and starts loading it.
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
};

// The SDK served while none is installed: nothing loads, nothing is raised.
class NullAdMediationSdk final : public AdMediationSdk {
public:
    explicit NullAdMediationSdk(Engine& engine) : engine_(engine) {}
    void SetSdkKey(const std::string&) override { Warn(); }
    void InitializeSdk() override { Warn(); }
    bool IsInitialized() const override { return false; }
    void SetBannerCallbacks(BannerAdCallbacks) override {}
    void SetInterstitialCallbacks(InterstitialAdCallbacks) override {}
    void SetRewardedAdCallbacks(RewardedAdCallbacks) override {}
    void CreateBanner(const std::string&, BannerPosition) override { Warn(); }
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void LoadInterstitial(const std::string&) override { Warn(); }
    bool IsInterstitialReady(const std::string&) override { return false; }
    void ShowInterstitial(const std::string&) override {}
    void LoadRewardedAd(const std::string&) override { Warn(); }
    bool IsRewardedAdReady(const std::string&) override { return false; }
    void ShowRewardedAd(const std::string&) override {}

private:
    void Warn();
    Engine& engine_;
    bool warned_ = false;
};

// Engine facility: engine.Get<eng::AdMediation>().
class AdMediation {
public:
    explicit AdMediation(Engine& engine) : null_(engine) {}
    AdMediation(const AdMediation&) = delete;
    AdMediation& operator=(const AdMediation&) = delete;

    AdMediationSdk& sdk() { return installed_ ? *installed_ : static_cast<AdMediationSdk&>(null_); }
    // Replaces the SDK (null: back to the null SDK). Callbacks registered with the old one
    // are not carried over.
    void Install(std::shared_ptr<AdMediationSdk> sdk) { installed_ = std::move(sdk); }
    bool installed() const { return installed_ != nullptr; }

private:
    NullAdMediationSdk null_;
    std::shared_ptr<AdMediationSdk> installed_;
};

}  // namespace eng
