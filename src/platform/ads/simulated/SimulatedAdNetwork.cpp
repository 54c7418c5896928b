/*
 * Plays the part of an ad SDK inside the process: calls are logged, their outcome is settled from
 * the options and a seeded random source, and the answer is raised later through the engine's
 * scheduler. A filled load marks a unit ready, Show uses that up and fills display_, and Close,
 * reached from the player or the display timer, empties it and schedules the closing events.
 * Events pass through Emit, which logs them and then runs the registered callback. Serial numbers
 * let a late timer recognise that its banner or ad has been replaced. The object must be owned by
 * a shared_ptr, because scheduled work holds it weakly.
 */
#include "platform/ads/simulated/SimulatedAdNetwork.h"

#include <algorithm>

#include "platform/base/SecretMask.h"
#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaActivities.h"
#include "platform/ads/simulated/AdOverlay.h"
#include "platform/store/OptionReader.h"

namespace eng {

using Json = nlohmann::ordered_json;

// --- options ---

namespace {

// Reads into a copy and assigns it only after Finish succeeds, so a bad file or text leaves out
// exactly as it was. The copy starts from the caller's values, not from fresh defaults. error may
// be null.
bool ReadOptions(const nlohmann::json& j, std::string_view source, SimulatedAdOptions& out, std::string* error) {
    // One year in seconds, 31,536,000, the upper bound for the time options.
    constexpr double kLongest = 365.0 * 86400.0;
    SimulatedAdOptions o = out;
    OptionReader r(j, std::string(source));
    r.Number("initDelay", 0, kLongest, o.initDelay);
    r.Number("loadLatency", 0, kLongest, o.loadLatency);
    r.Number("fillRate", 0, 1, o.fillRate);
    r.Number("displayFailRate", 0, 1, o.displayFailRate);
    r.Number("displayTime", 0, kLongest, o.displayTime);
    r.Number("rewardDelay", 0, kLongest, o.rewardDelay);
    r.Number("bannerRefresh", 0, kLongest, o.bannerRefresh);
    r.Integer("loadErrorCode", INT32_MIN, INT32_MAX, o.loadErrorCode);
    r.Integer("rewardAmount", INT32_MIN, INT32_MAX, o.rewardAmount);
    r.Unsigned("seed", o.seed);
    r.Bool("alwaysFail", o.alwaysFail);
    r.Bool("overlay", o.overlay);
    r.Text("rewardLabel", o.rewardLabel);
    if (!r.Finish()) {
        if (error) *error = r.error();
        return false;
    }
    out = std::move(o);
    return true;
}

}  // namespace

bool SimulatedAdOptions::FromJsonText(std::string_view text, SimulatedAdOptions& out, std::string* error) {
    // ParseText reports its own error; ReadOptions is not reached unless there is a parsed
    // document.
    const auto j = OptionReader::ParseText(text, "ad network options", error);
    return j && ReadOptions(*j, "ad network options", out, error);
}

bool SimulatedAdOptions::LoadFile(const std::filesystem::path& file, SimulatedAdOptions& out, std::string* error) {
    const auto j = OptionReader::ReadFile(file, error);
    return j && ReadOptions(*j, file.string(), out, error);
}

// --- the network ---

std::shared_ptr<SimulatedAdNetwork> SimulatedAdNetwork::Install(Engine& engine, SimulatedAdOptions options) {
    // Read before the options are moved into the network on the next line.
    const bool overlay = options.overlay;
    auto network = std::make_shared<SimulatedAdNetwork>(engine, std::move(options));
    // The facility shares ownership of the network, while the overlay keeps only a weak reference,
    // so installing another SDK can release this one.
    engine.Get<AdMediation>().Install(network);
    if (overlay) AdOverlay::Create(engine, network);
    return network;
}

// random_ is seeded from options_, not from the moved-from parameter, so options_ must stay
// declared before random_ in the class. The same seed and the same sequence of draws repeat the
// same outcomes.
SimulatedAdNetwork::SimulatedAdNetwork(Engine& engine, SimulatedAdOptions options)
    : engine_(engine), options_(std::move(options)), random_(options_.seed), log_(engine) {}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

double SimulatedAdNetwork::Now() const { return engine_.time().realtimeSinceStartup(); }

double SimulatedAdNetwork::secondsLeft() const {
    if (!showing()) return 0;
    return std::max(0.0, display_.closesAt - Now());
}

// Runs fn after the delay unless the network has been destroyed by then. The lambdas passed in
// capture a raw this, which is sound only because the locked pointer holds the network for the
// length of the call. A weak pointer taken in the constructor would still be empty, so nothing may
// be scheduled from there.
void SimulatedAdNetwork::Later(double delay, std::function<void()> fn) {
    std::weak_ptr<SimulatedAdNetwork> weak = weak_from_this();
    engine_.ScheduleCall(std::max(0.0, delay), [weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) fn();
    });
}

