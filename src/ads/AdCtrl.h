#pragma once
// AdCtrl: the facade game code calls for ads. It starts the ad driver once (SDK key,
// banner, rewarded video, interstitial, in that order), shows and hides the banner, shows
// the rewarded continue video of a revive, and is the concrete side of the pacing rule.
//
// Public API:
//   AdCtrl* a = AdCtrl::Instance();   // the started facade; else the object "adctrl"
//                                     // (created, kept across loads, if there is none)
//   a->ShowBannerAd(bool);
//   a->ShowContinueAds(finish);       // bEditor: finish at once; no video: the message box
//   a->HandleAdInWinDialog(finish);   // the pacing rule (AdsControllerInGame)
#include <functional>

#include "ads/AdsControllerInGame.h"
#include "platform/core/Handle.h"

class AdCtrl : public AdsControllerInGame {
public:
    static constexpr const char* kObjectName = "adctrl";
    static constexpr const char* kNoVideoMessage = "Sorry.no videos.Please try later.";

    static AdCtrl* Instance();
    static inline bool m_isInited = false;

    bool bEditor = false;  // simulation mode: continue videos granted at once, interstitials skipped
    bool bNoAds = false;
    bool bVip = false;

    // Start-up, once per process, when the object first runs.
    void Start() override;

    bool IsStaticAdValid() override { return !bNoAds && !bVip; }
    bool IsNoAds() const { return bVip || bNoAds; }
    void ShowStaticAd() override {}
    bool IsDynamicAdValid() override { return true; }
    void ShowDynamicAd(std::function<void()> finish) override;

    void ShowBannerAd(bool bShow);
    void ShowContinueAds(std::function<void()> finish);
    void OnFinish() {}
    void OnFailed() {}

    // Back to a fresh process (tests): no facade started, pacing state reset.
    static void ResetForTests();

private:
    static inline eng::Handle<AdCtrl> instance_;  // set by the start-up
};
