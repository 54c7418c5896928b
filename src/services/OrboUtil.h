#pragma once
// Static wrapper over the maker's Java utility class ("com.orbo.util.Util"): the support
// e-mail with the device's common information, the vibrator and the screen size. The
// class handle is opened once and reused.
#include <string>
#include <utility>
#include <vector>

#include "platform/java/JavaBridge.h"

class OrboUtil {
public:
    static constexpr const char* AndroidClassName = "com.orbo.util.Util";
    static inline const eng::JavaClass utilAndroidClass{AndroidClassName};

    // additionalInfos go over as one text: each element followed by "\n".
    static void sendEmailWithCustomCommonInfo(const std::string& address, const std::string& subject,
                                              const std::vector<std::string>& additionalInfos,
                                              const std::string& suggestionText, const std::string& infoText);
    static void sendEmailWithCommonInfo(const std::string& address, const std::string& subject,
                                        const std::vector<std::string>& additionalInfos);
    static void Vibrator(int milliseconds);
    // (width, height) in pixels.
    static std::pair<int, int> GetScreenSize();

private:
    static std::string JoinInfos(const std::vector<std::string>& infos);
};