// Rates of 0 and 1 are decided without using up a random number, so such a setting does not shift
// the sequence seen by other draws.
bool SimulatedAdNetwork::Draw(double probability) {
    if (probability <= 0) return false;
    if (probability >= 1) return true;
    return random_.value() < probability;
}

// A load made during initialisation waits for its end and then takes the usual latency. With
// initDelay 2 and loadLatency 1, a load 0.5 seconds after InitializeSdk is answered after 1.5 + 1
// = 2.5 seconds. If InitializeSdk was never called there is nothing to wait for, and the failure
// comes after the latency alone.
double SimulatedAdNetwork::AnswerDelay() const {
    const double wait = (initializeCalled_ && !initialized_) ? std::max(0.0, initDoneAt_ - Now()) : 0.0;
    return wait + options_.loadLatency;
}

// Even a delay of 0 goes through the scheduler, which keeps callbacks out of the SDK call that
// caused them. The id is taken by value, since the banner or display state it came from may change
// before the event is raised.
void SimulatedAdNetwork::EmitLater(double delay, Format format, Event event, std::string adUnitId, int code) {
    Later(delay, [this, format, event, id = std::move(adUnitId), code] { Emit(format, event, id, code); });
}

void SimulatedAdNetwork::Emit(Format format, Event event, const std::string& adUnitId, int code) {
    // Both tables are indexed by the enum's integer value, so their order must follow the Format
    // and Event declarations. Rewarded with Reward gives "rewarded.OnAdReceivedReward".
    static constexpr const char* kPrefix[] = {"banner.", "interstitial.", "rewarded."};
    static constexpr const char* kName[] = {"OnAdLoaded",  "OnAdLoadFailed", "OnAdDisplayed",     "OnAdDisplayFailed",
                                            "OnAdClicked", "OnAdHidden",     "OnAdReceivedReward"};
    std::string name = kPrefix[static_cast<int>(format)];
    name += kName[static_cast<int>(event)];
    Json args = Json::array({adUnitId});
    if (event == Event::LoadFailed || event == Event::DisplayFailed) args.push_back(code);
    if (event == Event::Reward) {
        args.push_back(options_.rewardLabel);
        args.push_back(options_.rewardAmount);
    }
    // Logged before the callback runs, so SDK calls made from inside the callback appear after the
    // event that led to them. The event is logged even when no callback is set.
    log_.LogEvent(name, std::move(args));

    // Copies: a callback may replace the registered callbacks while it runs.
    auto unit = [&](const AdUnitCallback& cb) {
        if (AdUnitCallback f = cb) f(adUnitId);
    };
    auto error = [&](const AdErrorCallback& cb) {
        if (AdErrorCallback f = cb) f(adUnitId, code);
    };
    // Interstitial and rewarded ads share every event but the reward.
    auto fullScreen = [&](const auto& c) {
        switch (event) {
            case Event::Loaded:
                unit(c.OnAdLoaded);
                break;
            case Event::LoadFailed:
                error(c.OnAdLoadFailed);
                break;
            case Event::Displayed:
                unit(c.OnAdDisplayed);
                break;
            case Event::DisplayFailed:
                error(c.OnAdDisplayFailed);
                break;
            case Event::Clicked:
                unit(c.OnAdClicked);
                break;
            case Event::Hidden:
                unit(c.OnAdHidden);
                break;
            // This lambda is also instantiated for InterstitialAdCallbacks, which has no reward
            // member, so the reward is handled outside it, in the Rewarded case below.
            case Event::Reward:
                break;
        }
    };
    switch (format) {
        case Format::Banner: {
            const auto& c = bannerCallbacks_;
            if (event == Event::Loaded)
                unit(c.OnAdLoaded);
            else if (event == Event::LoadFailed)
                error(c.OnAdLoadFailed);
            else if (event == Event::Clicked)
                unit(c.OnAdClicked);
            break;
        }
        case Format::Interstitial:
            fullScreen(interstitialCallbacks_);
            break;
        case Format::Rewarded:
            if (event != Event::Reward)
                fullScreen(rewardedCallbacks_);
            else if (AdRewardCallback f = rewardedCallbacks_.OnAdReceivedReward)
                f(adUnitId, AdReward{options_.rewardLabel, options_.rewardAmount});
            break;
    }
}

