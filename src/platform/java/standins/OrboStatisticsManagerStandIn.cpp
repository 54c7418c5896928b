/*
 * Registers Java methods that only record that they were called, and offers counts over those
 * records. Each upload handler adds to uploads_ under its own method name and, where the second
 * argument is a string, to operations_ under that text. The query methods read the same two maps,
 * so they show calls made so far.
 */
#include "platform/java/standins/OrboStatisticsManagerStandIn.h"

namespace eng::javaside {

int OrboStatisticsManagerStandIn::uploads(const std::string& method) const {
    // Looking up with find leaves the map unchanged, so asking about a method that was never
    // called gives 0 without creating an entry.
    auto it = uploads_.find(method);
    return it == uploads_.end() ? 0 : it->second;
}

int OrboStatisticsManagerStandIn::operations(const std::string& operationCode) const {
    auto it = operations_.find(operationCode);
    return it == operations_.end() ? 0 : it->second;
}

int OrboStatisticsManagerStandIn::totalUploads() const {
    int n = 0;
    // Summing uploads_ alone counts each call once; operations_ holds a second tally of the same
    // calls and would count them twice.
    for (const auto& [method, count] : uploads_) n += count;
    return n;
}

void OrboStatisticsManagerStandIn::Register(InProcessJavaBackend& b) {
    const std::string S = sig::S;
    Def(b, "init", "()V", [this](Args) {
        initialised_ = true;
        return Void();
    });
    auto upload = [this](const char* method) {
        // The handler keeps the bare pointer, which stays valid because each name passed below is
        // a string literal.
        return [this, method](Args a) {
            ++uploads_[method];
            // Protocols 103 and 105 carry the operation code second; the run summary counts them.
            if (a.size() > 1 && std::holds_alternative<JavaString>(a[1])) ++operations_[TextArg(a, 1)];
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
