#pragma once
// Stand-in of "com.orbo.companysdk.kestrosdk.OrboKestroSDK", the maker's cash-reward SDK:
// a small simulated cash service.
//
// Account: cash balance in the local currency, coins, currency symbol, country, dollar
// rate (local units per US dollar), scale, local-currency factor and a ledger of every
// grant. Its books are an SQLite database in the data directory (CashBooks; memory only
// without one): each grant is committed before it is answered, and a grant the books
// cannot keep is refused. The file is `stateFile` with the extension .db (kestro-cash.db);
// the .json of that name, the state file of earlier versions, is taken in once.
//
// Life cycle: "init" starts it; it is ready `readyDelay` seconds later. The asynchronous
// calls (UpdateUserInfo, updateCurrencyInfo, launchEvent) are answered `latency` seconds
// after they are made, or after readiness for calls made while starting up; calls made
// before init are answered with failure. A share `failureRate` of the answers fails
// (drawn from the engine's random source, only when 0 < rate < 1); `silent` answers
// nothing. Answers: "1" / "0" for the refreshes; for a launch "id,type,content" (type 4
// cash with the amount in local currency, 2 decimals; type 5 coins with the count) or "0"
// (unknown id, lifetime limit reached, failure).
//
// Catalogue: the game's reward table JsonFile/Reward (id, pool_id, day_limit, life_limit,
// reward_type 1 = cash in US dollars, else coins), read by the game's own reader
// (RewardTable), so a table the game refuses grants nothing here either; plus id 24, the
// first gift of 0.1 US dollars once per install; without the table a small built-in
// catalogue.
//
// Getters answer "-1" (or -1) while the SDK is not ready. Its screens (cash-out, detail,
// slot, gift card) are flagged open for the renderer to draw as overlays the player
// closes (CloseScreen); headless runs only log them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/java/standins/CashAccount.h"
#include "platform/java/standins/CashBooks.h"
#include "platform/java/standins/JavaSideConfig.h"
#include "platform/java/standins/StandIn.h"

namespace eng::javaside {

class OrboKestroSDKStandIn : public StandIn {
public:
    static constexpr const char* kClass = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";
    static constexpr int32_t kFirstGiftId = 24;
    static constexpr int32_t kTypeCash = 4;
    static constexpr int32_t kTypeCoin = 5;

    enum class Screen { CashOut, Detail, Slot, GiftCard };
    static constexpr size_t kScreenCount = 4;
    static const char* ScreenName(Screen s);
    // Whether the screen is an activity that takes the game's focus while open (cash-out,
    // detail, slot; see JavaActivities).
    static bool TakesFocus(Screen s);
    // Headless, a screen that takes the focus closes by itself after this many seconds.
    static constexpr double kHeadlessScreenSeconds = 5.0;

    struct CatalogueEntry {
        int32_t id = 0;
        int32_t pool = 0;
        int32_t dayLimit = 0;
        int32_t lifeLimit = 0;
        int32_t rewardType = 0;  // 1 cash (value in US dollars), else coins
        double value = 0;
    };
    using Grant = CashAccount::Grant;
    using Account = CashAccount;

    OrboKestroSDKStandIn(Engine& engine, JavaSideConfig::Cash config);
    ~OrboKestroSDKStandIn() override;
    const char* javaClass() const override { return kClass; }
    void Register(InProcessJavaBackend& backend) override;

    JavaSideConfig::Cash& config() { return config_; }
    const Account& account() const { return account_; }
    bool initialised() const { return initialised_; }
    bool ready() const { return ready_; }
    int LifeGrants(int32_t rewardId) const;
    // Changes the currency data (a player moving country); saved. Values out of range
    // (a rate, scale or factor not above 0) are refused with a warning: false.
    bool SetCurrency(std::string country, std::string symbol, double dollarRate, double scale, double localCurrency);
    // The books' database; empty without a data directory.
    std::filesystem::path statePath() const;
    // The state file of earlier versions, taken in once.
    std::filesystem::path legacyStatePath() const;

    const std::vector<CatalogueEntry>& catalogue();
    const CatalogueEntry* FindReward(int32_t id);

    bool IsScreenOpen(Screen s) const { return open_[static_cast<size_t>(s)]; }
    bool anyScreenOpen() const;
    void CloseScreen(Screen s);
    int screensOpened() const { return screensOpened_; }
    int screensOpened(Screen s) const { return openedByKind_[static_cast<size_t>(s)]; }

    // The cash-out threshold in local currency (cashOutThreshold US dollars at the rate).
    double CashOutThreshold() const;
    // The player's withdraw action on the open cash-out screen: the whole cash balance,
    // once it has reached the threshold, recorded in the books before the balance drops
    // (the game sees the new balance at its next refresh). False, with nothing changed,
    // below the threshold, with the screen shut, or when the books cannot keep it.
    bool Withdraw();
    const std::optional<CashAccount::Withdrawal>& lastWithdrawal() const { return lastWithdrawal_; }

    // "12.50": local amounts as the SDK reports them.
    static std::string Money(double amount);

private:
    struct Pending {
        std::string object, method;
        std::function<std::string()> answer;
        std::string failure;
    };
    void Async(std::string object, std::string method, std::function<std::string()> answer, std::string failure);
    void Answer(Pending p);
    bool DrawFailure();
    std::string Launch(int32_t id);
    void OpenScreen(Screen s);
    void Load();
    CashAccount FreshAccount() const;
    std::string Getter(std::string value) const { return ready_ ? value : "-1"; }

    JavaSideConfig::Cash config_;
    Account account_;
    std::unique_ptr<CashBooks> books_;
    bool initialised_ = false;
    bool ready_ = false;
    std::vector<Pending> waiting_;  // made while starting up
    std::optional<std::vector<CatalogueEntry>> catalogue_;
    std::array<bool, kScreenCount> open_{};
    int screensOpened_ = 0;
    std::array<int, kScreenCount> openedByKind_{};
    std::array<uint64_t, kScreenCount> openSerial_{};
    std::optional<CashAccount::Withdrawal> lastWithdrawal_;  // a headless self-close meets only its own opening
};

}  // namespace eng::javaside
