#pragma once
// The game's remote-config client. Init starts one fetch 3 s later; a successful answer
// copies every declared key's server value into the key-value store (a key the server no
// longer holds is deleted, so it falls back to its default). Reads never call the Java
// side. Nothing in the game starts it; it sends nothing until Init.
//
//   ABTestManager::Instance()->Init(cid, id19, {1, 2}, {{"a", "5"}}, [](bool ok) {...});
//   int a = ABTestManager::Instance()->GetIntValue("a");
//
// Defaults hold each declared key's default as its text form.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

class ABTestManager : public eng::Component {
public:
    static constexpr const char* TAG = "ABTestManager ";
    static constexpr const char* KeyLastFectchTime = "CompanySDK.LastFectchTime";
    static constexpr const char* KeyLocalDataPre = "GameOrboRemoteConfig.LocalData.";
    // GetIntValue when neither the stored nor the declared text is a decimal integer.
    static constexpr int kIntFallback = 0;

    static ABTestManager* Instance();

    std::vector<int> Sids;
    std::map<std::string, std::string> Defaults;
    std::function<void(bool)> OnFetchFinishAction;

    void Init(int Cid, int IDForProtocol19, std::vector<int> sids, std::map<std::string, std::string> defaults,
              std::function<void(bool)> onFetchFinishAction);
    void Fetch(std::function<void(bool)> onFetchFinishAction);
    eng::Routine FetchDelay(std::function<void(bool)> onFetchFinishAction);
    void OnFetchFinish(const std::string& status);
    void UpdateLocalValue();

    // The stored value, else the declared default, else "" for an undeclared key.
    std::string GetStringValue(const std::string& key) const;
    // The stored value as a decimal int32; if it is not one, the declared default; if that
    // is not one either, kIntFallback.
    int GetIntValue(const std::string& key) const;

    static int64_t getTimestamp();

    bool ReceiveMessage(std::string_view method, const eng::MessageArg& arg) override;

private:
    static inline eng::Handle<ABTestManager> instance_;
};
