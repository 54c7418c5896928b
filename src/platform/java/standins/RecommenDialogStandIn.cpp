/*
 * Registers handlers that store what the game passes in, or count its calls, in plain members that
 * the header's accessors read back. Only the flag getter returns a value to the game, and it
 * changes state in doing so.
 */
#include "platform/java/standins/RecommenDialogStandIn.h"

namespace eng::javaside {

void RecommenDialogStandIn::Register(InProcessJavaBackend& b) {
    const std::string S = sig::S;
    Def(b, "OnGameResume", "()V", [this](Args) {
        ++resumes_;
        return Void();
    });
    Def(b, "HeartBeat", "()V", [this](Args) {
        ++heartbeats_;
        return Void();
    });
    Def(b, "EnableLog", "(Z)V", [this](Args a) {
        logEnabled_ = BoolArg(a, 0);
        return Void();
    });
    Def(b, "Set103ProtocolFunID", "(" + S + ")V", [this](Args a) {
        funId_ = TextArg(a, 0);
        return Void();
    });
    Def(b, "SetRecommenDialogShowIntervalTime1", "(I)V", [this](Args a) {
        interval1_ = IntArg(a, 0);
        return Void();
    });
    Def(b, "SetRecommenDialogShowIntervalTime2", "(I)V", [this](Args a) {
        interval2_ = IntArg(a, 0);
        return Void();
    });
    Def(b, "GetEnterGameByRecommenDialogFlagAndConsumeIt", "()Z", [this](Args) {
        // The copy has to be taken before the reset, or the answer would be false every time. With
        // entered_ true, the first call gives true and the second false, until
        // SetEnteredThroughDialog sets it again.
        const bool v = entered_;
        entered_ = false;
        return JavaValue(v);
    });
}

}  // namespace eng::javaside
