#pragma once
// Shared pieces of the Java side tests: a temporary data directory, a scene object that
// records the answers it receives, and the call log read back as JSON.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/standins/JavaSide.h"

namespace jstest {

using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

// Records every named message with its string argument.
class Receiver : public eng::Component {
public:
    struct Got {
        std::string method, arg;
        int frame;
    };
    std::vector<Got> got;
    bool ReceiveMessage(std::string_view method, const eng::MessageArg& arg) override {
        const auto* s = std::get_if<std::string>(&arg);
        got.push_back({std::string(method), s ? *s : std::string("<not a string>"),
                       static_cast<int>(engine().time().frameCount())});
        return true;
    }
    std::vector<std::string> Args(std::string_view method) const {
        std::vector<std::string> out;
        for (const auto& g : got)
            if (g.method == method) out.push_back(g.arg);
        return out;
    }
};

inline Receiver* MakeReceiver(eng::Engine& e, const std::string& name) {
    return e.CreateGameObject(name)->AddComponent<Receiver>();
}

inline eng::JavaCallLog& CallLog(eng::Engine& e) { return e.Get<eng::JavaBridge>().inProcess()->callLog(); }

// The logged lines, parsed.
inline std::vector<nlohmann::json> LoggedLines(eng::Engine& e) {
    std::vector<nlohmann::json> out;
    for (const auto& l : CallLog(e).recent()) out.push_back(nlohmann::json::parse(l));
    return out;
}

// Lines of calls to `method`.
inline std::vector<nlohmann::json> CallsTo(eng::Engine& e, const std::string& method) {
    std::vector<nlohmann::json> out;
    for (auto& j : LoggedLines(e))
        if (j.contains("method") && j["method"] == method) out.push_back(j);
    return out;
}

inline eng::EngineOptions Options(const std::filesystem::path& dataDir = {}) {
    eng::EngineOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    return o;
}

// Frames of 1/60 s for `seconds` of simulated time.
inline void Run(eng::Engine& e, double seconds) { e.RunHeadless(seconds); }

}  // namespace jstest
