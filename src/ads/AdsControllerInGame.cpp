#include "ads/AdsControllerInGame.h"

#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "platform/core/Engine.h"
#include "economy/KestroHelper.h"

int64_t AdsControllerInGame::GetTimestamp() { return eng::Engine::Current().clock().UnixMillis(); }

void AdsControllerInGame::OnGameBegin() { lastAdsShowTime = GetTimestamp() / 1000; }

bool AdsControllerInGame::HandleAdInWinDialog(std::function<void()> finish) {
    const int64_t now = GetTimestamp() / 1000;
    if (now - lastAdsShowTime < cdTime) return false;
    ++iHandAdCount;
    // Short-circuit order matters: the cash SDK is asked only on every third check, and
    // the balance only when the SDK is ready.
    if (iHandAdCount % 3 == 0 && CompanySDKInterfacesKestro::IsSDKReady() && KestroHelper::GetMyMoneyUS() > 0) {
        CompanySDKInterfacesKestro::ShowSlot(1);
        lastAdsShowTime = now;
        return true;
    }
    if (IsDynamicAdValid()) {
        ShowDynamicAd(std::move(finish));
        lastAdsShowTime = now;
        return true;
    }
    if (IsStaticAdValid()) {
        ShowStaticAd();
        lastAdsShowTime = now;
    }
    return false;
}
