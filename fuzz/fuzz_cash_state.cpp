// The cash service stand-in's state of earlier versions (kestro-cash.json), taken into its
// books when the stand-in starts. The engine's data directory is a private temporary one,
// emptied before each input so every run imports afresh.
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
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().string().starts_with("kestro-cash")) std::filesystem::remove(entry.path(), ec);
    {
        std::ofstream out(dir / "kestro-cash.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    eng::javaside::OrboKestroSDKStandIn standIn(engine, config);
    return 0;
}