// --- set-up ---

void SimulatedAdNetwork::SetSdkKey(const std::string& sdkKey) {
    // Only the masked key reaches the log; the key itself is kept in sdkKey_. An empty key draws a
    // warning but does not stop later calls.
    log_.LogCall("setSdkKey", Json::array({SecretMask::Mask(sdkKey)}));
    if (sdkKey.empty()) engine_.log().Warning("Ad SDK: the SDK key is empty");
    sdkKey_ = sdkKey;
}

void SimulatedAdNetwork::InitializeSdk() {
    log_.LogCall("initializeSdk", Json::array());
    // A repeated call is logged but must not move initDoneAt_, which the delays of waiting loads
    // are computed from.
    if (initializeCalled_) return;
    initializeCalled_ = true;
    initDoneAt_ = Now() + options_.initDelay;
    Later(options_.initDelay, [this] { initialized_ = true; });
}

void SimulatedAdNetwork::SetBannerCallbacks(BannerAdCallbacks callbacks) {
    log_.LogCall("setBannerCallbacks", Json::array());
    bannerCallbacks_ = std::move(callbacks);
}

void SimulatedAdNetwork::SetInterstitialCallbacks(InterstitialAdCallbacks callbacks) {
    log_.LogCall("setInterstitialCallbacks", Json::array());
    interstitialCallbacks_ = std::move(callbacks);
}

void SimulatedAdNetwork::SetRewardedAdCallbacks(RewardedAdCallbacks callbacks) {
    log_.LogCall("setRewardedAdCallbacks", Json::array());
    rewardedCallbacks_ = std::move(callbacks);
}

// --- banner ---

void SimulatedAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    log_.LogCall("createBanner",
                 Json::array({adUnitId, position == BannerPosition::BottomCenter ? "bottom_center" : "top_center"}));
    // A new banner starts hidden and without an ad, even for the same unit. Raising the serial
    // cuts off the answers and refresh timers of the earlier banner, and the pending flag is
    // cleared because it belonged to that one.
    banner_ = BannerState{adUnitId, position, false, false};
    bannerLoadPending_ = false;
    LoadBanner(++bannerSerial_);
}

// Starts one load of the banner with the given serial. Each answer, filled or not, schedules the
// next attempt, so one chain of loads runs per banner; a bannerRefresh of 0 means a single
// attempt.
void SimulatedAdNetwork::LoadBanner(uint64_t serial) {
    ++counters_.bannerLoads;
    // The outcome is fixed now, not when the answer arrives: a load made before InitializeSdk
    // fails even if initialisation starts during the latency.
    const bool fill = initializeCalled_ && !options_.alwaysFail && Draw(options_.fillRate);
    const int code = initializeCalled_ ? options_.loadErrorCode : kAdErrorNotInitialized;
    Later(AnswerDelay(), [this, serial, fill, code] {
        // Returning here also ends the old chain, as no refresh is scheduled. If a second
        // CreateBanner raises the serial from 1 to 2, the answer for 1 is dropped without an
        // event.
        if (serial != bannerSerial_) return;  // the banner was created anew
        if (fill) {
            // Set on a fill and not cleared by a later failure, so a banner whose refresh fails
            // keeps the ad it has.
            banner_.hasAd = true;
            Emit(Format::Banner, Event::Loaded, banner_.adUnitId, 0);
        } else {
            Emit(Format::Banner, Event::LoadFailed, banner_.adUnitId, code);
        }
        if (options_.bannerRefresh > 0) Later(options_.bannerRefresh, [this, serial] { NextBannerLoad(serial); });
    });
}

