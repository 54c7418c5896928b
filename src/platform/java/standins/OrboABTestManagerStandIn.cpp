/*
 * Answers the game's remote-config calls from a map of text values. Both fetch overloads lead to
 * Fetch, which waits out the latency, gets new values through ServerValues and reports to the
 * object and method the caller named. The getters read only the stored map, so they keep giving
 * the old values until that delayed answer has run.
 */
#include "platform/java/standins/OrboABTestManagerStandIn.h"

#include <charconv>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/store/JsonFile.h"

namespace eng::javaside {

void OrboABTestManagerStandIn::Register(InProcessJavaBackend& b) {
    const std::string S = sig::S;
    Def(b, "init", "(II)V", [](Args) { return Void(); });
    // The two overloads differ only in their signatures, by which the backend is told which is
    // which. The arguments after the object and method names are not used.
    Def(b, "fectch", "(" + S + S + "[I)V", [this](Args a) {
        Fetch(TextArg(a, 0), TextArg(a, 1));
        return Void();
    });
    Def(b, "fectch", "(" + S + S + "[II" + S + ")V", [this](Args a) {
        Fetch(TextArg(a, 0), TextArg(a, 1));
        return Void();
    });
    Def(b, "canReadCfgValue", "()Z", [this](Args) { return JavaValue(canRead_); });
    Def(b, "containsKey", "(" + S + ")Z", [this](Args a) {
        const JavaString& key = StringArg(a, 0);
        return JavaValue(key && values_.count(*key) > 0);
    });
    Def(b, "getStringCfgValue", "(" + S + ")" + S, [this](Args a) {
        // A null key and a missing key both give a Java null, so the caller cannot tell them apart
        // here.
        const JavaString& key = StringArg(a, 0);
        if (!key) return Null();
        auto it = values_.find(*key);
        return it == values_.end() ? Null() : Str(it->second);
    });
    // Like a Java config reader: 0 for a missing key or a value that is not an int.
    Def(b, "getIntCfgValue", "(" + S + ")I", [this](Args a) {
        const JavaString& key = StringArg(a, 0);
        int32_t v = 0;
        if (key) {
            auto it = values_.find(*key);
            if (it != values_.end()) {
                const std::string& t = it->second;
                int32_t parsed = 0;
                // The whole text must be a number: "12" gives 12, while "12.5" stops at the point,
                // before the end, and gives 0. A number too large for int32 sets r.ec and gives 0
                // as well.
                auto r = std::from_chars(t.data(), t.data() + t.size(), parsed);
                if (r.ec == std::errc() && r.ptr == t.data() + t.size()) v = parsed;
            }
        }
        return JavaValue(v);
    });
    Def(b, "enableLog", "(Z)V", [](Args) { return Void(); });
}

void OrboABTestManagerStandIn::Fetch(std::string object, std::string method) {
    // Counted before the silent check, so fetches() includes those that are never answered.
    ++fetches_;
    if (config_.silent) return;
    Later(config_.latency, [this, object = std::move(object), method = std::move(method)]() mutable {
        // Whether to fail, and which file to read, is looked up when the answer is due and not
        // when the fetch was made.
        bool ok = !config_.fail;
        if (ok) {
            auto server = ServerValues();
            if (server) {
                // Stored before the answer is sent, so the receiver can read the new values from
                // within its callback.
                values_ = std::move(*server);
                canRead_ = true;
            } else {
                ok = false;
            }
        }
        SendNow(std::move(object), std::move(method), ok ? "1" : "0");
    });
}

std::optional<std::map<std::string, std::string>> OrboABTestManagerStandIn::ServerValues() {
    if (engine_.dataDir().empty() || config_.file.empty()) return config_.values;
    const auto path = engine_.dataDir() / config_.file;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return config_.values;
    std::string error;
    const auto j = JsonFile::Read(path, &error);
    // A file that exists but cannot be used fails the fetch; it does not fall back to the
    // configured values as a missing file does.
    if (!j || !j->is_object()) {
        engine_.log().Error("Remote config stand-in: " + (j ? path.string() + " is not a JSON object" : error) +
                            "; the fetch fails");
        return std::nullopt;
    }
    std::map<std::string, std::string> values;
    for (auto it = j->begin(); it != j->end(); ++it)
        values[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    return values;
}

}  // namespace eng::javaside
