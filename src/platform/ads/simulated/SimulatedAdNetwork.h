#pragma once
// A simulated ad mediation network behind the AdMediationSdk interface, so that every ad
// the game asks for lands somewhere observable.
//
// - Initialisation completes initDelay seconds after InitializeSdk. A load is answered
//   loadLatency seconds after it was made (or after initialisation completed, if later):
//   it fills with probability fillRate (never with alwaysFail), else it fails with
//   loadErrorCode. Each load request is answered on its own.
// - A shown interstitial or rewarded video stays up for displayTime seconds and then
//   closes by itself. A rewarded video that ran to its end raises its reward event
//   (rewardDelay seconds after the close when rewardDelay > 0, else just before it); one
//   the player closes early (PlayerClose) raises no reward.
// - The banner loads when created; without an ad it retries every bannerRefresh seconds,
//   and while shown it reloads every bannerRefresh seconds (each load raises its event).
// - Every event is raised from a timer of the engine's main loop, never inside the call
//   that caused it. Every call and event is a line of AdCallLog (ads-calls.jsonl).
//
// Install one with SimulatedAdNetwork::Install(engine, options); the renderer (or the
// AdOverlay of AdOverlay.h) reads display() and banner() to draw the ad and the banner.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ads/AdMediationSdk.h"
#include "platform/base/Random.h"
#include "platform/ads/simulated/AdCallLog.h"

namespace eng {
class Engine;

// Error codes of the events (as the common mediation SDKs number them).
inline constexpr int kAdErrorNoFill = 204;
inline constexpr int kAdErrorNotInitialized = -5;
inline constexpr int kAdErrorFullscreenAlreadyShowing = -23;
inline constexpr int kAdErrorAdNotReady = -24;
inline constexpr int kAdErrorDisplayFailed = -4205;

struct SimulatedAdOptions {
    double initDelay = 0.5;    // seconds from InitializeSdk until the SDK is initialised
    double loadLatency = 1.0;  // seconds from a load request to its answer
    double fillRate = 1.0;     // share of loads that fill, 0..1
    bool alwaysFail = false;   // every load fails
    int loadErrorCode = kAdErrorNoFill;
    double displayFailRate = 0.0;  // share of shows that fail to display, 0..1
    double displayTime = 5.0;      // seconds a shown ad stays up before it closes itself
    double rewardDelay = 0.0;      // > 0: the reward event comes this long after the close
    double bannerRefresh = 30.0;   // seconds between banner loads (0: load once)
    std::string rewardLabel = "reward";
    int32_t rewardAmount = 1;
    uint64_t seed = 1;     // of the network's own random source (fill and display draws)
    bool overlay = false;  // Install also creates the AdOverlay (windowed runs)

    // Reads a JSON object with any subset of the field names above over `out`. On a
    // malformed text, an unknown field or a value of the wrong type returns false with
    // `error` set and leaves `out` as it was.
    static bool FromJsonText(std::string_view text, SimulatedAdOptions& out, std::string* error);
    static bool LoadFile(const std::filesystem::path& file, SimulatedAdOptions& out, std::string* error);
};

enum class AdKind { None, Interstitial, Rewarded };

// The full-screen ad on display, as the renderer draws it.
struct AdDisplay {
    AdKind kind = AdKind::None;
    std::string adUnitId;
    double shownAt = 0;  // simulated seconds
    double closesAt = 0;
    uint64_t serial = 0;  // of the show
    bool clicked = false;
};

struct BannerState {
    std::string adUnitId;  // empty: no banner created
    BannerPosition position = BannerPosition::BottomCenter;
    bool shown = false;  // the game asked to show it
    bool hasAd = false;  // at least one load filled
    bool visible() const { return !adUnitId.empty() && shown && hasAd; }
};

struct AdNetworkCounters {
    int loadsRequested = 0, loadsFilled = 0, loadsFailed = 0;
    int interstitialsShown = 0, rewardedShown = 0, displayFailures = 0;
    int rewardsGranted = 0, closedEarly = 0, clicks = 0;
    int bannerLoads = 0;
};

class SimulatedAdNetwork final : public AdMediationSdk, public std::enable_shared_from_this<SimulatedAdNetwork> {
public:
    // Creates a network and installs it in engine.Get<AdMediation>().
    static std::shared_ptr<SimulatedAdNetwork> Install(Engine& engine, SimulatedAdOptions options = {});

