// javaside.json, the stand-ins' option file: what is taken is within its ranges.
#include "FuzzSupport.h"
#include "platform/java/standins/JavaSideConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::JavaSideConfig c;
    std::string error;
    if (eng::JavaSideConfig::FromJsonText(fuzz::Text(data, size), c, &error)) {
        if (!(c.cash.failureRate >= 0 && c.cash.failureRate <= 1) || !(c.cash.dollarRate > 0) || c.screenWidth < 1 ||
            c.screenHeight < 1 || c.cash.stateFile.find('/') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