// When the banner has an ad but is hidden, the chain pauses by setting bannerLoadPending_, and
// ShowBanner takes it up again.
void SimulatedAdNetwork::NextBannerLoad(uint64_t serial) {
    if (serial != bannerSerial_) return;
    // A banner with an ad refreshes only while it is shown; one without keeps trying.
    if (!banner_.hasAd || banner_.shown)
        LoadBanner(serial);
    else
        bannerLoadPending_ = true;
}

void SimulatedAdNetwork::ShowBanner(const std::string& adUnitId) {
    log_.LogCall("showBanner", Json::array({adUnitId}));
    // The empty check matters before any banner exists: banner_'s unit id may then be empty too,
    // and the comparison alone would let an empty id through.
    if (adUnitId != banner_.adUnitId || adUnitId.empty()) {
        engine_.log().Warning("Ad SDK: showBanner for a unit without a banner: " + adUnitId);
        return;
    }
    banner_.shown = true;
    if (bannerLoadPending_) {
        // Cleared before loading so that a second ShowBanner cannot start a second chain beside
        // this one.
        bannerLoadPending_ = false;
        LoadBanner(bannerSerial_);
    }
}

void SimulatedAdNetwork::HideBanner(const std::string& adUnitId) {
    log_.LogCall("hideBanner", Json::array({adUnitId}));
    if (adUnitId != banner_.adUnitId || adUnitId.empty()) {
        engine_.log().Warning("Ad SDK: hideBanner for a unit without a banner: " + adUnitId);
        return;
    }
    // A refresh timer already running is left alone; when it fires it finds the banner hidden and,
    // if there is an ad, parks itself as pending.
    banner_.shown = false;
}

void SimulatedAdNetwork::PlayerClickBanner() {
    if (!banner_.visible()) return;
    ++counters_.clicks;
    EmitLater(0, Format::Banner, Event::Clicked, banner_.adUnitId);
}

// --- interstitial and rewarded ---

void SimulatedAdNetwork::LoadInterstitial(const std::string& adUnitId) {
    log_.LogCall("loadInterstitial", Json::array({adUnitId}));
    Load(AdKind::Interstitial, adUnitId);
}

bool SimulatedAdNetwork::IsInterstitialReady(const std::string& adUnitId) {
    // Looks the unit up with find, so asking about an unknown unit answers false without adding an
    // entry to the map.
    auto it = interstitials_.find(adUnitId);
    const bool ready = it != interstitials_.end() && it->second.ready;
    log_.LogCall("isInterstitialReady", Json::array({adUnitId}), ready);
    return ready;
}

void SimulatedAdNetwork::ShowInterstitial(const std::string& adUnitId) {
    log_.LogCall("showInterstitial", Json::array({adUnitId}));
    Show(AdKind::Interstitial, adUnitId);
}

void SimulatedAdNetwork::LoadRewardedAd(const std::string& adUnitId) {
    log_.LogCall("loadRewardedAd", Json::array({adUnitId}));
    Load(AdKind::Rewarded, adUnitId);
}

bool SimulatedAdNetwork::IsRewardedAdReady(const std::string& adUnitId) {
    auto it = rewarded_.find(adUnitId);
    const bool ready = it != rewarded_.end() && it->second.ready;
    log_.LogCall("isRewardedAdReady", Json::array({adUnitId}), ready);
    return ready;
}

void SimulatedAdNetwork::ShowRewardedAd(const std::string& adUnitId) {
    log_.LogCall("showRewardedAd", Json::array({adUnitId}));
    Show(AdKind::Rewarded, adUnitId);
}

// Repeated loads of one unit are each answered with their own event, but they set the same ready
// flag, so the unit still holds one ad. The draw and the error code are settled at the call, as
// for the banner.
void SimulatedAdNetwork::Load(AdKind kind, const std::string& adUnitId) {
    ++counters_.loadsRequested;
    const bool fill = initializeCalled_ && !options_.alwaysFail && Draw(options_.fillRate);
    const int code = initializeCalled_ ? options_.loadErrorCode : kAdErrorNotInitialized;
    Later(AnswerDelay(), [this, kind, id = adUnitId, fill, code] {
        if (fill) {
            ++counters_.loadsFilled;
            Units(kind)[id].ready = true;
            Emit(FormatOf(kind), Event::Loaded, id, 0);
        } else {
            ++counters_.loadsFailed;
            Emit(FormatOf(kind), Event::LoadFailed, id, code);
        }
    });
}

