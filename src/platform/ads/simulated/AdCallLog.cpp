#include "platform/ads/simulated/AdCallLog.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace eng {

namespace {
constexpr size_t kFlushThreshold = 64 * 1024;
}

AdCallLog::AdCallLog(Engine& engine) : engine_(engine), alive_(std::make_shared<AdCallLog*>(this)) {
    std::weak_ptr<AdCallLog*> weak = alive_;
    engine_.AddHook(EnginePhase::EndOfFrame, [weak] {
        if (auto p = weak.lock()) (*p)->Flush();
    });
}

AdCallLog::~AdCallLog() {
    Flush();
    if (file_) std::fclose(file_);
}

std::filesystem::path AdCallLog::filePath() const {
    if (engine_.dataDir().empty()) return {};
    return engine_.dataDir() / kFileName;
}

void AdCallLog::LogCall(std::string_view call, nlohmann::ordered_json args, const nlohmann::ordered_json& result) {
    Append("call", call, std::move(args), result);
}

void AdCallLog::LogEvent(std::string_view event, nlohmann::ordered_json args) {
    Append("event", event, std::move(args), nullptr);
}

void AdCallLog::Append(std::string_view kind, std::string_view name, nlohmann::ordered_json args,
                       const nlohmann::ordered_json& result) {
    nlohmann::ordered_json line;
    // Milliseconds are enough to order and space the lines; more digits are noise.
    line["t"] = std::round(engine_.time().realtimeSinceStartup() * 1000.0) / 1000.0;
    line[std::string(kind)] = name;
    line["args"] = args.is_array() ? std::move(args) : nlohmann::ordered_json::array();
    if (!result.is_null()) line["result"] = result;
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    ++lines_;
    if (!engine_.dataDir().empty()) {
        buffer_ += text;
        buffer_ += '\n';
        if (buffer_.size() >= kFlushThreshold) Flush();
    }
    if (recent_.size() >= kRecentLines) recent_.pop_front();
    recent_.push_back(std::move(text));
}

void AdCallLog::Flush() {
    if (buffer_.empty()) return;
    if (!file_ && !failed_) {
        const auto path = filePath();
        file_ = std::fopen(path.string().c_str(), "ab");
        if (!file_) {
            failed_ = true;
            engine_.log().Error("Cannot open the ad call log " + path.string());
        }
    }
    if (file_ && !failed_) {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() || std::fflush(file_) != 0) {
            engine_.log().Error("Cannot write the ad call log " + filePath().string());
            failed_ = true;
        }
    }
    buffer_.clear();
}

}  // namespace eng
