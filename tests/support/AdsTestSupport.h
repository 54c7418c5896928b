#pragma once
// Shared pieces of the advertising tests: a fresh headless engine per test with the
// process-wide ad state reset, recorders of the Java calls the ad code makes (protocol-105
// uploads; the cash SDK's readiness and slot screen), and a scripted ad SDK whose events
// the test raises by hand, as the platform would deliver them on the main thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/AdCtrl.h"
#include "ads/AdsManager.h"
#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "platform/ads/AdMediationSdk.h"
#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"
#include "widgets/MessageBox.h"
#include "services/CompanySDKInterfaces.h"

namespace adstest {

inline constexpr const char* kStatistics = "com.orbo.companysdk.statistic.OrboStatisticsManager";
inline constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";

// One upload105Statistics call, in the Java argument order
// (funID, operationCode, statisticsObject, tabId, entrance, relatedObject, adid).
struct Stat105 {
    int32_t funID = 0;
    std::string op, object, tabId, entrance, related, result;
    bool operator==(const Stat105&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Stat105& s) {
    return os << "{" << s.funID << "," << s.op << "," << s.object << ",tab=" << s.tabId << ",entrance=" << s.entrance
              << "," << s.related << ",result=" << s.result << "}";
}

// The Java side the ad code reaches, registered with the signatures the Java classes declare.
class JavaRecorder {
public:
    explicit JavaRecorder(eng::Engine& e) : backend_(*e.Get<eng::JavaBridge>().inProcess()) {
        const std::string S = "Ljava/lang/String;";
        backend_.Register(
            kStatistics, "upload105Statistics", "(I" + S + S + S + S + S + S + ")V",
            [this](std::span<const eng::JavaValue> a) {
                auto str = [&](size_t i) { return std::get<eng::JavaString>(a[i]).value_or("<null>"); };
                stats.push_back({std::get<int32_t>(a[0]), str(1), str(2), str(3), str(4), str(5), str(6)});
                return eng::JavaValue{};
            });
        backend_.Register(kKestro, "isSDKReady", "()Z", [this](std::span<const eng::JavaValue>) {
            ++readyQueries;
            return eng::JavaValue(sdkReady);
        });
        backend_.Register(kKestro, "showSlot", "(I)Z", [this](std::span<const eng::JavaValue> a) {
            slotScenes.push_back(std::get<int32_t>(a[0]));
            return eng::JavaValue(true);
        });
    }

    std::vector<Stat105> StatsOf(const std::string& op) const {
        std::vector<Stat105> out;
        for (const auto& s : stats)
            if (s.op == op) out.push_back(s);
        return out;
    }

    std::vector<Stat105> stats;
    bool sdkReady = false;
    int readyQueries = 0;
    std::vector<int32_t> slotScenes;

private:
    eng::InProcessJavaBackend& backend_;
};

inline Stat105 Row(const std::string& op, const std::string& unit, const std::string& kind, const std::string& result) {
    return {489, op, unit, "", kind, "50", result};
}

// An ad SDK whose events the test raises; it records the calls it receives.
class ScriptedAdSdk : public eng::AdMediationSdk {
public:
    void SetSdkKey(const std::string& k) override { calls.push_back("SetSdkKey " + k); }
    void InitializeSdk() override { calls.push_back("InitializeSdk"); }
    bool IsInitialized() const override { return true; }
    void SetBannerCallbacks(eng::BannerAdCallbacks c) override {
        calls.push_back("SetBannerCallbacks");
        banner = std::move(c);
    }
    void SetInterstitialCallbacks(eng::InterstitialAdCallbacks c) override {
        calls.push_back("SetInterstitialCallbacks");
        interstitial = std::move(c);
    }
    void SetRewardedAdCallbacks(eng::RewardedAdCallbacks c) override {
        calls.push_back("SetRewardedAdCallbacks");
        rewarded = std::move(c);
    }
    void CreateBanner(const std::string& id, eng::BannerPosition p) override {
        calls.push_back("CreateBanner " + id + (p == eng::BannerPosition::BottomCenter ? " bottom" : " top"));
    }
    void ShowBanner(const std::string& id) override { calls.push_back("ShowBanner " + id); }
    void HideBanner(const std::string& id) override { calls.push_back("HideBanner " + id); }
    void LoadInterstitial(const std::string& id) override { calls.push_back("LoadInterstitial " + id); }
    bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
    void ShowInterstitial(const std::string& id) override { calls.push_back("ShowInterstitial " + id); }
    void LoadRewardedAd(const std::string& id) override { calls.push_back("LoadRewardedAd " + id); }
    bool IsRewardedAdReady(const std::string&) override { return rewardedReady; }
    void ShowRewardedAd(const std::string& id) override { calls.push_back("ShowRewardedAd " + id); }

    size_t Count(const std::string& call) const {
        size_t n = 0;
        for (const auto& c : calls)
            if (c == call) ++n;
        return n;
    }

    std::vector<std::string> calls;
    bool interstitialReady = true;
    bool rewardedReady = true;
    eng::BannerAdCallbacks banner;
    eng::InterstitialAdCallbacks interstitial;
    eng::RewardedAdCallbacks rewarded;
};

inline eng::EngineOptions Headless() {
    eng::EngineOptions o;
    o.headless = true;
    return o;
}

// Resets every process-wide piece of state the ad code touches.
inline void ResetProcessState() {
    AdCtrl::ResetForTests();
    CompanySDKInterfaces::ResetForTests();
    CompanySDKInterfacesKestro::ResetForTests();
    MessageBox::sInstance.Reset();
}

class AdsTest : public ::testing::Test {
protected:
    AdsTest() { ResetProcessState(); }
    ~AdsTest() override { ResetProcessState(); }

    // Frames of 1/60 s until `seconds` more simulated seconds have passed.
    void Run(double seconds) {
        const auto frames = static_cast<int>(std::llround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) engine.Frame(1.0f / 60.0f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
    }

    eng::Engine engine{Headless()};
    JavaRecorder java{engine};
};

// AdsManager over the scripted SDK.
class ScriptedAdsTest : public AdsTest {
protected:
    ScriptedAdsTest() {
        auto s = std::make_shared<ScriptedAdSdk>();
        sdk = s.get();
        engine.Get<eng::AdMediation>().Install(s);
        ads = CommonCode::AdsManager::Instance();
        ads->init("key");
    }

    ScriptedAdSdk* sdk = nullptr;
    CommonCode::AdsManager* ads = nullptr;
};

}  // namespace adstest
