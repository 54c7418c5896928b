#include "services/CompanySDKInterfaces.h"

#include <optional>

#include "platform/java/JavaBridge.h"
#include "services/Log.h"

namespace {

// Protocol 103 always goes out under the game's own function id, whatever the caller passes.
constexpr int kProtocol103FunId = 2009;

// Folds a missing value into "", so callers cannot tell a Java null from an empty text.
std::string OrEmpty(std::optional<std::string> s) { return s ? std::move(*s) : std::string(); }

}  // namespace

// --- Statistics ---

void CompanySDKInterfaces::Statistics::Init(const std::string& /*appid*/) {
    // The app id is not passed on, as the Java init is called without arguments. The flag is
    // raised only after that call has returned.
    eng::JavaClass(className).CallStatic<void>("init");
    DidInit = true;
}

// Sends one record per call and does no spacing of its own; CompanySDK's loop decides when the
// next one is due.
void CompanySDKInterfaces::Statistics::Upload19Statistics(bool isNewUser, const std::string& channel) {
    eng::JavaClass(className).CallStatic<void>("upload19Statistics", isNewUser, channel);
}

// Here the entrance goes before the tab id, unlike in protocols 103 and 105 below, so the argument
// lists must not be copied from one to another.
void CompanySDKInterfaces::Statistics::Upload101Statistics(int funID, const std::string& operationCode,
                                                           const std::string& statisticsObject,
                                                           const std::string& entrance, const std::string& tabId,
                                                           bool success) {
    eng::JavaClass(className).CallStatic<void>("upload101Statistics", funID, operationCode, statisticsObject, entrance,
                                               tabId, success);
}

// For example, a call with (0, "zindle_game_win", "7", "", "3") sends 2009, "zindle_game_win",
// "7", "3", "": the 0 is replaced and the last two change places.
void CompanySDKInterfaces::Statistics::Upload103Statistics(int /*funID*/, const std::string& operationCode,
                                                           const std::string& statisticsObject,
                                                           const std::string& entrance, const std::string& tabId) {
    // The log shows the entrance before the tab id, the reverse of the order sent below.
    Log::printc("__upload104Statistics", kProtocol103FunId, operationCode, statisticsObject, entrance, tabId);
    // The Java method takes the tab id before the entrance.
    eng::JavaClass(className).CallStatic<void>("upload103Statistics", kProtocol103FunId, operationCode,
                                               statisticsObject, tabId, entrance);
}

void CompanySDKInterfaces::Statistics::Upload105Statistics(int funID, const std::string& operationCode,
                                                           const std::string& statisticsObject,
                                                           const std::string& entrance, const std::string& tabId,
                                                           const std::string& relatedObject, const std::string& adid) {
    eng::JavaClass(className).CallStatic<void>("upload105Statistics", funID, operationCode, statisticsObject, tabId,
                                               entrance, relatedObject, adid);
}

// In this protocol the function id is text and the object comes before the operation code, the
// reverse of 101, 103 and 105. Nearly all parameters are strings, so the compiler will not notice
// a mix-up.
void CompanySDKInterfaces::Statistics::Upload59Statistics(const std::string& funID, const std::string& statisticsObject,
                                                          const std::string& operationCode, int result,
                                                          const std::string& entrance, const std::string& position,
                                                          const std::string& assObj, const std::string& remarks,
                                                          const std::string& orderType, const std::string& tab) {
    eng::JavaClass(className).CallStatic<void>("upload59Statistics", funID, statisticsObject, operationCode, result,
                                               entrance, position, assObj, remarks, orderType, tab);
}

void CompanySDKInterfaces::Statistics::Upload59Statistics(const std::string& funID,
                                                          const std::vector<std::string>& statisticsObject,
                                                          const std::string& operationCode, int result,
                                                          const std::string& entrance, const std::string& position,
                                                          const std::string& assObj, const std::string& remarks,
                                                          const std::string& orderType, const std::string& tab) {
    // {"a", "b", "c"} becomes "a#b#c" and {"a"} stays "a". Objects are not escaped, so one that
    // contains '#' cannot be told from two.
    std::string joined;
    for (size_t i = 0; i < statisticsObject.size(); ++i) {
        // Adding the separator before every object except the first keeps it off both ends.
        if (i > 0) joined += '#';
        joined += statisticsObject[i];
    }
    // joined is a single string, so this picks the other overload and does not recurse.
    Upload59Statistics(funID, joined, operationCode, result, entrance, position, assObj, remarks, orderType, tab);
}

void CompanySDKInterfaces::Statistics::EnableLog(bool enable) {
    eng::JavaClass(className).CallStatic<void>("enableLog", enable);
}

