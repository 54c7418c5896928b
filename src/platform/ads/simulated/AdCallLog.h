#pragma once
// The call log of the simulated ad network: every call the game makes into the ad SDK and
// every event the SDK raises is one JSON line in ads-calls.jsonl in the data directory:
//   {"t":12.5,"call":"loadInterstitial","args":["0000000000000002"]}
//   {"t":13.5,"event":"interstitial.OnAdLoaded","args":["0000000000000002"]}
// t is the run's simulated seconds. The lines go through JsonLinesLog (buffered per
// frame, rotated at its limit). The SDK key is never written in the clear.
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/JsonLinesLog.h"

namespace eng {
class Engine;

class AdCallLog {
public:
    static constexpr const char* kFileName = "ads-calls.jsonl";
    static constexpr size_t kRecentLines = JsonLinesLog::kRecentLines;

    explicit AdCallLog(Engine& engine);

    // args: a JSON array. `result` (if not null) is added as "result".
    void LogCall(std::string_view call, nlohmann::ordered_json args, const nlohmann::ordered_json& result = nullptr);
    void LogEvent(std::string_view event, nlohmann::ordered_json args);
    void Flush() { out_.Flush(); }

    // The last lines (newest last), each without "\n".
    const std::deque<std::string>& recent() const { return out_.recent(); }
    size_t lineCount() const { return out_.lineCount(); }
    std::filesystem::path filePath() const { return out_.filePath(); }

private:
    void Append(std::string_view kind, std::string_view name, nlohmann::ordered_json args,
                const nlohmann::ordered_json& result);

    Engine& engine_;
    JsonLinesLog out_;
};

}  // namespace eng
