/*
 * Runs the app's start-up once and looks after a few app-wide duties afterwards. Awake claims the
 * single instance, loads progress and then the tables, and goes on to InitSDK and the day check
 * only if the tables load. InitSDK starts the statistics, attribution, cash and ad services in
 * turn, sends the entry records and sets up the recommendation dialog. Focus changes measure
 * elapsed time through the shared dLastExitTime text, which GetGameSecond both reads and replaces.
 */
#include "app/GameMain.h"

#include <fmt/format.h>

#include "ads/AdCtrl.h"
#include "app/OneDecimalText.h"
#include "economy/PropCtrl.h"
#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "cashsdk/KestroSDK.h"
#include "platform/core/Engine.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "platform/store/KeyValueStore.h"
#include "services/CompanySDK.h"
#include "services/CompanySDKInterfaces.h"
#include "services/Log.h"
#include "services/OrboProcessDaemonInterfaces.h"
#include "services/OrboRecommenDialog.h"
#include "services/OrboRecommenDialogInterfaces.h"
#include "platform/base/Saturating.h"
#include "services/StatisticEvents.h"
#include "platform/store/BuildSettings.h"

namespace {

// Start-up values are build settings; their values belong to the deployment.
std::string Setting(const char* name) { return eng::Engine::Current().settings().Get(name); }

// Accepts text only if std::stoi consumes all of it: "60s" parses as 60 with used at 2, but the
// size is 3, so the fallback is returned. Empty text and numbers too large for int throw and end
// in the same logged fallback.
int SettingInt(const char* name, int fallback) {
    const std::string text = Setting(name);
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used);
        if (used == text.size()) return v;
    } catch (...) {
    }
    eng::Engine::Current().log().Error(fmt::format("Build setting {} is not a whole number: '{}'", name, text));
    return fallback;
}

}  // namespace

void GameMain::Awake() {
    if (GameMain* existing = s_Instance.Get()) {
        if (existing != this) {
            // A second copy, as in a reloaded start scene: it does nothing else.
            engine().Destroy(&gameObject());
            return;
        }
    } else {
        s_Instance = eng::MakeHandle(this);
    }
    Log::printc("GameMain Init");
    engine().DontDestroyOnLoad(&gameObject());
    // Progress comes before InitSDK, which reads PropCtrl::s_SecondDay at its end.
    PropCtrl::InitData();
    std::string error;
    if (!DataMgr::Init(&error)) {
        // The tables ship with the game: a broken install stops start-up with one message.
        s_StartupError = error;
        engine().log().Error("Start-up stopped: " + error);
        // The object stays registered and kept across loads, but without services, ads or day
        // check, and s_StartupRuns is not raised.
        return;
    }
    InitSDK();
    StartCoroutine(CheckNextDay());
    ++s_StartupRuns;
}

void GameMain::InitSDK() {
    const std::string appId = Setting("GameMain.AppId");
    CompanySDKInterfaces::Statistics::Init(appId);
    CompanySDK::Instance()->Init(false);
    CompanySDKInterfaces::BuySDK::Init(SettingInt("GameMain.AttributionFunId", 2007), appId,
                                       Setting("GameMain.AttributionProductKey"),
                                       Setting("GameMain.AttributionAccessKey"), false);
    // Read after BuySDK::Init because the cash SDK's start-up below takes the user type as an
    // argument.
    const int userType = CompanySDKInterfaces::BuySDK::GetUserType();
    CompanySDKInterfacesKestro::Android::Init(
        appId, Setting("GameMain.KestroDataChannel"), SettingInt("GameMain.KestroIdFor105", 489), userType,
        Setting("GameMain.KestroApiKey"), Setting("GameMain.KestroApiSecret"), false, false, "", "");
    // Grants the last run left in flight are settled at the first balance refresh.
    KestroSDK::Instance()->SetEarlierGrantSettledAction(&PropCtrl::EarlierRewardSettled);
    AddADCtrl();
    CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::ENTER, "", "", "");
    CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::CASH, "1", KestroHelper::GetMoneyFlag(),
                                                          OneDecimalText(KestroHelper::GetMyMoneyUS()));
    // The dialog keeps this callback, so it holds a handle instead of a raw pointer; once this
    // object is gone, the event does nothing.
    eng::Handle<GameMain> self = eng::MakeHandle(this);
    OrboRecommenDialog::Instance()->OnEnterGameByRecommenDialog = [self] {
        if (GameMain* g = self.Get()) g->OnEnterGameByRecommenDialog();
    };
    OrboRecommenDialogInterfaces::EnableLog(false);
    OrboRecommenDialogInterfaces::Set103ProtocolFunID(Setting("GameMain.RecommenDialog103FunId"));
    OrboRecommenDialogInterfaces::SetRecommenDialogShowIntervalTime1(
        SettingInt("GameMain.RecommenDialogInterval1", 1440));
    OrboRecommenDialogInterfaces::SetRecommenDialogShowIntervalTime2(
        SettingInt("GameMain.RecommenDialogInterval2", 2880));
    OrboProcessDaemonInterfaces::SetFunction(Setting("GameMain.ProcessFunctionKey"), true);
    if (PropCtrl::s_SecondDay) CompanySDKInterfaces::BuySDK::AFStaitistic("", "", StatisticEvents::NEXT_DAY);
}

