// Answer strings of the cash SDK the game parses: amounts and counts as text.
#include <cmath>

#include "FuzzSupport.h"
#include "cashsdk/KestroSDK.h"
#include "platform/base/DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = fuzz::Text(data, size);
    float f = 0;
    if (KestroSDK::TryParseFloat(text, f) && !std::isfinite(f)) __builtin_trap();
    int i = 0;
    KestroSDK::TryParseInt(text, i);
    (void)eng::DateTime::Parse(text);
    return 0;
}
