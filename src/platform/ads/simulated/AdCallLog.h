#pragma once
// The call log of the simulated ad network: every call the game makes into the ad SDK and
// every event the SDK raises is one JSON line in ads-calls.jsonl in the data directory:
//   {"t":12.5,"call":"loadInterstitial","args":["0000000000000002"]}
//   {"t":13.5,"event":"interstitial.OnAdLoaded","args":["0000000000000002"]}
// t is the run's simulated seconds. Lines are buffered and written at the end of each
// frame and when the log is destroyed; without a data directory they are kept in memory
// only. The SDK key is never written in the clear.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {
class Engine;

class AdCallLog {
public:
    static constexpr const char* kFileName = "ads-calls.jsonl";
    static constexpr size_t kRecentLines = 4096;

    explicit AdCallLog(Engine& engine);
    ~AdCallLog();
    AdCallLog(const AdCallLog&) = delete;
    AdCallLog& operator=(const AdCallLog&) = delete;

    // args: a JSON array. `result` (if not null) is added as "result".
    void LogCall(std::string_view call, nlohmann::ordered_json args, const nlohmann::ordered_json& result = nullptr);
    void LogEvent(std::string_view event, nlohmann::ordered_json args);
    void Flush();

    // The last lines (newest last), each without "\n".
    const std::deque<std::string>& recent() const { return recent_; }
    size_t lineCount() const { return lines_; }
    std::filesystem::path filePath() const;

private:
    void Append(std::string_view kind, std::string_view name, nlohmann::ordered_json args,
                const nlohmann::ordered_json& result);

    Engine& engine_;
    std::shared_ptr<AdCallLog*> alive_;  // the frame-end hook holds it weakly
    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::deque<std::string> recent_;
    size_t lines_ = 0;
    bool failed_ = false;
};

}  // namespace eng
