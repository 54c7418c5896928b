#pragma once
// Static wrappers over the maker's Java-side statistics manager, attribution manager
// (the "buy SDK") and remote-config manager. Every operation opens a fresh handle to the
// Java class and makes one static call; arguments go over as Java int, boolean, String
// and int[] in the order the Java method declares them.
//
// Statistics (class "com.orbo.companysdk.statistic.OrboStatisticsManager"):
//   Init(appid)                                   -> init()
//   Upload19Statistics(isNewUser, channel)        -> upload19Statistics(boolean, String)
//   Upload101Statistics(funID, op, obj, entrance, tabId, success)
//                                                 -> upload101Statistics(int, String, String, String entrance, String tabId, boolean)
//   Upload103Statistics(funID, op, obj, entrance, tabId)
//                                                 -> upload103Statistics(2009, op, obj, tabId, entrance)   (funID unused)
//   Upload105Statistics(funID, op, obj, entrance, tabId, relatedObject, adid)
//                                                 -> upload105Statistics(int, op, obj, tabId, entrance, relatedObject, adid)
//   Upload59Statistics(funID, obj, op, result, entrance, position, assObj, remarks, orderType, tab)
//   Upload59Statistics(funID, {obj...}, ...)      -> the objects joined with "#"
//   EnableLog(enable), SetProtocal105IdForiOS(id) (no effect here)
// BuySDK (class "com.orbo.companysdk.buysdk.OrboBuySDKManager"):
//   Init(funId, cid, productKey, accessKey, isOldUserWithoutBuySDK), GetChannel(), GetUserType(),
//   SetDebugMode(), AFStaitistic(name, value, eventType), SetAFDebugLog(enable)
// ABTest (class "com.orbo.companysdk.abtest.OrboABTestManager"):
//   Init(cid, cid2), Fectch(obj, method, sids[, userType, channel]), CanReadCfgValue(),
//   ContainsKey(key), GetStringCfgValue(key), GetIntCfgValue(key), EnableLog(enable)
//
// A Java null String result arrives here as the empty text.
#include <string>
#include <vector>

#include "platform/core/Component.h"

class CompanySDKInterfaces : public eng::Component {
public:
    struct Statistics {
        static inline std::string className = "com.orbo.companysdk.statistic.OrboStatisticsManager";
        static inline bool DidInit = false;

        static void Init(const std::string& appid);
        static void Upload19Statistics(bool isNewUser, const std::string& channel);
        static void Upload101Statistics(int funID, const std::string& operationCode,
                                        const std::string& statisticsObject, const std::string& entrance,
                                        const std::string& tabId, bool success);
        static void Upload103Statistics(int funID, const std::string& operationCode,
                                        const std::string& statisticsObject, const std::string& entrance,
                                        const std::string& tabId);
        static void Upload105Statistics(int funID, const std::string& operationCode,
                                        const std::string& statisticsObject, const std::string& entrance,
                                        const std::string& tabId, const std::string& relatedObject,
                                        const std::string& adid);
        static void Upload59Statistics(const std::string& funID, const std::string& statisticsObject,
                                       const std::string& operationCode, int result, const std::string& entrance,
                                       const std::string& position, const std::string& assObj,
                                       const std::string& remarks, const std::string& orderType,
                                       const std::string& tab);
        // Joins the objects with "#" (none at the ends). An empty list sends the empty text.
        static void Upload59Statistics(const std::string& funID, const std::vector<std::string>& statisticsObject,
                                       const std::string& operationCode, int result, const std::string& entrance,
                                       const std::string& position, const std::string& assObj,
                                       const std::string& remarks, const std::string& orderType,
                                       const std::string& tab);
        static void EnableLog(bool enable);
        static void SetProtocal105IdForiOS(const std::string& protocal105Id);
    };

    struct BuySDK {
        static inline std::string className = "com.orbo.companysdk.buysdk.OrboBuySDKManager";

        static void Init(int funId, const std::string& cid, const std::string& productKey, const std::string& accessKey,
                         bool isOldUserWithoutBuySDK);
        // The iOS form; nothing to do on this platform.
        static void Init(int funId, const std::string& afkey, const std::string& appid, const std::string& cid);
        static std::string GetChannel();
        static int GetUserType();
        static void SetDebugMode();
        static void AFStaitistic(const std::string& name, const std::string& value, const std::string& eventType);
        static void SetAFDebugLog(bool enable);
    };

    struct ABTest {
        static inline std::string className = "com.orbo.companysdk.abtest.OrboABTestManager";

        static void Init(int cid, int cid2);
        static void Fectch(const std::string& callbackObjectName, const std::string& callbackMethodName,
                           const std::vector<int>& sids);
        static void Fectch(const std::string& callbackObjectName, const std::string& callbackMethodName,
                           const std::vector<int>& sids, int userType, const std::string& channel);
        static bool CanReadCfgValue();
        static bool ContainsKey(const std::string& key);
        static std::string GetStringCfgValue(const std::string& key);
        static int GetIntCfgValue(const std::string& key);
        static void EnableLog(bool enable);
    };

    // Clears the initialisation flags (tests start each case from a fresh process state).
    static void ResetForTests();
};