// The checks run in a fixed order. An ad already on display is reported first and leaves the
// requested unit's loaded ad untouched, so it can be shown later. Only past the readiness check is
// the ad used up. Each failure is raised as an event; nothing is returned to the caller.
void SimulatedAdNetwork::Show(AdKind kind, const std::string& adUnitId) {
    const Format format = FormatOf(kind);
    if (showing()) {
        ++counters_.displayFailures;
        EmitLater(0, format, Event::DisplayFailed, adUnitId, kAdErrorFullscreenAlreadyShowing);
        return;
    }
    auto& units = Units(kind);
    auto it = units.find(adUnitId);
    if (it == units.end() || !it->second.ready) {
        ++counters_.displayFailures;
        EmitLater(0, format, Event::DisplayFailed, adUnitId, kAdErrorAdNotReady);
        return;
    }
    it->second.ready = false;  // the loaded ad is used up either way
    if (Draw(options_.displayFailRate)) {
        ++counters_.displayFailures;
        EmitLater(0, format, Event::DisplayFailed, adUnitId, kAdErrorDisplayFailed);
        return;
    }
    const double now = Now();
    // Fills the display state before any event is scheduled, so a second Show in the same frame
    // already finds an ad up. Shown at 100 with a displayTime of 30, the ad closes at 130.
    display_ = AdDisplay{kind, adUnitId, now, now + options_.displayTime, nextShowSerial_++, false};
    // Must be matched by the Closed call in Close, which each way of ending the ad goes through.
    engine_.Get<JavaActivities>().Opened();  // a full-screen ad is an activity of its own
    if (kind == AdKind::Interstitial)
        ++counters_.interstitialsShown;
    else
        ++counters_.rewardedShown;
    EmitLater(0, format, Event::Displayed, adUnitId);
    const uint64_t serial = display_.serial;
    Later(options_.displayTime, [this, serial] { EndOfAd(serial); });
}

// The timer of an ad closed early still fires. If ad 1 of 30 seconds is closed after 5 and ad 2
// opens at 10, the timer at 30 finds a different serial and leaves ad 2 running.
void SimulatedAdNetwork::EndOfAd(uint64_t serial) {
    if (showing() && display_.serial == serial) Close(true);
}

// Closing by hand counts as not watched to the end, so a rewarded ad closed this way raises only
// OnAdHidden.
void SimulatedAdNetwork::PlayerClose() {
    if (!showing()) return;
    ++counters_.closedEarly;
    Close(false);
}

void SimulatedAdNetwork::PlayerClickAd() {
    if (!showing()) return;
    // A click is recorded and reported but does not close the ad; its countdown goes on.
    display_.clicked = true;
    ++counters_.clicks;
    EmitLater(0, FormatOf(display_.kind), Event::Clicked, display_.adUnitId);
}

// Ends the ad on display; callers check showing() first. A reward is granted only for a rewarded
// ad that ran its full time.
void SimulatedAdNetwork::Close(bool watchedToEnd) {
    // The details are moved out before display_ is reset, because the events below still need the
    // kind and unit id. By the time their callbacks run the display is already free, so a callback
    // may show another ad.
    const AdDisplay shown = std::move(display_);
    display_ = AdDisplay{};
    engine_.Get<JavaActivities>().Closed();
    const Format format = FormatOf(shown.kind);
    if (shown.kind == AdKind::Rewarded && watchedToEnd) {
        ++counters_.rewardsGranted;
        // rewardDelay also decides the order of events. With 0 the reward is scheduled ahead of
        // the hidden event; with 2 the ad is hidden first and the reward follows two seconds
        // later, so the game must not take OnAdHidden as proof that no reward is coming.
        if (options_.rewardDelay > 0) {
            EmitLater(0, format, Event::Hidden, shown.adUnitId);
            EmitLater(options_.rewardDelay, format, Event::Reward, shown.adUnitId);
        } else {
            EmitLater(0, format, Event::Reward, shown.adUnitId);
            EmitLater(0, format, Event::Hidden, shown.adUnitId);
        }
        return;
    }
    EmitLater(0, format, Event::Hidden, shown.adUnitId);
}

}  // namespace eng
