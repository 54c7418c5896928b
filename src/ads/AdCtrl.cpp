/*
 * Finds or creates the one ad object and passes banner, interstitial and rewarded video requests
 * on to the ads manager. Start sets that manager up once, with the same ids the Show methods later
 * pass. Callers' finish callbacks are moved into the manager's calls.
 */
#include "ads/AdCtrl.h"

#include "ads/AdsHelper.h"
#include "ads/AdsManager.h"
#include "platform/core/Engine.h"
#include "widgets/MessageBox.h"
#include "services/Log.h"

using CommonCode::AdsManager;

AdCtrl* AdCtrl::Instance() {
    if (auto* p = instance_.Get()) return p;
    auto& e = eng::Engine::Current();
    // Created by the bootstrap but not started yet.
    if (eng::GameObject* go = e.FindIncludingInactive(kObjectName))
        if (auto* c = go->GetComponent<AdCtrl>()) return c;
    eng::GameObject* go = e.CreateGameObject(kObjectName);
    e.DontDestroyOnLoad(go);
    return go->AddComponent<AdCtrl>();
}

void AdCtrl::ResetForTests() {
    m_isInited = false;
    instance_.Reset();
    AdsControllerInGame::ResetForTests();
}

void AdCtrl::Start() {
    // A repeated Start stops here, so the ids are registered once until ResetForTests clears the
    // flag.
    if (m_isInited) return;
    instance_ = eng::MakeHandle(this);
    m_isInited = true;
    Log::print("ad start");
    engine().DontDestroyOnLoad(&gameObject());
    AdsManager* ads = AdsManager::Instance();
    ads->init(AdsHelper::SDK_KEY());
    ads->initBanner(AdsHelper::BANNER_ID());
    ads->addRewardedVideoId(AdsHelper::REWARDVIDEO_ID());
    ads->addInterstitialId(AdsHelper::INTERSTITIAL_ID());
}

void AdCtrl::ShowDynamicAd(std::function<void()> finish) {
    if (bEditor) return;
    AdsManager::Instance()->interstitialAds(AdsHelper::INTERSTITIAL_ID(), std::move(finish));
}

void AdCtrl::ShowBannerAd(bool bShow) { AdsManager::Instance()->setBannerVisiable(bShow); }

void AdCtrl::ShowContinueAds(std::function<void()> finish) {
    // With bEditor set, finish runs at once and no video is asked for.
    if (bEditor) {
        if (finish) finish();
        return;
    }
    AdsManager* ads = AdsManager::Instance();
    const std::string id = AdsHelper::REWARDVIDEO_ID();
    // With no video ready, only the message appears: neither finish nor OnFailed runs.
    if (!ads->isRewardedVideoValid(id)) {
        MessageBox::ShowMessage(kNoVideoMessage);
        return;
    }
    // The failure callback may outlive this component, so it holds a handle and skips OnFailed
    // once that gives null.
    const auto self = eng::MakeHandle(this);
    ads->rewardedVideo(id, std::move(finish), [self] {
        if (auto* p = self.Get()) p->OnFailed();
    });
}
