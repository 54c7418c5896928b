#pragma once
// The in-process Java side: one stand-in per maker Java class, registered with the Java
// bridge's in-process backend. Install once after the engine is built:
//
//   eng::JavaSide::Install(engine, config);   // or Install(engine): javaside.json, else defaults
//
// Installing again replaces every stand-in (a fresh state; the cash account is reloaded
// from its file). Game code never calls a stand-in; tests and tools inspect them here.
// A windowed (not headless) engine also gets the CashScreenOverlay, which shows the cash
// SDK's open screens.
#include <memory>

#include "platform/java/standins/JavaSideConfig.h"
#include "platform/java/standins/MainServiceStandIn.h"
#include "platform/java/standins/OrboABTestManagerStandIn.h"
#include "platform/java/standins/OrboBuySDKManagerStandIn.h"
#include "platform/java/standins/OrboKestroSDKStandIn.h"
#include "platform/java/standins/OrboStatisticsManagerStandIn.h"
#include "platform/java/standins/RecommenDialogStandIn.h"
#include "platform/java/standins/UtilStandIn.h"

namespace eng {

class JavaSide {
public:
    static constexpr const char* kConfigFile = "javaside.json";

    explicit JavaSide(Engine& engine) : engine_(engine) {}

    // Registers every stand-in with the bridge's in-process backend (an error in the log if
    // the bridge has another backend).
    static JavaSide& Install(Engine& engine, const JavaSideConfig& config);
    // The configuration from javaside.json in the data directory when present (a malformed
    // file is an error in the log and the defaults serve), else the defaults.
    static JavaSide& Install(Engine& engine);

    bool installed() const { return statistics_ != nullptr; }
    const JavaSideConfig& config() const { return config_; }
    javaside::OrboStatisticsManagerStandIn& statistics() { return *statistics_; }
    javaside::OrboBuySDKManagerStandIn& buySdk() { return *buySdk_; }
    javaside::OrboABTestManagerStandIn& abTest() { return *abTest_; }
    javaside::RecommenDialogStandIn& recommendDialog() { return *recommendDialog_; }
    javaside::MainServiceStandIn& processService() { return *processService_; }
    javaside::UtilStandIn& util() { return *util_; }
    javaside::OrboKestroSDKStandIn& cash() { return *cash_; }

private:
    void Build(const JavaSideConfig& config);

    Engine& engine_;
    JavaSideConfig config_;
    std::shared_ptr<javaside::OrboStatisticsManagerStandIn> statistics_;
    std::shared_ptr<javaside::OrboBuySDKManagerStandIn> buySdk_;
    std::shared_ptr<javaside::OrboABTestManagerStandIn> abTest_;
    std::shared_ptr<javaside::RecommenDialogStandIn> recommendDialog_;
    std::shared_ptr<javaside::MainServiceStandIn> processService_;
    std::shared_ptr<javaside::UtilStandIn> util_;
    std::shared_ptr<javaside::OrboKestroSDKStandIn> cash_;
};

}  // namespace eng
