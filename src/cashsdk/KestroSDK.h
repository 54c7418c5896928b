#pragma once
// KestroSDK: the game's client of the maker's cash-reward SDK, the process-long object
// "KestroSDK". It asks the SDK to refresh balances and currency data, caches the answers
// in the key-value store (screens read the cache, never the SDK), and asks the SDK to
// grant rewards. Answers arrive as string messages to this object.
//
// Public API (KestroSDK* k = KestroSDK::Instance()):
//   k->UpdateUserInfo(cb = nullptr)      refresh balances; cb(bool ok) once (a newer request replaces it)
//   k->UpdateCurrencyInfo(cb = nullptr)  refresh rate, scale, local-currency factor; cb(bool ok) once
//   k->SetUpdateUserStaticAction(cb)     standing listener told about every refresh result
//   k->IsUpdateSuccess()                 a refresh with a valid cash value has succeeded since start
//   k->LaunchEvent(rewardId, cb)         grant a reward; cb(bool ok, std::optional<RewardInCustomEvent>)
//                                        (the callback stays stored; the newest request replaces it)
//   k->SetLaunchSettledAction(cb)        standing listener: cb(rewardId, LaunchOutcome) for every grant
//                                        answer, matched to its request (below)
//   k->ShowSlot(sceneID, onExit)         opens the slot screen, runs onExit at once
//   Cached getters, each also with a default argument:
//   k->GetCash() (0), GetCoin() (0), GetCurrencyFlag() ("$"), GetCountry() ("US"),
//   GetDollarCurrencyRate() (1), GetScale() (1), GetLocalCurrency() (1)
//   RewardInCustomEvent{RewardType (4 cash, 5 coins), RewardContent (the amount as text)}
//
// Matching answers to requests: a paid answer names its id ("id,type,content") and settles
// the oldest open request of that id; a refusal ("0") names none and settles the oldest
// open request, as the service answers in the order it was asked. Requests never answered
// stay open.
//
// Requests across the end of the process (GrantsInFlight, stored under KeyGrantsInFlight):
// each request is written ahead with what it should pay, and the store is committed
// before it leaves, with everything set so far (the grant's count, the won level). A
// request still open when the process ends is settled at the next start, at the first
// successful balance refresh: what the balance gained over the one last known tells which
// of them were paid (this run's open requests count in too: the service may have paid
// one before its answer is read); the standing listener SetEarlierGrantSettledAction hears each one
// (paid: it stays counted; not paid: its count is given back).
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cashsdk/GrantsInFlight.h"
#include "cashsdk/LaunchOutcome.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

class KestroSDK : public eng::Component {
public:
    struct RewardInCustomEvent {
        static constexpr int RewardTypeCash = 4;
        static constexpr int RewardTypeCoin = 5;
        int RewardType = 0;
        std::string RewardContent;
    };
    using LaunchCallback = std::function<void(bool, std::optional<RewardInCustomEvent>)>;
    using LaunchSettledAction = std::function<void(int rewardId, LaunchOutcome outcome)>;
    // A request of an earlier run settled at this start: `tag` is the one given with it.
    using EarlierGrantSettledAction = std::function<void(int rewardId, bool paid, int64_t tag)>;
    using GrantExpectation = ::GrantExpectation;
    static constexpr const char* KeyGrantsInFlight = "KestroSDK.GrantsInFlight";

    static constexpr const char* KeyLocalKestroCash = "KestroSDK.LocalKestroCash";
    static constexpr const char* KeyLocalKestroCoin = "KestroSDK.LocalKestroCoin";
    static constexpr const char* KeyLocalKestroCurrencyFlag = "KestroSDK.LocalKestroCurrencyFlag";
    static constexpr const char* KeyLocalKestroCountry = "KestroSDK.LocalKestroCountry";
    static constexpr const char* KeyLocalKestroDollarCurrencyRate = "KestroSDK.KeyLocalKestroDollarCurrencyRate";
    static constexpr const char* KeyLocalKestroScale = "KestroSDK.KeyLocalKestroScale";
    static constexpr const char* KeyLocalKestroLocalCurrency = "KestroSDK.KeyLocalKestroLocalCurrency";

