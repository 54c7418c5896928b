#include "platform/java/standins/JavaSideConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace eng {

namespace {

using nlohmann::json;

// Reads field `name` of `j` into `v` when present; a value of the wrong kind is an error.
template <class T>
void Read(const json& j, const char* name, T& v, std::string& errors) {
    auto it = j.find(name);
    if (it == j.end()) return;
    try {
        v = it->get<T>();
    } catch (const json::exception&) {
        errors += std::string(errors.empty() ? "" : "; ") + "\"" + name + "\" has the wrong type";
    }
}

std::string ValueText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

}  // namespace

bool JavaSideConfig::FromJsonText(std::string_view text, JavaSideConfig& out, std::string* error) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "not a JSON object";
        return false;
    }
    JavaSideConfig c = out;
    std::string errors;
    Read(j, "channel", c.channel, errors);
    Read(j, "userType", c.userType, errors);
    Read(j, "enteredThroughRecommendDialog", c.enteredThroughRecommendDialog, errors);
    Read(j, "screenWidth", c.screenWidth, errors);
    Read(j, "screenHeight", c.screenHeight, errors);
    if (auto it = j.find("remoteConfig"); it != j.end() && it->is_object()) {
        const json& r = *it;
        Read(r, "latency", c.remoteConfig.latency, errors);
        Read(r, "fail", c.remoteConfig.fail, errors);
        Read(r, "silent", c.remoteConfig.silent, errors);
        Read(r, "file", c.remoteConfig.file, errors);
        if (auto v = r.find("values"); v != r.end() && v->is_object()) {
            c.remoteConfig.values.clear();
            for (auto e = v->begin(); e != v->end(); ++e) c.remoteConfig.values[e.key()] = ValueText(e.value());
        }
    }
    if (auto it = j.find("cash"); it != j.end() && it->is_object()) {
        const json& k = *it;
        Read(k, "readyDelay", c.cash.readyDelay, errors);
        Read(k, "latency", c.cash.latency, errors);
        Read(k, "failureRate", c.cash.failureRate, errors);
        Read(k, "silent", c.cash.silent, errors);
        Read(k, "stateFile", c.cash.stateFile, errors);
        Read(k, "country", c.cash.country, errors);
        Read(k, "currencySymbol", c.cash.currencySymbol, errors);
        Read(k, "dollarRate", c.cash.dollarRate, errors);
        Read(k, "scale", c.cash.scale, errors);
        Read(k, "localCurrency", c.cash.localCurrency, errors);
        Read(k, "startCash", c.cash.startCash, errors);
        Read(k, "startCoins", c.cash.startCoins, errors);
        Read(k, "enforceLifeLimits", c.cash.enforceLifeLimits, errors);
        Read(k, "giftExitNotification", c.cash.giftExitNotification, errors);
    }
    if (!errors.empty()) {
        if (error) *error = errors;
        return false;
    }
    out = std::move(c);
    return true;
}

bool JavaSideConfig::LoadFile(const std::filesystem::path& file, JavaSideConfig& out, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    if (!FromJsonText(ss.str(), out, &why)) {
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace eng
