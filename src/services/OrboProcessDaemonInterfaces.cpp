/*
 * Forwards one function switch to the Java service class as a static call.
 */
#include "services/OrboProcessDaemonInterfaces.h"

#include "platform/java/JavaBridge.h"

void OrboProcessDaemonInterfaces::SetFunction(const std::string& key, bool enable) {
    eng::JavaClass(className).CallStatic<void>("SetFunction", key, enable);
}
