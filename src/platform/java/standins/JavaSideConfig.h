#pragma once
// Behaviour of the in-process Java side (the stand-ins of the maker's Java components).
// Every field has a default; a JSON file with the same field names overrides any subset:
//
//   {
//     "channel": "200", "userType": 0,
//     "remoteConfig": { "latency": 1.0, "fail": false, "silent": false,
//                       "file": "remote-config.json", "values": { "key": "text" } },
//     "enteredThroughRecommendDialog": false,
//     "screenWidth": 1080, "screenHeight": 1920,
//     "cash": { "readyDelay": 0.5, "latency": 0.3, "failureRate": 0.0, "silent": false,
//               "stateFile": "kestro-cash.db", "country": "US", "currencySymbol": "$",
//               "dollarRate": 1.0, "scale": 1.0, "localCurrency": 1.0,
//               "startCash": 0.0, "startCoins": 0, "enforceLifeLimits": true,
//               "giftExitNotification": true }
//   }
//
// Times are unscaled simulated seconds. Files named here live in the data directory.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace eng {

class Engine;

struct JavaSideConfig {
    // Attribution manager: the install channel and the acquisition type it reports.
    std::string channel = "200";  // the channel the game itself reports with its start record
    int32_t userType = 0;         // 0: an organic install

    struct RemoteConfig {
        double latency = 1.0;  // seconds until a fetch is answered
        bool fail = false;     // answer every fetch with failure ("0")
        bool silent = false;   // never answer a fetch
        // The "server": a JSON object of key -> value in the data directory, read at each
        // fetch. Without a data directory, or when the file does not exist, `values` serves.
        std::string file = "remote-config.json";
        std::map<std::string, std::string> values;
    } remoteConfig;

    // Recommend dialog: this run was entered through the dialog (answered true once).
    bool enteredThroughRecommendDialog = false;

    // Utility class: the screen size it reports (the window's size in a windowed run).
    int32_t screenWidth = 1080;
    int32_t screenHeight = 1920;

    struct Cash {
        double readyDelay = 0.5;   // seconds from init until the SDK is ready
        double latency = 0.3;      // seconds until an asynchronous call is answered
        double failureRate = 0.0;  // share of asynchronous calls answered with failure, 0..1
        bool silent = false;       // never answer asynchronous calls
        // The cash books: a database of this name with the extension .db (the .json of
        // that name, from earlier versions, is taken in once).
        std::string stateFile = "kestro-cash.db";
        // The account of a fresh install (a saved state wins over these).
        std::string country = "US";
        std::string currencySymbol = "$";
        double dollarRate = 1.0;  // local currency units per US dollar
        double scale = 1.0;
        double localCurrency = 1.0;  // factor the game applies to dollar amounts for display
        double startCash = 0.0;      // local currency
        int32_t startCoins = 0;
        // Refuse a reward id once it was granted as often as its lifetime limit allows.
        bool enforceLifeLimits = true;
        // Tell the object "KestroSDK" when the gift-card screen closes.
        bool giftExitNotification = true;
        // The cash-out screen's threshold, in US dollars (shown and compared in the local
        // currency at the dollar rate): the player can withdraw once the balance reaches it.
        double cashOutThreshold = 10.0;
    } cash;

    // Reads a configuration JSON (fields as above, any subset) over the defaults. On an
    // unreadable or malformed file, an unknown field, a value of the wrong kind or out of
    // its range, or a file name that is not a plain name in the data directory, returns
    // false with `error` naming the file and the field, and leaves `out` as it was.
    static constexpr const char* kSourceName = "javaside.json";
    static bool LoadFile(const std::filesystem::path& file, JavaSideConfig& out, std::string* error);
    static bool FromJsonText(std::string_view text, JavaSideConfig& out, std::string* error);
};

}  // namespace eng
