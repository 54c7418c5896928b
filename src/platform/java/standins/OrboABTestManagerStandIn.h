#pragma once
// Stand-in of "com.orbo.companysdk.abtest.OrboABTestManager", the remote-config manager.
// The "server" is a JSON object of key -> value in the data directory (remote-config.json
// by default; numbers and other non-string values are served as their JSON text), read at
// each fetch; without a data directory or file, the values of the configuration serve.
// A fetch is answered "1" after the configured latency, and the fetched values replace
// the previous ones; a failed fetch (configured, or a malformed server file) answers "0"
// and keeps them. Before any successful fetch nothing can be read.
#include <map>
#include <optional>
#include <string>

#include "platform/java/standins/JavaSideConfig.h"
#include "platform/java/standins/StandIn.h"

namespace eng::javaside {

class OrboABTestManagerStandIn : public StandIn {
public:
    static constexpr const char* kClass = "com.orbo.companysdk.abtest.OrboABTestManager";
    OrboABTestManagerStandIn(Engine& engine, JavaSideConfig::RemoteConfig config)
        : StandIn(engine), config_(std::move(config)) {}
    const char* javaClass() const override { return kClass; }
    void Register(InProcessJavaBackend& backend) override;

    JavaSideConfig::RemoteConfig& config() { return config_; }
    bool canRead() const { return canRead_; }
    int fetches() const { return fetches_; }
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    void Fetch(std::string object, std::string method);
    // The server's values now; nullopt when its file is malformed.
    std::optional<std::map<std::string, std::string>> ServerValues();

    JavaSideConfig::RemoteConfig config_;
    std::map<std::string, std::string> values_;  // the last successful fetch
    bool canRead_ = false;
    int fetches_ = 0;
};

}  // namespace eng::javaside
