#pragma once
// Stand-in of "com.orbo.company.orboprocessdaemon.MainService", the maker's background
// service: keeps which named functions are switched on.
#include <map>
#include <string>

#include "platform/java/standins/StandIn.h"

namespace eng::javaside {

class MainServiceStandIn : public StandIn {
public:
    static constexpr const char* kClass = "com.orbo.company.orboprocessdaemon.MainService";
    using StandIn::StandIn;
    const char* javaClass() const override { return kClass; }
    void Register(InProcessJavaBackend& backend) override;

    // Whether the function was switched on (false when never set).
    bool IsOn(const std::string& key) const;
    const std::map<std::string, bool>& functions() const { return functions_; }

private:
    std::map<std::string, bool> functions_;
};

}  // namespace eng::javaside
