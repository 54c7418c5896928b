/*
 * Reads ad identifiers from the build settings on each call; an empty value is logged and still
 * returned.
 */
#include "ads/AdsHelper.h"

#include "platform/core/Engine.h"
#include "platform/store/BuildSettings.h"

std::string AdsHelper::Setting(std::string_view name) {
    auto& e = eng::Engine::Current();
    std::string value = e.settings().Get(name);
    if (value.empty()) e.log().Error("Build setting " + std::string(name) + " is missing or empty");
    return value;
}
