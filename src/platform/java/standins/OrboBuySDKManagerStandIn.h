#pragma once
// Stand-in of "com.orbo.companysdk.buysdk.OrboBuySDKManager", the attribution manager:
// reports the configured install channel and acquisition type (JavaSideConfig: "200" and
// 0 by default) and takes attribution events. The product and access keys passed to init
// are secrets and appear masked in the call log.
#include <string>

#include "platform/java/standins/StandIn.h"

namespace eng::javaside {

class OrboBuySDKManagerStandIn : public StandIn {
public:
    static constexpr const char* kClass = "com.orbo.companysdk.buysdk.OrboBuySDKManager";
    OrboBuySDKManagerStandIn(Engine& engine, std::string channel, int32_t userType)
        : StandIn(engine), channel_(std::move(channel)), userType_(userType) {}
    const char* javaClass() const override { return kClass; }
    void Register(InProcessJavaBackend& backend) override;

    void SetChannel(std::string channel) { channel_ = std::move(channel); }
    void SetUserType(int32_t userType) { userType_ = userType; }
    bool initialised() const { return initialised_; }
    int events() const { return events_; }
    bool debugMode() const { return debugMode_; }

private:
    std::string channel_;
    int32_t userType_;
    bool initialised_ = false;
    bool debugMode_ = false;
    bool afDebugLog_ = false;
    int events_ = 0;
};

}  // namespace eng::javaside
