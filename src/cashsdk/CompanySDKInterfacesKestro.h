#pragma once
// Static wrapper over the maker's Java-side cash-reward SDK
// ("com.orbo.companysdk.kestrosdk.OrboKestroSDK"). Each operation makes one static Java
// call and turns "no value" answers into fixed fallbacks:
//   GetCash / GetDollarCurrencyRate / GetScale / GetLocalCurrency -> -1 for null, "-1" or
//     text that is not a decimal number; GetCoin -> -1 for any negative count;
//   GetCurrencyFlag / getCountry -> "" for null or "-1".
// UpdateUserInfo, UpdateCurrencyInfo and LaunchEvent answer later with a string message to
// the named object and method (see KestroSDK).
#include <string>

class CompanySDKInterfacesKestro {
public:
    static inline std::string className = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";

    struct Android {
        static inline bool DidInit = false;
        // Initialises the Java SDK, then the client (KestroSDK::Instance()->Init()).
        static void Init(const std::string& cid, const std::string& dataChannel, int idFor105, int userFrom,
                         const std::string& apiKey, const std::string& apiSecret, bool enableLog, bool testServer,
                         const std::string& apiKeyForUpload, const std::string& apiSecretForUpload);
    };

    // Counterparts of the iOS build; no effect on this platform.
    struct iOS {
        static void Init(const std::string& appid, const std::string& key, const std::string& secret,
                         const std::string& userBuyChannel, const std::string& userFrom, int Cid, int IDForProtocol19,
                         bool enableLog, bool testServer, int dataChannel);
        static void RegisterKestroNotification(const std::string& objName, const std::string& methodName);
        static void ExternalOnAdShowed();
        static void ExternalOnAdClicked();
        static void ExternalOnAdClosed();
        static void ExternalOnAdVideoCompletePlaying();
        static void ApplicationDidBecomeActive();
        static void ApplicationDidEnterBackground();
    };

    static void OpenDetail();
    static void OpenGiftCard();
    static void OpenCashOut();
    static void ShowSlot(int sceneID);
    static bool IsSDKReady();
    static void UpdateUserInfo(const std::string& objName, const std::string& methodName);
    static float GetCash();
    static int GetCoin();
    static std::string GetCurrencyFlag();
    static std::string getCountry();
    static void UpdateCurrencyInfo(const std::string& objName, const std::string& methodName);
    static float GetDollarCurrencyRate();
    static float GetScale();
    static float GetLocalCurrency();
    static void LaunchEvent(int sequence, const std::string& callbackObjectName, const std::string& callbackMethodName);

    static void ResetForTests() { Android::DidInit = false; }
};
