#pragma once
// AdsControllerInGame: the between-level ad pacing rule, over four operations a concrete
// facade supplies. A check passes when at least cdTime (50) seconds of the device's UTC
// clock have gone by since the last between-level ad (the first check always passes);
// every third passing check shows the cash SDK's slot screen instead of an interstitial
// when the cash SDK is ready and the player holds cash.
//
//   bool shown = controller->HandleAdInWinDialog(finish);   // finish: after an interstitial
//
// The cool-down state is static (one per process); the count of passing checks belongs to
// the one facade, which lives as long as the process.
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"

class AdsControllerInGame : public eng::Component {
public:
    static inline int64_t cdTime = 50;           // seconds between two between-level ads
    static inline int64_t lastAdsShowTime = -1;  // Unix seconds of the last one; -1: none yet
    int32_t iHandAdCount = 0;                    // checks that passed the cool-down

    virtual bool IsStaticAdValid() = 0;
    virtual void ShowStaticAd() = 0;
    virtual bool IsDynamicAdValid() = 0;
    virtual void ShowDynamicAd(std::function<void()> finish) = 0;

    // Unix milliseconds of the device clock.
    static int64_t GetTimestamp();
    // Restarts the cool-down as if an ad had just been shown.
    void OnGameBegin();
    // The pacing rule; true when something was shown or requested.
    bool HandleAdInWinDialog(std::function<void()> finish);

    // Back to a fresh process (tests).
    static void ResetForTests() {
        cdTime = 50;
        lastAdsShowTime = -1;
    }
};
