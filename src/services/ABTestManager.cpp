#include "services/ABTestManager.h"
#include "platform/core/PersistentInstance.h"

#include <charconv>

#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "services/CompanySDKInterfaces.h"

namespace {

// Accepts only text that is a whole int: " +42 " gives 42, while "", "12x" and "2147483648" fail
// and leave out untouched.
bool ParseInt32(std::string_view s, int& out) {
    // Surrounding blanks and a leading '+' are accepted, as a decimal parse of text usually does.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // std::from_chars rejects a leading '+', so it is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

// An argument that is not text becomes "", which OnFetchFinish counts as a failed fetch.
std::string ArgText(const eng::MessageArg& arg) {
    if (const auto* s = std::get_if<std::string>(&arg)) return *s;
    return {};
}

}  // namespace

ABTestManager* ABTestManager::Instance() { return eng::PersistentInstance(instance_, "ABTestManager"); }

void ABTestManager::Init(int Cid, int IDForProtocol19, std::vector<int> sids,
                         std::map<std::string, std::string> defaults, std::function<void(bool)> onFetchFinishAction) {
    // Copied, not moved, because the same callback is moved into the delayed fetch below.
    OnFetchFinishAction = onFetchFinishAction;
    CompanySDKInterfaces::ABTest::Init(Cid, IDForProtocol19);
    Sids = std::move(sids);
    Defaults = std::move(defaults);
    StartCoroutine(FetchDelay(std::move(onFetchFinishAction)));
}

// The callback is taken by value so that the coroutine owns it during the wait.
eng::Routine ABTestManager::FetchDelay(std::function<void(bool)> onFetchFinishAction) {
    co_await eng::WaitForSeconds{3};
    Fetch(std::move(onFetchFinishAction));
}

void ABTestManager::Fetch(std::function<void(bool)> onFetchFinishAction) {
    engine().log().Info("ABTestManager Fectch");
    OnFetchFinishAction = std::move(onFetchFinishAction);
    // The method name must match the one ReceiveMessage compares with, or the answer is not
    // handled.
    CompanySDKInterfaces::ABTest::Fectch(gameObject().name(), "OnFetchFinish", Sids,
                                         CompanySDKInterfaces::BuySDK::GetUserType(),
                                         CompanySDKInterfaces::BuySDK::GetChannel());
    // Records when the request was sent, in seconds, whatever its outcome.
    engine().store().SetInt(KeyLastFectchTime, static_cast<int32_t>(getTimestamp() / 1000));
}

void ABTestManager::OnFetchFinish(const std::string& status) {
    engine().log().Info("ABTestManager OnFetchFinish:" + status);
    const bool ok = status == "1";
    // A failed fetch leaves the values of the last successful one in place.
    if (ok) UpdateLocalValue();
    // The callback stays set: a later answer reaches it again.
    if (OnFetchFinishAction) {
        auto cb = OnFetchFinishAction;  // a copy: the callback may replace itself
        cb(ok);
    }
}

void ABTestManager::UpdateLocalValue() {
    auto& store = engine().store();
    // Walks the declared keys only, so a server key missing from Defaults is not stored.
    for (const auto& [key, value] : Defaults) {
        const std::string stored = KeyLocalDataPre + key;
        if (CompanySDKInterfaces::ABTest::ContainsKey(key))
            store.SetString(stored, CompanySDKInterfaces::ABTest::GetStringCfgValue(key));
        else if (store.HasKey(stored))
            store.DeleteKey(stored);
    }
}

std::string ABTestManager::GetStringValue(const std::string& key) const {
    const std::string stored = KeyLocalDataPre + key;
    auto& store = engine().store();
    // Presence decides, not content: a stored empty text wins over the default.
    if (store.HasKey(stored)) return store.GetString(stored);
    const auto it = Defaults.find(key);
    return it == Defaults.end() ? std::string() : it->second;
}

// With "abc" stored and a default of "5" this warns and returns 5; an undeclared key with nothing
// stored gives kIntFallback.
int ABTestManager::GetIntValue(const std::string& key) const {
    int v = 0;
    if (ParseInt32(GetStringValue(key), v)) return v;
    const auto it = Defaults.find(key);
    if (it != Defaults.end() && ParseInt32(it->second, v)) {
        engine().log().Warning(std::string(TAG) + "value of " + key + " is not an integer; using its default");
        return v;
    }
    engine().log().Warning(std::string(TAG) + "no integer value for " + key);
    return kIntFallback;
}

int64_t ABTestManager::getTimestamp() { return eng::Engine::Current().clock().UnixMillis(); }

bool ABTestManager::ReceiveMessage(std::string_view method, const eng::MessageArg& arg) {
    if (method == "OnFetchFinish") {
        OnFetchFinish(ArgText(arg));
        return true;
    }
    return false;
}
