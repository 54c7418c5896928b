#pragma once
// Static wrapper over the maker's background service ("com.orbo.company.orboprocessdaemon.MainService").
#include <string>

class OrboProcessDaemonInterfaces {
public:
    static inline std::string className = "com.orbo.company.orboprocessdaemon.MainService";

    // Switches a named function of the service on or off.
    static void SetFunction(const std::string& key, bool enable);
};
