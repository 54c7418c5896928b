// The ad driver's per-frame step when nothing is pending (the state of almost every frame)
// must not allocate: measured on the step itself and on whole headless frames with the
// facade started, the ads loaded and the simulated network idle. Allocations are counted
// with a replaced global operator new and reported as counters.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "ads/AdCtrl.h"
#include "ads/AdsHelper.h"
#include "ads/AdsManager.h"
#include "platform/core/Engine.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/java/standins/JavaSide.h"

namespace {

// A started facade with every ad loaded, the banner shown and nothing pending.
struct IdleAds {
    eng::Engine engine;
    CommonCode::AdsManager* ads = nullptr;
    IdleAds() {
        AdCtrl::ResetForTests();
        eng::JavaSide::Install(engine, eng::JavaSideConfig{});
        eng::SimulatedAdOptions o;
        o.bannerRefresh = 0;  // a refreshing banner is SDK work, not the driver's
        eng::SimulatedAdNetwork::Install(engine, o);
        AdCtrl::Instance();
        engine.RunHeadless(3);
        AdCtrl::Instance()->ShowBannerAd(true);
        engine.RunHeadless(1);
        ads = CommonCode::AdsManager::Instance();
    }
    ~IdleAds() { AdCtrl::ResetForTests(); }
    bool Ready() {
        return ads->isInterstitialValid(AdsHelper::INTERSTITIAL_ID()) &&
               ads->isRewardedVideoValid(AdsHelper::REWARDVIDEO_ID()) && ads->IsBannerVisiable();
    }
};

void BM_AdsManagerIdleStep(benchmark::State& state) {
    IdleAds s;
    if (!s.Ready()) state.SkipWithError("the ads did not load");
    const long long before = g_allocations.load();
    long long steps = 0;
    for (auto _ : state) {
        s.ads->Update();
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(steps);
}
BENCHMARK(BM_AdsManagerIdleStep);

void BM_IdleFrameWithAds(benchmark::State& state) {
    IdleAds s;
    if (!s.Ready()) state.SkipWithError("the ads did not load");
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        s.engine.Frame(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_IdleFrameWithAds);

}  // namespace

BENCHMARK_MAIN();
