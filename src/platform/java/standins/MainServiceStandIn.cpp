/*
 * Keeps a map from function name to switch state, which the Java call SetFunction writes and IsOn
 * reads; the last call for a name wins.
 */
#include "platform/java/standins/MainServiceStandIn.h"

namespace eng::javaside {

bool MainServiceStandIn::IsOn(const std::string& key) const {
    auto it = functions_.find(key);
    return it != functions_.end() && it->second;
}

void MainServiceStandIn::Register(InProcessJavaBackend& b) {
    Def(b, "SetFunction", std::string("(") + sig::S + "Z)V", [this](Args a) {
        functions_[TextArg(a, 0)] = BoolArg(a, 1);
        return Void();
    });
}

}  // namespace eng::javaside
