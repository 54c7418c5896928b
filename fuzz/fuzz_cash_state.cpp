// The cash service stand-in's state file in the data directory, read when the stand-in
// starts. The engine's data directory is a private temporary one.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/java/standins/OrboKestroSDKStandIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        char tmpl[] = "/tmp/zindle-fuzz-cash-XXXXXX";
        static std::filesystem::path made(mkdtemp(tmpl));
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return made;
    }();
    eng::Engine& engine = fuzz::SharedEngine(dir);
    eng::JavaSideConfig::Cash config;
    {
        std::ofstream out(dir / config.stateFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    eng::javaside::OrboKestroSDKStandIn standIn(engine, config);
    return 0;
}
