// The one JSON reader itself: any bytes give a document or a sentence, and a document
// within the limits can be dumped (the recursive operation the limits protect).
#include "FuzzSupport.h"
#include "platform/store/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto j = eng::JsonFile::Parse(fuzz::Text(data, size), "fuzz", &error);
    if (j)
        (void)j->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    else if (error.empty())
        __builtin_trap();  // a refusal always says why
    return 0;
}