    static KestroSDK* Instance();

    std::function<void()> OnKestroExit;
    std::function<void(bool)> OnUpdateUserInfoFinishAction;
    std::function<void(bool)> OnUpdateUserStaticAction;
    bool bUpdateSuccess = false;
    std::function<void(bool)> OnUpdateCurrencyInfoFinishAction;
    LaunchCallback OnLaunchEventFinishAction;
    LaunchSettledAction OnLaunchSettledAction;
    EarlierGrantSettledAction OnEarlierGrantSettledAction;

    void Init();
    void RegisterKestroNotification();
    void OnReceiveKestroNotification(const std::string& notificationName);
    void ShowSlot(int sceneID, std::function<void()> onKestroExit);
    void UpdateUserInfo(std::function<void(bool)> onUpdateUserInfoFinishAction = nullptr);
    void SetUpdateUserStaticAction(std::function<void(bool)> action);
    bool IsUpdateSuccess() const { return bUpdateSuccess; }
    void OnUpdateUserInfoFinish(const std::string& result);
    void UpdateCurrencyInfo(std::function<void(bool)> onUpdateCurrencyInfoFinishAction = nullptr);
    void OnUpdateCurrencyInfoFinish(const std::string& result);
    void LaunchEvent(int sequence, LaunchCallback onLaunchEventFinishAction, GrantExpectation expected = {});
    void OnLaunchEventFinish(const std::string& result);
    void SetLaunchSettledAction(LaunchSettledAction action) { OnLaunchSettledAction = std::move(action); }
    void SetEarlierGrantSettledAction(EarlierGrantSettledAction action) {
        OnEarlierGrantSettledAction = std::move(action);
    }
    // The stored record of requests not settled yet (read from the store on first use).
    const GrantsInFlight& grantsInFlight();
    // Ids of the grant requests sent and not yet answered, oldest first.
    const std::deque<int>& launchesOpen() const { return launchesOpen_; }

    float GetCash() const { return GetCash(0.0f); }
    float GetCash(float defaultValue) const;
    int GetCoin() const { return GetCoin(0); }
    int GetCoin(int defaultValue) const;
    std::string GetCurrencyFlag() const { return GetCurrencyFlag("$"); }
    std::string GetCurrencyFlag(const std::string& defaultValue) const;
    std::string GetCountry() const { return GetCountry("US"); }
    std::string GetCountry(const std::string& defaultValue) const;
    float GetDollarCurrencyRate() const { return GetDollarCurrencyRate(1.0f); }
    float GetDollarCurrencyRate(float defaultValue) const;
    float GetScale() const { return GetScale(1.0f); }
    float GetScale(float defaultValue) const;
    float GetLocalCurrency() const { return GetLocalCurrency(1.0f); }
    float GetLocalCurrency(float defaultValue) const;

    eng::Routine UpdateInfoDelay();

    void OnApplicationFocus(bool focused) override;
    bool ReceiveMessage(std::string_view method, const eng::MessageArg& arg) override;

    // A float's default text form: the shortest text that reads back as the same float.
    static std::string FloatToText(float v);
    // A decimal number (surrounding blanks and a leading '+' allowed); false for anything
    // else, including infinities and NaN.
    static bool TryParseFloat(std::string_view text, float& out);
    // A decimal int32 (surrounding blanks and a leading '+' allowed).
    static bool TryParseInt(std::string_view text, int& out);

private:
    void Settle(const std::string& result);
    GrantsInFlight& Grants();
    void SaveGrants();
    void SettleEarlierGrants(float cash, int coins);
    static int64_t CashCents(float cash);
    float CachedFloat(const char* key, float defaultValue) const;
    static inline eng::Handle<KestroSDK> instance_;
    std::deque<int> launchesOpen_;
    GrantsInFlight grants_;
    bool grantsLoaded_ = false;
    std::string savedGrants_;  // the record's text as last written
};
