// settings.json and --settings files.
#include "FuzzSupport.h"
#include "platform/store/BuildSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::BuildSettings s;
    std::string error;
    // Refused input is an expected outcome, but a refusal that leaves the error text empty traps.
    if (!s.LoadText(fuzz::Text(data, size), "settings.json", &error) && error.empty()) __builtin_trap();
    return 0;
}
