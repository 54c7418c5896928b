#pragma once
// Shared by the fuzz targets: the input as text, and one engine for the targets whose
// reader needs the current engine (its store, log and clock). The engine has no data
// directory unless asked, so nothing is written outside the fuzzer's own files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/core/Engine.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

inline eng::Engine& SharedEngine(const std::filesystem::path& dataDir = {}) {
    static std::unique_ptr<eng::Engine> engine = [&] {
        eng::EngineOptions o;
        o.headless = true;
        o.dataDir = dataDir;
        return std::make_unique<eng::Engine>(o);
    }();
    return *engine;
}

}  // namespace fuzz
