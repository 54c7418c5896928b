#pragma once
// Stand-in of "com.orbo.companysdk.statistic.OrboStatisticsManager": takes the protocol
// records and counts them per method (the call log holds the records themselves).
#include <map>
#include <string>

#include "platform/java/standins/StandIn.h"

namespace eng::javaside {

class OrboStatisticsManagerStandIn : public StandIn {
public:
    static constexpr const char* kClass = "com.orbo.companysdk.statistic.OrboStatisticsManager";
    using StandIn::StandIn;
    const char* javaClass() const override { return kClass; }
    void Register(InProcessJavaBackend& backend) override;

    bool initialised() const { return initialised_; }
    bool logEnabled() const { return logEnabled_; }
    // Records received per Java method name ("upload103Statistics"...).
    int uploads(const std::string& method) const;
    // Uploads of protocol 103/105 records by operation code, and uploads of every kind.
    int operations(const std::string& operationCode) const;
    int totalUploads() const;

private:
    bool initialised_ = false;
    bool logEnabled_ = false;
    std::map<std::string, int> uploads_;
    std::map<std::string, int> operations_;
};

}  // namespace eng::javaside
