#include "services/CompanySDK.h"
#include "platform/core/PersistentInstance.h"

#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "services/CompanySDKInterfaces.h"

CompanySDK* CompanySDK::Instance() { return eng::PersistentInstance(instance_, "CompanySDK"); }

void CompanySDK::Init(bool isOldUserWithoutCompanySDK) {
    IsOldUserWithoutCompanySDK = isOldUserWithoutCompanySDK;
    InitIsNewUser();
    Upload19Statistics();
    StartCoroutine(Upload19ProtocolLoop());
}

void CompanySDK::InitIsNewUser() {
    auto& store = engine().store();
    const int v = store.GetInt(KeyIsNewUser, 1);
    IsNewUser = (v == 1);
    if (v == 1) {
        // An install carried over from a version without the maker SDK never counts as new.
        if (IsOldUserWithoutCompanySDK) IsNewUser = false;
        store.SetInt(KeyIsNewUser, 0);
    }
}

void CompanySDK::Upload19Statistics() {
    CompanySDKInterfaces::Statistics::Upload19Statistics(IsNewUser, Channel);
    engine().store().SetInt(KeyLastUpload19Time, static_cast<int32_t>(getTimestamp() / 1000));
}

eng::Routine CompanySDK::Upload19ProtocolLoop() {
    co_await eng::WaitForSeconds{16};
    for (;;) {
        const auto now = static_cast<int32_t>(getTimestamp() / 1000);
        const int32_t last = engine().store().GetInt(KeyLastUpload19Time, 0);
        // Wider arithmetic: a stored time far in the future (clock set back) must not overflow.
        if (static_cast<int64_t>(now) - last > kUpload19IntervalSeconds) Upload19Statistics();
        co_await eng::WaitForSeconds{60};
    }
}

eng::Routine CompanySDK::InitOniOS() { co_await eng::WaitForSeconds{0.1}; }

int64_t CompanySDK::getTimestamp() { return eng::Engine::Current().clock().UnixMillis(); }
