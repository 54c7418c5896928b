/*
 * Passes each operation straight to the Java class and cleans up its answers in FloatResult and
 * TextResult before callers see them. The dependency on KestroSDK runs both ways: that class makes
 * its requests and live reads through here, while this code borrows its number parser and starts
 * it after the Java side. Nothing is cached, so each getter call crosses into Java again.
 */
#include "cashsdk/CompanySDKInterfacesKestro.h"

#include <optional>

#include "cashsdk/KestroSDK.h"
#include "platform/core/Engine.h"
#include "platform/java/JavaBridge.h"

namespace {

// Builds the class reference anew for each call, so a change to className takes effect from the
// next call on.
eng::JavaClass Sdk() { return eng::JavaClass(CompanySDKInterfacesKestro::className); }

// "-1" or null means the SDK has no value. Other text that is not a decimal number is
// treated the same way rather than passed on as garbage.
float FloatResult(const char* method) {
    // The optional keeps a Java null apart from an empty string. Null is a plain "no value", while
    // empty text goes to the parser, fails there and is logged.
    const std::optional<std::string> s = Sdk().CallStatic<std::optional<std::string>>(method);
    if (!s || *s == "-1") return -1.0f;
    float v = 0;
    // "1.5" gives 1.5 and "12abc" gives -1 with a warning. Other negative numbers pass through
    // unchanged, so callers test the sign or range themselves.
    if (KestroSDK::TryParseFloat(*s, v)) return v;
    // The warning is skipped when there is no current engine; the fallback is returned either way.
    if (auto* e = eng::Engine::CurrentOrNull())
        e->log().Warning(std::string("Kestro ") + method + " answered \"" + *s + "\", not a number; no value");
    return -1.0f;
}

std::string TextResult(const char* method) {
    const std::optional<std::string> s = Sdk().CallStatic<std::optional<std::string>>(method);
    if (!s || *s == "-1") return {};
    return *s;
}

}  // namespace

void CompanySDKInterfacesKestro::Android::Init(const std::string& cid, const std::string& dataChannel, int idFor105,
                                               int userFrom, const std::string& apiKey, const std::string& apiSecret,
                                               bool enableLog, bool testServer, const std::string& apiKeyForUpload,
                                               const std::string& apiSecretForUpload) {
    Sdk().CallStatic<void>("init", cid, dataChannel, idFor105, userFrom, apiKey, apiSecret, enableLog, testServer,
                           apiKeyForUpload, apiSecretForUpload);
    DidInit = true;
    // Must follow the Java init: the client's Init starts a routine that sends its first requests
    // to that SDK a moment later.
    KestroSDK::Instance()->Init();
}

void CompanySDKInterfacesKestro::iOS::Init(const std::string&, const std::string&, const std::string&,
                                           const std::string&, const std::string&, int, int, bool, bool, int) {}
void CompanySDKInterfacesKestro::iOS::RegisterKestroNotification(const std::string&, const std::string&) {}
void CompanySDKInterfacesKestro::iOS::ExternalOnAdShowed() {}
void CompanySDKInterfacesKestro::iOS::ExternalOnAdClicked() {}
void CompanySDKInterfacesKestro::iOS::ExternalOnAdClosed() {}
void CompanySDKInterfacesKestro::iOS::ExternalOnAdVideoCompletePlaying() {}
void CompanySDKInterfacesKestro::iOS::ApplicationDidBecomeActive() {}
void CompanySDKInterfacesKestro::iOS::ApplicationDidEnterBackground() {}

void CompanySDKInterfacesKestro::OpenDetail() { Sdk().CallStatic<void>("openDetail"); }
void CompanySDKInterfacesKestro::OpenGiftCard() { Sdk().CallStatic<void>("openGiftCard"); }
void CompanySDKInterfacesKestro::OpenCashOut() { Sdk().CallStatic<void>("openCashOut"); }

void CompanySDKInterfacesKestro::ShowSlot(int sceneID) {
    // The SDK answers whether it showed the screen; nothing here depends on it.
    (void)Sdk().CallStatic<bool>("showSlot", sceneID);
}

// Asks the SDK itself on each call and does not look at DidInit, which only records that Init was
// called.
bool CompanySDKInterfacesKestro::IsSDKReady() { return Sdk().CallStatic<bool>("isSDKReady"); }

// The answer arrives as a message, so objName must be the name of an object whose ReceiveMessage
// knows methodName. KestroSDK passes its own object's name.
void CompanySDKInterfacesKestro::UpdateUserInfo(const std::string& objName, const std::string& methodName) {
    Sdk().CallStatic<void>("UpdateUserInfo", objName, methodName);
}

float CompanySDKInterfacesKestro::GetCash() { return FloatResult("GetCash"); }

int CompanySDKInterfacesKestro::GetCoin() {
    const int32_t v = Sdk().CallStatic<int32_t>("GetCoin");
    // Zero stays 0, so a caller can tell an empty balance from a missing one: -5 becomes -1, 0
    // remains 0.
    return v < 0 ? -1 : v;
}

std::string CompanySDKInterfacesKestro::GetCurrencyFlag() { return TextResult("GetCurrencyFlag"); }
std::string CompanySDKInterfacesKestro::getCountry() { return TextResult("getCountry"); }

void CompanySDKInterfacesKestro::UpdateCurrencyInfo(const std::string& objName, const std::string& methodName) {
    Sdk().CallStatic<void>("updateCurrencyInfo", objName, methodName);
}

// A zero from any of these three is returned as it is; KestroSDK's currency handler is what
// refuses to store it.
float CompanySDKInterfacesKestro::GetDollarCurrencyRate() { return FloatResult("getDollarCurrencyRate"); }
float CompanySDKInterfacesKestro::GetScale() { return FloatResult("getScale"); }
float CompanySDKInterfacesKestro::GetLocalCurrency() { return FloatResult("getLocalCurrency"); }

// KestroSDK queues the sequence before calling this, so that the answer can be matched to its
// request.
void CompanySDKInterfacesKestro::LaunchEvent(int sequence, const std::string& callbackObjectName,
                                             const std::string& callbackMethodName) {
    Sdk().CallStatic<void>("launchEvent", sequence, callbackObjectName, callbackMethodName);
}
