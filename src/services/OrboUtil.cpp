/*
 * Sends support mails, vibration requests and screen size queries as static calls on one shared
 * Java class handle. Both mail functions first flatten their extra lines through JoinInfos, so the
 * Java side gets a single text argument.
 */
#include "services/OrboUtil.h"

// The elements "a" and "b" give "a\nb\n": the break follows the last element too. An empty list
// gives an empty text, and breaks inside an element are not escaped.
std::string OrboUtil::JoinInfos(const std::vector<std::string>& infos) {
    std::string joined;
    for (const auto& s : infos) {
        joined += s;
        joined += '\n';
    }
    return joined;
}

void OrboUtil::sendEmailWithCustomCommonInfo(const std::string& address, const std::string& subject,
                                             const std::vector<std::string>& additionalInfos,
                                             const std::string& suggestionText, const std::string& infoText) {
    utilAndroidClass.CallStatic<void>("sendEmailWithCustomCommonInfo", address, subject, JoinInfos(additionalInfos),
                                      suggestionText, infoText);
}

void OrboUtil::sendEmailWithCommonInfo(const std::string& address, const std::string& subject,
                                       const std::vector<std::string>& additionalInfos) {
    utilAndroidClass.CallStatic<void>("sendEmailWithCommonInfo", address, subject, JoinInfos(additionalInfos));
}

void OrboUtil::Vibrator(int milliseconds) { utilAndroidClass.CallStatic<void>("vibrator", milliseconds); }

std::pair<int, int> OrboUtil::GetScreenSize() {
    const int32_t width = utilAndroidClass.CallStatic<int32_t>("getScreenWidth");
    const int32_t height = utilAndroidClass.CallStatic<int32_t>("getScreenHeight");
    return {width, height};
}