void CompanySDKInterfaces::Statistics::SetProtocal105IdForiOS(const std::string& /*protocal105Id*/) {}

// --- BuySDK ---

void CompanySDKInterfaces::BuySDK::Init(int funId, const std::string& cid, const std::string& productKey,
                                        const std::string& accessKey, bool isOldUserWithoutBuySDK) {
    // The closing flag is what selects this overload: a call with only an int and three strings
    // also compiles, but lands on the form below, which does nothing.
    eng::JavaClass(className).CallStatic<void>("init", funId, cid, productKey, accessKey, isOldUserWithoutBuySDK);
}

void CompanySDKInterfaces::BuySDK::Init(int /*funId*/, const std::string& /*afkey*/, const std::string& /*appid*/,
                                        const std::string& /*cid*/) {}

std::string CompanySDKInterfaces::BuySDK::GetChannel() {
    // Read as an optional because Java may return null; ABTestManager::Fetch sends the resulting
    // text along with its request.
    return OrEmpty(eng::JavaClass(className).CallStatic<std::optional<std::string>>("getChannel"));
}

int CompanySDKInterfaces::BuySDK::GetUserType() { return eng::JavaClass(className).CallStatic<int32_t>("getUserType"); }

// This Java name starts with a capital, unlike the others in this struct; Java names are
// case-sensitive, so it must stay that way.
void CompanySDKInterfaces::BuySDK::SetDebugMode() { eng::JavaClass(className).CallStatic<void>("SetDebugMode"); }

// All three are plain strings, told apart by position only: an event without name and value is
// sent as "", "", "zindle_next_day".
void CompanySDKInterfaces::BuySDK::AFStaitistic(const std::string& name, const std::string& value,
                                                const std::string& eventType) {
    eng::JavaClass(className).CallStatic<void>("afStaitistic", name, value, eventType);
}

void CompanySDKInterfaces::BuySDK::SetAFDebugLog(bool enable) {
    eng::JavaClass(className).CallStatic<void>("setAFDebugLog", enable);
}

// --- ABTest ---

void CompanySDKInterfaces::ABTest::Init(int cid, int cid2) {
    // ABTestManager::Init passes its IDForProtocol19 as the second id.
    eng::JavaClass(className).CallStatic<void>("init", cid, cid2);
}

// This form sends no user type or channel. The object and method names say where the answer goes,
// so that object has to exist under that name when it comes.
void CompanySDKInterfaces::ABTest::Fectch(const std::string& callbackObjectName, const std::string& callbackMethodName,
                                          const std::vector<int>& sids) {
    eng::JavaClass(className).CallStatic<void>("fectch", callbackObjectName, callbackMethodName,
                                               std::vector<int32_t>(sids.begin(), sids.end()));
}

void CompanySDKInterfaces::ABTest::Fectch(const std::string& callbackObjectName, const std::string& callbackMethodName,
                                          const std::vector<int>& sids, int userType, const std::string& channel) {
    // The ids are copied into int32_t elements to match Java's int[]; an empty list goes over as
    // an empty array.
    eng::JavaClass(className).CallStatic<void>("fectch", callbackObjectName, callbackMethodName,
                                               std::vector<int32_t>(sids.begin(), sids.end()), userType, channel);
}

bool CompanySDKInterfaces::ABTest::CanReadCfgValue() {
    return eng::JavaClass(className).CallStatic<bool>("canReadCfgValue");
}

// Ask this before reading a text value: GetStringCfgValue gives "" for a null, which looks the
// same as a value that is really empty.
bool CompanySDKInterfaces::ABTest::ContainsKey(const std::string& key) {
    return eng::JavaClass(className).CallStatic<bool>("containsKey", key);
}

std::string CompanySDKInterfaces::ABTest::GetStringCfgValue(const std::string& key) {
    return OrEmpty(eng::JavaClass(className).CallStatic<std::optional<std::string>>("getStringCfgValue", key));
}

// Any conversion to a number happens on the Java side; ABTestManager does not use this, but stores
// the text and parses it itself.
int CompanySDKInterfaces::ABTest::GetIntCfgValue(const std::string& key) {
    return eng::JavaClass(className).CallStatic<int32_t>("getIntCfgValue", key);
}

void CompanySDKInterfaces::ABTest::EnableLog(bool enable) {
    eng::JavaClass(className).CallStatic<void>("enableLog", enable);
}

// Resets only the C++ flag: the class names and whatever state the Java side holds stay as they
// are.
void CompanySDKInterfaces::ResetForTests() { Statistics::DidInit = false; }
