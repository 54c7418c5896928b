/*
 * Registers the statistics methods with handlers that count uploads by method name and otherwise
 * ignore the arguments. The init and enableLog handlers just set flags. A count is read back
 * through uploads, using the same name the handler was registered with.
 */
#include "platform/javaside/OrboStatisticsManagerStandIn.h"

namespace eng::javaside {

int OrboStatisticsManagerStandIn::uploads(const std::string& method) const {
    auto it = uploads_.find(method);
    // A name with no uploads yet gives 0, and the lookup adds no entry.
    return it == uploads_.end() ? 0 : it->second;
}

void OrboStatisticsManagerStandIn::Register(InProcessJavaBackend& b) {
    const std::string S = sig::S;
    Def(b, "init", "()V", [this](Args) {
        initialised_ = true;
        return Void();
    });
    // Builds one handler per method, so the name given here must match the registered one for
    // uploads to find its count.
    auto upload = [this](const char* method) {
        return [this, method](Args) {
            ++uploads_[method];
            return Void();
        };
    };
    Def(b, "upload19Statistics", "(Z" + S + ")V", upload("upload19Statistics"));
    Def(b, "upload101Statistics", "(I" + S + S + S + S + "Z)V", upload("upload101Statistics"));
    Def(b, "upload103Statistics", "(I" + S + S + S + S + ")V", upload("upload103Statistics"));
    Def(b, "upload105Statistics", "(I" + S + S + S + S + S + S + ")V", upload("upload105Statistics"));
    Def(b, "upload59Statistics", "(" + S + S + S + "I" + S + S + S + S + S + S + ")V", upload("upload59Statistics"));
    Def(b, "enableLog", "(Z)V", [this](Args a) {
        logEnabled_ = BoolArg(a, 0);
        return Void();
    });
}

}  // namespace eng::javaside
