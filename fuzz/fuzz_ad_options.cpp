// --ads, the simulated ad network's option file.
#include "FuzzSupport.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"

// Any text may be refused; accepted options must hold their documented range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::SimulatedAdOptions o;
    std::string error;
    if (eng::SimulatedAdOptions::FromJsonText(fuzz::Text(data, size), o, &error)) {
        // Written as a negated range test so that NaN traps too.
        if (!(o.fillRate >= 0 && o.fillRate <= 1)) __builtin_trap();
    }
    return 0;
}
