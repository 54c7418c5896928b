#include "platform/java/standins/JavaSideConfig.h"

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store/OptionReader.h"
#include "platform/store/SafeFile.h"

namespace eng {

namespace {

using nlohmann::json;

// Seconds a stand-in may be told to wait: a simulated year is more than any scenario.
constexpr double kLongest = 365.0 * 86400.0;
// A currency factor or rate: above zero, and far below where a float amount overflows.
constexpr double kLargestFactor = 1e9;

// The files the cash stand-in keeps under its state file name: its database with the
// SQLite companions, and the state file of earlier versions it takes in and renames.
std::vector<std::string> BooksFiles(const std::string& stateFile) {
    if (stateFile.empty()) return {};
    const std::string db = std::filesystem::path(stateFile).replace_extension(".db").string();
    return {db, db + "-wal", db + "-shm", db + "-journal",
            std::filesystem::path(stateFile).replace_extension(".json").string()};
}

// A string is taken without its quotes and anything else as its JSON text, so "abc" gives abc, 5
// gives 5 and true gives true.
std::string ValueText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();  // within the reader's depth limit
}

bool Read(const json& j, std::string_view source, JavaSideConfig& out, std::string* error) {
    JavaSideConfig c = out;
    OptionReader r(j, std::string(source));
    r.Text("channel", c.channel);
    r.Integer("userType", INT32_MIN, INT32_MAX, c.userType);
    r.Bool("enteredThroughRecommendDialog", c.enteredThroughRecommendDialog);
    r.Integer("screenWidth", 1, 32768, c.screenWidth);
    r.Integer("screenHeight", 1, 32768, c.screenHeight);
    if (auto rc = r.Object("remoteConfig")) {
        rc->Number("latency", 0, kLongest, c.remoteConfig.latency);
        rc->Bool("fail", c.remoteConfig.fail);
        rc->Bool("silent", c.remoteConfig.silent);
        rc->FileName("file", c.remoteConfig.file);
        // The remote values are the served key -> value pairs: any key is allowed.
        if (rc->Object("values")) {
            const json& values = *rc->Raw("values");
            c.remoteConfig.values.clear();
            for (auto e = values.begin(); e != values.end(); ++e) c.remoteConfig.values[e.key()] = ValueText(e.value());
        }
        rc->Finish();
        r.Adopt(*rc);
    }
    if (auto k = r.Object("cash")) {
        k->Number("readyDelay", 0, kLongest, c.cash.readyDelay);
        k->Number("latency", 0, kLongest, c.cash.latency);
        k->Number("failureRate", 0, 1, c.cash.failureRate);
        k->Bool("silent", c.cash.silent);
        k->FileName("stateFile", c.cash.stateFile);
        k->Text("country", c.cash.country);
        k->Text("currencySymbol", c.cash.currencySymbol);
        k->Number("dollarRate", 0, kLargestFactor, c.cash.dollarRate, true);
        k->Number("scale", 0, kLargestFactor, c.cash.scale, true);
        k->Number("localCurrency", 0, kLargestFactor, c.cash.localCurrency, true);
        k->Number("startCash", 0, 1e12, c.cash.startCash);
        k->Integer("startCoins", 0, INT32_MAX, c.cash.startCoins);
        k->Bool("enforceLifeLimits", c.cash.enforceLifeLimits);
        k->Bool("giftExitNotification", c.cash.giftExitNotification);
        k->Number("cashOutThreshold", 0, 1e9, c.cash.cashOutThreshold, true);
        for (const auto& name : BooksFiles(c.cash.stateFile))
            if (SafeFile::IsGameFile(name)) {
                k->Refuse("stateFile",
                          "would keep the cash service's books in " + name + ", one of the game's own files");
                break;
            }
        k->Finish();
        r.Adopt(*k);
    }
    // The remote values are read from their file: never from the books.
    if (!c.remoteConfig.file.empty())
        for (const auto& name : BooksFiles(c.cash.stateFile))
            if (c.remoteConfig.file == name) {
                r.Refuse("remoteConfig.file", "names the cash service's books (" + name + ")");
                break;
            }
    if (!r.Finish()) {
        if (error) *error = r.error();
        return false;
    }
    out = std::move(c);
    return true;
}

}  // namespace

bool JavaSideConfig::FromJsonText(std::string_view text, JavaSideConfig& out, std::string* error) {
    // When parsing fails, Read is skipped and the message is the one from the parser. The fixed
    // source name stands in messages where LoadFile has a real path.
    const auto j = OptionReader::ParseText(text, kSourceName, error);
    return j && Read(*j, kSourceName, out, error);
}

bool JavaSideConfig::LoadFile(const std::filesystem::path& file, JavaSideConfig& out, std::string* error) {
    const auto j = OptionReader::ReadFile(file, error);
    return j && Read(*j, file.string(), out, error);
}

}  // namespace eng
