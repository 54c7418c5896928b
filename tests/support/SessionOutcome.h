#pragma once
// What a headless session leaves that a rule could have read: the run summary (without its
// wall time), every stored value and the Java calls. Tests that play a session two ways
// compare these.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "harness/RunSummary.h"
#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"
#include "platform/store/KeyValueStore.h"

namespace eng {
class SimulatedAdNetwork;
}

struct SessionOutcome {
    std::string summary, store;
    std::vector<std::string> calls;
};

inline SessionOutcome ReadSessionOutcome(eng::Engine& engine, eng::SimulatedAdNetwork* network) {
    SessionOutcome out;
    nlohmann::json summary = BuildRunSummary(engine, network, 0.0);
    summary.erase("wall_seconds");
    out.summary = summary.dump();
    for (const auto& [key, value] : engine.store().All())
        out.store += key + "=" +
                     (std::holds_alternative<int32_t>(value) ? std::to_string(std::get<int32_t>(value))
                                                             : std::get<std::string>(value)) +
                     ";";
    const auto& recent = engine.Get<eng::JavaBridge>().inProcess()->callLog().recent();
    out.calls.assign(recent.begin(), recent.end());
    return out;
}
