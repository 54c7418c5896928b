#pragma once
// The names of the statistics and attribution events the game sends: the operation code of
// protocols 103 and 105 and the event type of an attribution event. One constant per
// event, so the code that sends an event and the code that counts it (the run summary
// counts wins, deaths and revives) cannot drift apart. The texts are what the statistics
// back end and the attribution service receive: never change one.
//
//   CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::GAME_WIN, level, "", days);
namespace StatisticEvents {

// Protocol 103: the game flow.
inline constexpr const char* ENTER = "zindle_enter";            // start-up
inline constexpr const char* CASH = "zindle_cash";              // start-up balance
inline constexpr const char* PUSH = "zindle_push";              // entered through the recommend dialog
inline constexpr const char* GAME_BEGIN = "zindle_game_begin";  // first tap of a level
inline constexpr const char* GAME_FAIL = "zindle_game_fail";    // a death
inline constexpr const char* GAME_WIN = "zindle_game_win";
inline constexpr const char* GAME_RELIVE = "zindle_game_relive";  // a revive
inline constexpr const char* GIFT = "zindle_gift";                // the win screen's gift
inline constexpr const char* CASHOUT = "zindle_cashout";          // the menu's cash-out entry
inline constexpr const char* QUILL_CASHOUT = "quill_cashout";     // cash-out page opened at start-up
inline constexpr const char* DAILY_GET = "zindle_daily_get";      // the daily reward taken

// Protocol 105: ads.
inline constexpr const char* AD_REQUEST = "ad_requst";            // a load request
inline constexpr const char* AD_REQUEST_RESULT = "ad_requst_re";  // loaded or failed
inline constexpr const char* AD_CLICK = "a000";
inline constexpr const char* AD_CLOSE = "f000";

// Attribution events (event type of afStaitistic).
inline constexpr const char* NEXT_DAY = "zindle_next_day";
inline constexpr const char* ACTIVE_USER = "zindle_active user";

}  // namespace StatisticEvents
