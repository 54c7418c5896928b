#include "platform/java/standins/StandIn.h"

#include "platform/core/Engine.h"

namespace eng::javaside {

void StandIn::SendNow(std::string object, std::string method, std::string arg) {
    // Looked up at each send, so a delayed answer takes the route that holds when it falls due.
    if (auto* java = engine_.Get<JavaBridge>().inProcess())
        java->Send(std::move(object), std::move(method), std::move(arg));
    else
        engine_.SendMessage(std::move(object), std::move(method), std::move(arg));
}

void StandIn::SendLater(double delaySeconds, std::string object, std::string method, std::string arg) {
    Later(delaySeconds, [this, object = std::move(object), method = std::move(method), arg = std::move(arg)]() mutable {
        SendNow(std::move(object), std::move(method), std::move(arg));
    });
}

void StandIn::Later(double delaySeconds, std::function<void()> fn) {
    std::weak_ptr<StandIn> weak = weak_from_this();
    engine_.ScheduleCall(delaySeconds < 0 ? 0 : delaySeconds, [weak, fn = std::move(fn)] {
        // The lock keeps the object alive while fn runs, since fn may hold a bare this.
        if (auto self = weak.lock()) fn();
    });
}

void StandIn::Def(InProcessJavaBackend& backend, std::string method, std::string signature, Handler handler,
                  std::vector<int> secretArgs) {
    InProcessJavaBackend::MethodOptions options;
    options.secretArgs = std::move(secretArgs);
    backend.Register(
        javaClass(), std::move(method), std::move(signature),
        [self = shared_from_this(), h = std::move(handler)](Args a) { return h(a); }, std::move(options));
}

}  // namespace eng::javaside
