/*
 * Sits between the game and the static SDK wrapper: it sends requests, takes the answers that come
 * back as text through ReceiveMessage, and caches what they bring in the key-value store, where
 * the getters read it. A successful user refresh also settles grants left by an earlier run. A
 * launch is entered in launchesOpen_ and in the grant record before it leaves, and its answer is
 * settled in both before the launch callback runs. Callbacks are moved out or copied before they
 * run, so they may be replaced from within.
 */
#include "cashsdk/KestroSDK.h"
#include "platform/core/PersistentInstance.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "services/Log.h"

namespace {

// The casts matter: isspace is undefined for a negative char, which bytes above 127 can be.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// An argument that is not a string becomes empty text, which the refresh handlers take as failure
// and Settle as an unclear launch answer.
std::string ArgText(const eng::MessageArg& arg) {
    if (const auto* s = std::get_if<std::string>(&arg)) return *s;
    return {};
}

// Empty fields are kept, so n separators give n + 1 fields and empty text gives one. The views
// point into s, whose characters must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

KestroSDK* KestroSDK::Instance() { return eng::PersistentInstance(instance_, "KestroSDK"); }

// --- text forms ---

std::string KestroSDK::FloatToText(float v) {
    // to_chars writes the shortest text that reads back as the same float, with a point in any
    // locale and no terminating null, so the string is cut at r.ptr.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// from_chars takes no leading plus, so it is dropped first. Text left over (1.5x), overflow,
// infinity and NaN fail, and out is then untouched.
bool KestroSDK::TryParseFloat(std::string_view text, float& out) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    float v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool KestroSDK::TryParseInt(std::string_view text, int& out) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

// --- requests ---

void KestroSDK::Init() { StartCoroutine(UpdateInfoDelay()); }

eng::Routine KestroSDK::UpdateInfoDelay() {
    co_await eng::WaitForSeconds{0.1};
    UpdateUserInfo();
    UpdateCurrencyInfo();
}

void KestroSDK::RegisterKestroNotification() {}

void KestroSDK::OnReceiveKestroNotification(const std::string& notificationName) {
    engine().log().Info("OnReceiveKestroNotification " + notificationName);
    if (notificationName == "CSGiftExitNotificationName" && OnKestroExit) {
        // A moved-from function has an unspecified state, hence the explicit null. Clearing it
        // before the call lets the callback set a new one.
        auto cb = std::move(OnKestroExit);
        OnKestroExit = nullptr;
        cb();
    }
}

void KestroSDK::ShowSlot(int sceneID, std::function<void()> onKestroExit) {
    CompanySDKInterfacesKestro::ShowSlot(sceneID);
    if (onKestroExit) onKestroExit();
}

void KestroSDK::UpdateUserInfo(std::function<void(bool)> onUpdateUserInfoFinishAction) {
    // There is one slot: a second refresh asked for before the answer replaces the first caller's
    // callback. It is filled before the call, so the answer finds it in place.
    OnUpdateUserInfoFinishAction = std::move(onUpdateUserInfoFinishAction);
    CompanySDKInterfacesKestro::UpdateUserInfo(gameObject().name(), "OnUpdateUserInfoFinish");
}

void KestroSDK::SetUpdateUserStaticAction(std::function<void(bool)> action) {
    // A standing listener, told of both user and currency answers until it is replaced; its flag
    // does not say which of the two answered.
    OnUpdateUserStaticAction = std::move(action);
}

void KestroSDK::UpdateCurrencyInfo(std::function<void(bool)> onUpdateCurrencyInfoFinishAction) {
    OnUpdateCurrencyInfoFinishAction = std::move(onUpdateCurrencyInfoFinishAction);
    CompanySDKInterfacesKestro::UpdateCurrencyInfo(gameObject().name(), "OnUpdateCurrencyInfoFinish");
}

void KestroSDK::LaunchEvent(int sequence, LaunchCallback onLaunchEventFinishAction, GrantExpectation expected) {
    OnLaunchEventFinishAction = std::move(onLaunchEventFinishAction);
    // Kept in request order, so that an answer naming no reward can be matched to the oldest one.
    launchesOpen_.push_back(sequence);
    // With entries open the base must stay, since their amounts are measured from it.
    GrantsInFlight& grants = Grants();
    // A new record starts from the balance cached at the refresh that settled the last one.
    if (grants.empty() && (!grants.baseCash() || !grants.baseCoins())) grants.SetBase(CashCents(GetCash()), GetCoin());
    grants.Add(sequence, expected.type, expected.amount, expected.tag);
    SaveGrants();
    // Written ahead: the request, its count and the won level it pays for are committed
    // before the request leaves, so a kill can neither pay it twice nor lose it.
    engine().store().Commit();
    CompanySDKInterfacesKestro::LaunchEvent(sequence, gameObject().name(), "OnLaunchEventFinish");
}

// --- requests across the end of the process ---

int64_t KestroSDK::CashCents(float cash) { return std::llround(static_cast<double>(cash) * 100.0); }

GrantsInFlight& KestroSDK::Grants() {
    if (!grantsLoaded_) {
        grantsLoaded_ = true;
        // savedGrants_ keeps the text as read, even one that fails to decode, so the next
        // SaveGrants sees a difference and replaces or deletes it.
        savedGrants_ = engine().store().GetString(KeyGrantsInFlight, "");
        if (!grants_.Decode(savedGrants_))
            engine().log().Warning(std::string("KestroSDK: stored ") + KeyGrantsInFlight +
                                   " does not read; its grants stay counted");
    }
    return grants_;
}

const GrantsInFlight& KestroSDK::grantsInFlight() { return Grants(); }

// Touches the store when the text has changed, without a Commit; LaunchEvent makes that call
// itself. Grants() must have run first, so that grants_ holds the stored record.
void KestroSDK::SaveGrants() {
    std::string text = grants_.Encode();
    if (text == savedGrants_) return;
    if (text.empty())
        engine().store().DeleteKey(KeyGrantsInFlight);
    else
        engine().store().SetString(KeyGrantsInFlight, text);
    savedGrants_ = std::move(text);
}

void KestroSDK::SettleEarlierGrants(float cash, int coins) {
    GrantsInFlight& grants = Grants();
    // Read before the settlement, which removes those entries.
    const bool earlier = grants.hasEarlier();
    // Done even without earlier entries, as it moves the base to the refreshed balance.
    const GrantsInFlight::Settlement settled = grants.SettleByBalance(CashCents(cash), coins);
    SaveGrants();
    if (!earlier) return;
    std::string list;
    for (const auto& v : settled.verdicts)
        list += " " + std::to_string(v.rewardId) + (v.paid ? " paid," : " not paid,");
    list.pop_back();
    engine().log().Info("KestroSDK: grants in flight when the last run ended:" + list);
    if (!settled.fitted)
        engine().log().Warning(
            "KestroSDK: the balance does not tell which grants of the last run were paid; all are kept as paid");
    if (!OnEarlierGrantSettledAction) return;
    // The record is already saved, so a listener that launches again works on the settled one. The
    // copy lets it replace itself.
    auto listener = OnEarlierGrantSettledAction;
    for (const auto& v : settled.verdicts) listener(v.rewardId, v.paid, v.tag);
}

// --- answers ---

void KestroSDK::OnUpdateUserInfoFinish(const std::string& result) {
    // The cash is read before the coins: two statements, as argument order is unspecified.
    const float cashNow = CompanySDKInterfacesKestro::GetCash();
    const int coinsNow = CompanySDKInterfacesKestro::GetCoin();
    Log::print("OnUpdateUserInfoFinish", cashNow, coinsNow);
    const bool ok = result == "1";
    if (ok) {
        auto& store = engine().store();
        // The answer text carries just success or failure; the values are fetched from the SDK.
        const float cash = CompanySDKInterfacesKestro::GetCash();
        if (cash >= 0) {
            store.SetString(KeyLocalKestroCash, FloatToText(cash));
            bUpdateSuccess = true;
        }
        // 0 coins (or -1, no value) keeps the stored count.
        const int coins = CompanySDKInterfacesKestro::GetCoin();
        if (coins >= 1) store.SetInt(KeyLocalKestroCoin, coins);
        // Here 0 coins is a balance like any other, though the line above does not store it. If
        // either value is missing, the earlier grants wait for a later refresh.
        if (cash >= 0 && coins >= 0) SettleEarlierGrants(cash, coins);
        const std::string country = CompanySDKInterfacesKestro::getCountry();
        if (!country.empty()) store.SetString(KeyLocalKestroCountry, Upper(country));
        const std::string flag = CompanySDKInterfacesKestro::GetCurrencyFlag();
        if (!flag.empty()) store.SetString(KeyLocalKestroCurrencyFlag, flag);
    }
    // Taken out before it runs, so a callback that asks for a new refresh keeps its own.
    if (OnUpdateUserInfoFinishAction) {
        auto cb = std::move(OnUpdateUserInfoFinishAction);
        OnUpdateUserInfoFinishAction = nullptr;
        cb(ok);
    }
    if (OnUpdateUserStaticAction) {
        auto listener = OnUpdateUserStaticAction;
        listener(ok);
    }
}

void KestroSDK::OnUpdateCurrencyInfoFinish(const std::string& result) {
    engine().log().Info("OnUpdateCurrencyInfoFinishAction " + result);
    const bool ok = result == "1";
    if (ok) {
        auto& store = engine().store();
        // -1 (no value) and 0 keep the stored factor.
        const float rate = CompanySDKInterfacesKestro::GetDollarCurrencyRate();
        if (rate > 0) store.SetString(KeyLocalKestroDollarCurrencyRate, FloatToText(rate));
        const float scale = CompanySDKInterfacesKestro::GetScale();
        if (scale > 0) store.SetString(KeyLocalKestroScale, FloatToText(scale));
        const float local = CompanySDKInterfacesKestro::GetLocalCurrency();
        if (local > 0) store.SetString(KeyLocalKestroLocalCurrency, FloatToText(local));
        // Logged through the cached getters, so the line shows the values in force, including
        // those this answer did not change.
        engine().log().Info("Current Kestro Currency Status:" + FloatToText(GetDollarCurrencyRate()) + " " +
                            FloatToText(GetScale()) + " " + FloatToText(GetLocalCurrency()));
    }
    if (OnUpdateCurrencyInfoFinishAction) {
        auto cb = std::move(OnUpdateCurrencyInfoFinishAction);
        OnUpdateCurrencyInfoFinishAction = nullptr;
        cb(ok);
    }
    if (OnUpdateUserStaticAction) {
        auto listener = OnUpdateUserStaticAction;
        listener(ok);
    }
}

// Which request the answer settles, and how; told to the standing listener.
void KestroSDK::Settle(const std::string& result) {
    LaunchOutcome outcome = LaunchOutcome::Refused;
    int named = 0;
    bool hasName = false;
    if (result != "0") {
        const auto fields = Split(result, ',');
        int type = 0;
        // Three fields with a numeric type make a payment: 12,4,2.5 is paid and names 12, x,4,2.5
        // is paid without a name, and 12,4 is unclear.
        outcome = fields.size() >= 3 && TryParseInt(fields[1], type) ? LaunchOutcome::Paid : LaunchOutcome::Unclear;
        hasName = outcome == LaunchOutcome::Paid && TryParseInt(fields[0], named);
    }
    int id = 0;
    if (hasName) {
        id = named;
        // A named answer goes on to the record and the listener even when no open launch has that
        // id.
        for (auto it = launchesOpen_.begin(); it != launchesOpen_.end(); ++it) {
            if (*it == id) {
                launchesOpen_.erase(it);
                break;
            }
        }
    } else {
        if (launchesOpen_.empty()) return;  // an answer nobody is waiting for settles nothing
        id = launchesOpen_.front();
        launchesOpen_.pop_front();
    }
    // The record follows: a payment raises the balance it expects, in the answer's amount.
    int type = GrantsInFlight::kTypeUnknown;
    int64_t amount = 0;
    if (outcome == LaunchOutcome::Paid) {
        const auto fields = Split(result, ',');
        int t = 0, coins = 0;
        float cash = 0;
        TryParseInt(fields[1], t);
        // The amount becomes local cents, 2.5 giving 250. An unreadable or negative amount, or
        // another reward type, leaves the type unknown.
        if (t == RewardInCustomEvent::RewardTypeCash && TryParseFloat(fields[2], cash) && cash >= 0) {
            type = GrantsInFlight::kTypeCash;
            amount = CashCents(cash);
        } else if (t == RewardInCustomEvent::RewardTypeCoin && TryParseInt(fields[2], coins) && coins >= 0) {
            type = GrantsInFlight::kTypeCoin;
            amount = coins;
        }
    }
    // An unclear answer counts as paid with an unknown type, which clears both bases, since the
    // balance may have moved by an amount the answer does not tell. The id 0 asks for the oldest
    // open entry.
    if (Grants().Answered(hasName ? id : 0, outcome != LaunchOutcome::Refused, type, amount)) SaveGrants();
    if (OnLaunchSettledAction) {
        auto listener = OnLaunchSettledAction;
        listener(id, outcome);
    }
}

void KestroSDK::OnLaunchEventFinish(const std::string& result) {
    engine().log().Info("OnLaunchEventFinish " + result);
    // Runs first, and also when no callback is set. It keeps an unclear answer apart from a
    // refusal, whereas the callback below gets false for both.
    Settle(result);
    if (!OnLaunchEventFinishAction) return;
    // Run a copy: the stored callback stays for a later answer, and may be replaced meanwhile.
    auto cb = OnLaunchEventFinishAction;
    if (result == "0") {
        cb(false, std::nullopt);
        return;
    }
    const auto fields = Split(result, ',');
    RewardInCustomEvent reward;
    if (fields.size() < 3 || !TryParseInt(fields[1], reward.RewardType)) {
        // A malformed grant answer is a failed grant, never a guessed one.
        engine().log().Warning("OnLaunchEventFinish: malformed answer \"" + result + "\"; treated as no reward");
        cb(false, std::nullopt);
        return;
    }
    reward.RewardContent = std::string(fields[2]);
    cb(true, std::move(reward));
}

void KestroSDK::OnApplicationFocus(bool focused) {
    // A refresh is asked for on gaining focus, not on losing it, and not before the SDK reports
    // ready.
    if (focused && CompanySDKInterfacesKestro::IsSDKReady()) UpdateUserInfo();
}

// The names must match those handed to the wrapper with each request; false tells the caller that
// no handler took the message.
bool KestroSDK::ReceiveMessage(std::string_view method, const eng::MessageArg& arg) {
    if (method == "OnUpdateUserInfoFinish") {
        OnUpdateUserInfoFinish(ArgText(arg));
    } else if (method == "OnUpdateCurrencyInfoFinish") {
        OnUpdateCurrencyInfoFinish(ArgText(arg));
    } else if (method == "OnLaunchEventFinish") {
        OnLaunchEventFinish(ArgText(arg));
    } else if (method == "OnReceiveKestroNotification") {
        OnReceiveKestroNotification(ArgText(arg));
    } else {
        return false;
    }
    return true;
}

// --- cached getters ---

float KestroSDK::CachedFloat(const char* key, float defaultValue) const {
    // The default makes the same trip through text, so a missing key gives back exactly the
    // default.
    const std::string text = engine().store().GetString(key, FloatToText(defaultValue));
    float v = 0;
    if (TryParseFloat(text, v)) return v;
    engine().log().Warning(std::string("KestroSDK: stored ") + key + " \"" + text +
                           "\" is not a number; using the default");
    return defaultValue;
}

// The getters read the store and do not call the SDK, so between refreshes they give the last
// value accepted. Cash and the currency factors are stored as text, coins as an integer.
float KestroSDK::GetCash(float defaultValue) const { return CachedFloat(KeyLocalKestroCash, defaultValue); }
int KestroSDK::GetCoin(int defaultValue) const { return engine().store().GetInt(KeyLocalKestroCoin, defaultValue); }
std::string KestroSDK::GetCurrencyFlag(const std::string& defaultValue) const {
    return engine().store().GetString(KeyLocalKestroCurrencyFlag, defaultValue);
}
std::string KestroSDK::GetCountry(const std::string& defaultValue) const {
    return engine().store().GetString(KeyLocalKestroCountry, defaultValue);
}
float KestroSDK::GetDollarCurrencyRate(float defaultValue) const {
    return CachedFloat(KeyLocalKestroDollarCurrencyRate, defaultValue);
}
float KestroSDK::GetScale(float defaultValue) const { return CachedFloat(KeyLocalKestroScale, defaultValue); }
float KestroSDK::GetLocalCurrency(float defaultValue) const {
    return CachedFloat(KeyLocalKestroLocalCurrency, defaultValue);
}
