/*
 * Turns ad calls and events into single-line JSON objects, keys in insertion order, and passes the
 * text to the buffered log.
 */
#include "platform/ads/simulated/AdCallLog.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace eng {

AdCallLog::AdCallLog(Engine& engine) : engine_(engine), out_(engine, kFileName, "ad call log") {}

void AdCallLog::LogCall(std::string_view call, nlohmann::ordered_json args, const nlohmann::ordered_json& result) {
    Append("call", call, std::move(args), result);
}

void AdCallLog::LogEvent(std::string_view event, nlohmann::ordered_json args) {
    // The nullptr becomes a JSON null, which Append leaves out, so event lines carry no "result".
    Append("event", event, std::move(args), nullptr);
}

void AdCallLog::Append(std::string_view kind, std::string_view name, nlohmann::ordered_json args,
                       const nlohmann::ordered_json& result) {
    nlohmann::ordered_json line;
    // Milliseconds are enough to order and space the lines; more digits are noise.
    line["t"] = std::round(engine_.time().realtimeSinceStartup() * 1000.0) / 1000.0;
    line[std::string(kind)] = name;
    // Anything but an array is dropped for an empty one, so "args" is an array on every line.
    line["args"] = args.is_array() ? std::move(args) : nlohmann::ordered_json::array();
    if (!result.is_null()) line["result"] = result;
    // Invalid UTF-8 is replaced here; the default strict handler would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out_.Append(std::move(text));
}

}  // namespace eng