eng::Routine GameMain::CheckNextDay() {
    for (;;) {
        // Waiting first puts the first check 60 s after start-up, not at it.
        co_await eng::WaitForSeconds{kDayCheckSeconds};
        PropCtrl::CheckRefreshDay();
    }
}

// Adding the component is enough, as AdCtrl starts the ads in its own Start override.
void GameMain::AddADCtrl() {
    eng::GameObject* go = engine().CreateGameObject(AdCtrl::kObjectName);
    go->AddComponent<AdCtrl>();
}

void GameMain::OnEnterGameByRecommenDialog() {
    auto& store = engine().store();
    // The first entry stores and reports 1. At the top of the integer range the count stays put
    // instead of wrapping to a negative number.
    const int n = eng::SaturatingIncrement(store.GetInt(KeyGameRecommand, 0));
    store.SetInt(KeyGameRecommand, n);
    CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::PUSH, std::to_string(n), "", "");
}

void GameMain::OnShowKestro() {
    Log::printc("kestro OnShowKestro");
    if (!CompanySDKInterfacesKestro::IsSDKReady()) {
        Log::printc("kestro not open");
        return;
    }
    CompanySDKInterfacesKestro::OpenCashOut();
    KestroSDK* k = KestroSDK::Instance();
    // These values feed only the log line below.
    const float cash = k->GetCash();
    const int coin = k->GetCoin();
    const std::string flag = k->GetCurrencyFlag();
    Log::printc(cash, coin, flag);
}

void GameMain::OnShowKestro2() {
    Log::printc("kestro OnShowKestro");
    if (CompanySDKInterfacesKestro::IsSDKReady()) {
        CompanySDKInterfacesKestro::OpenDetail();
        CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::QUILL_CASHOUT, "", "", "1");
    } else {
        Log::printc("kestro not open");
    }
}

// On losing focus the returned seconds are dropped; what remains of the call is that dLastExitTime
// moves to now.
void GameMain::OnApplicationFocus(bool focused) {
    if (focused)
        ResetGameSecond();
    else
        GetGameSecond();
}

void GameMain::ResetGameSecond() { dLastExitTime = std::to_string(eng::Engine::Current().clock().Now().Ticks()); }

// Whole seconds since the last mark, which then moves to now, so successive calls measure
// adjoining spans. A mark 90.7 s old gives 90. The result is negative if the local clock was set
// back: 5.5 s back gives -5, as the division truncates towards zero. With no mark it returns 0 and
// sets none.
int32_t GameMain::GetGameSecond() {
    if (!dLastExitTime || dLastExitTime->empty()) return 0;
    const auto t0 = PropCtrl::DecodeTicks(*dLastExitTime);
    const int64_t now = eng::Engine::Current().clock().Now().Ticks();
    // Replaced before the parse result is checked, so unreadable text costs one measurement and
    // the next call works again.
    dLastExitTime = std::to_string(now);
    if (!t0) return 0;  // unreadable text: no measurement
    const int64_t seconds = (now - *t0) / eng::DateTime::kTicksPerSecond;
    // Clamped because the cast would otherwise turn an out-of-range span into an unrelated number.
    if (seconds > INT32_MAX) return INT32_MAX;
    if (seconds < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(seconds);
}

// Clears the static state only; a living GameMain object is not destroyed.
void GameMain::ResetForTests() {
    s_Instance.Reset();
    dLastExitTime.reset();
    s_StartupError.clear();
    s_StartupRuns = 0;
}
