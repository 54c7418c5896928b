/*
 * Logs a single warning per null SDK object, however many calls reach Warn.
 */
#include "platform/ads/AdMediationSdk.h"

#include "platform/core/Engine.h"

namespace eng {

void NullAdMediationSdk::Warn() {
    if (warned_) return;
    warned_ = true;
    engine_.log().Warning("No ad mediation SDK is installed: no ads will load");
}

}  // namespace eng