    SimulatedAdNetwork(Engine& engine, SimulatedAdOptions options);
    ~SimulatedAdNetwork() override;

    // --- AdMediationSdk ---
    void SetSdkKey(const std::string& sdkKey) override;
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_; }
    void SetBannerCallbacks(BannerAdCallbacks callbacks) override;
    void SetInterstitialCallbacks(InterstitialAdCallbacks callbacks) override;
    void SetRewardedAdCallbacks(RewardedAdCallbacks callbacks) override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) override;
    void ShowInterstitial(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) override;
    void ShowRewardedAd(const std::string& adUnitId) override;

    // --- what the player sees and does ---
    const AdDisplay& display() const { return display_; }
    bool showing() const { return display_.kind != AdKind::None; }
    // Seconds until the shown ad closes itself (0 when none is shown).
    double secondsLeft() const;
    const BannerState& banner() const { return banner_; }
    // The player closes the shown ad before its end (a rewarded video then grants nothing).
    void PlayerClose();
    // The player taps the shown ad / the banner.
    void PlayerClickAd();
    void PlayerClickBanner();

    // --- inspection ---
    SimulatedAdOptions& options() { return options_; }
    const AdNetworkCounters& counters() const { return counters_; }
    AdCallLog& callLog() { return log_; }
    const std::string& sdkKey() const { return sdkKey_; }

private:
    struct Unit {
        bool ready = false;
    };
    using UnitMap = std::map<std::string, Unit, std::less<>>;

    enum class Format { Banner, Interstitial, Rewarded };
    enum class Event { Loaded, LoadFailed, Displayed, DisplayFailed, Clicked, Hidden, Reward };

    void Load(AdKind kind, const std::string& adUnitId);
    void Show(AdKind kind, const std::string& adUnitId);
    void LoadBanner(uint64_t bannerSerial);
    void NextBannerLoad(uint64_t bannerSerial);
    void EndOfAd(uint64_t serial);
    // Takes the shown ad down and raises its close (and reward) events.
    void Close(bool watchedToEnd);
    // Seconds from now until a load may be answered.
    double AnswerDelay() const;
    bool Draw(double probability);
    double Now() const;
    // Runs fn after `delay` seconds if this network still exists.
    void Later(double delay, std::function<void()> fn);
    // Raises an event `delay` seconds from now: logs it and runs the callback registered
    // at that moment (if any).
    void EmitLater(double delay, Format format, Event event, std::string adUnitId, int code = 0);
    void Emit(Format format, Event event, const std::string& adUnitId, int code);
    static Format FormatOf(AdKind kind) { return kind == AdKind::Rewarded ? Format::Rewarded : Format::Interstitial; }
    UnitMap& Units(AdKind kind) { return kind == AdKind::Rewarded ? rewarded_ : interstitials_; }

    Engine& engine_;
    SimulatedAdOptions options_;
    Random random_;
    AdCallLog log_;
    std::string sdkKey_;
    bool initializeCalled_ = false;
    bool initialized_ = false;
    double initDoneAt_ = 0;
    BannerAdCallbacks bannerCallbacks_;
    InterstitialAdCallbacks interstitialCallbacks_;
    RewardedAdCallbacks rewardedCallbacks_;
    UnitMap interstitials_, rewarded_;
    BannerState banner_;
    uint64_t bannerSerial_ = 0;  // bumped when the banner is created anew
    bool bannerLoadPending_ = false;
    AdDisplay display_;
    uint64_t nextShowSerial_ = 1;
    AdNetworkCounters counters_;
};

}  // namespace eng
