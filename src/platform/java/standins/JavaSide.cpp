#include "platform/java/standins/JavaSide.h"

#include "platform/core/Engine.h"
#include "platform/java/standins/CashScreenOverlay.h"

namespace eng {

JavaSide& JavaSide::Install(Engine& engine, const JavaSideConfig& config) {
    JavaSide& side = engine.Get<JavaSide>();
    side.Build(config);
    // The cash SDK's screens are overlays the player closes in the window; headless runs log them.
    if (!engine.options().headless) javaside::CashScreenOverlay::Install(engine);
    return side;
}

JavaSide& JavaSide::Install(Engine& engine) {
    // Starts from the defaults, which LoadFile leaves untouched on failure, so a bad file never
    // yields a half-read configuration. The error code keeps exists from throwing; a path that
    // can't be examined counts as absent.
    JavaSideConfig config;
    if (!engine.dataDir().empty()) {
        const auto file = engine.dataDir() / kConfigFile;
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            std::string error;
            if (!JavaSideConfig::LoadFile(file, config, &error))
                engine.log().Error("Java side: " + error + "; the defaults serve");
        }
    }
    return Install(engine, config);
}

void JavaSide::Build(const JavaSideConfig& config) {
    config_ = config;
    statistics_ = std::make_shared<javaside::OrboStatisticsManagerStandIn>(engine_);
    buySdk_ = std::make_shared<javaside::OrboBuySDKManagerStandIn>(engine_, config.channel, config.userType);
    abTest_ = std::make_shared<javaside::OrboABTestManagerStandIn>(engine_, config.remoteConfig);
    recommendDialog_ = std::make_shared<javaside::RecommenDialogStandIn>(engine_, config.enteredThroughRecommendDialog);
    processService_ = std::make_shared<javaside::MainServiceStandIn>(engine_);
    util_ = std::make_shared<javaside::UtilStandIn>(engine_, config.screenWidth, config.screenHeight, config.userType);
    cash_ = std::make_shared<javaside::OrboKestroSDKStandIn>(engine_, config.cash);

    InProcessJavaBackend* backend = engine_.Get<JavaBridge>().inProcess();
    if (!backend) {
        engine_.log().Error("Java side: the Java bridge has another backend; the stand-ins are not installed");
        return;
    }
    javaside::StandIn* all[] = {statistics_.get(),     buySdk_.get(), abTest_.get(), recommendDialog_.get(),
                                processService_.get(), util_.get(),   cash_.get()};
    for (auto* s : all) {
        backend->UnregisterClass(s->javaClass());
        s->Register(*backend);
    }
}

}  // namespace eng
