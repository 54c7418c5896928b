/*
 * Answers the attribution manager's Java calls from a few plain fields. Register binds each method
 * name and signature to a lambda that reads or sets them at call time, so a later SetChannel or
 * SetUserType shows in the next answer.
 */
#include "platform/java/standins/OrboBuySDKManagerStandIn.h"

namespace eng::javaside {

void OrboBuySDKManagerStandIn::Register(InProcessJavaBackend& b) {
    const std::string S = sig::S;
    // init(int funId, String cid, String productKey, String accessKey, boolean isOldUserWithoutBuySDK)
    Def(b, "init", "(I" + S + S + S + "Z)V",
        [this](Args) {
            // The trailing 2 and 3 are zero-based argument positions: productKey and accessKey,
            // masked in the log.
            initialised_ = true;
            return Void();
        },
        {2, 3});
    Def(b, "getChannel", "()" + S, [this](Args) { return Str(channel_); });
    Def(b, "getUserType", "()I", [this](Args) { return JavaValue(userType_); });
    Def(b, "SetDebugMode", "()V", [this](Args) {
        debugMode_ = true;
        return Void();
    });
    Def(b, "afStaitistic", "(" + S + S + S + ")V", [this](Args) {
        ++events_;
        return Void();
    });
    Def(b, "setAFDebugLog", "(Z)V", [this](Args a) {
        afDebugLog_ = BoolArg(a, 0);
        return Void();
    });
}

}  // namespace eng::javaside
