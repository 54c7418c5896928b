/*
 * Plays the cash SDK inside the process: an account of cash and coins, a reward catalogue, and
 * four screens that are only open or shut. Java calls come in through Register; those with a
 * callback pass through Async, wait for readiness and latency, and leave through Answer. Launch,
 * SetCurrency and Withdraw share one order: work out the new account, write it to the books, and
 * only then change the account in memory. Screens that take focus are reported to JavaActivities
 * in matched pairs of Opened and Closed.
 */
#include "platform/java/standins/OrboKestroSDKStandIn.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/store/RewardTable.h"
#include "platform/java/JavaActivities.h"
#include "platform/store/Resources.h"

namespace eng::javaside {

namespace {

constexpr const char* kReceiverOfNotifications = "KestroSDK";

// Rounds to two decimals, halves away from zero: 0.125 becomes 12.5, then 13, then 0.13. Amounts
// go through here before they are stored or compared, so that binary remainders don't build up in
// the balance.
double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// The built-in catalogue: used until the game's reward table exists.
std::vector<OrboKestroSDKStandIn::CatalogueEntry> BuiltInCatalogue() {
    std::vector<OrboKestroSDKStandIn::CatalogueEntry> c;
    // Every built-in reward gets a day limit of 1000 and a lifetime limit of 100000; only id,
    // pool, type and value differ. Type 1 pays cash in US dollars, the other type pays coins.
    auto add = [&](int32_t id, int32_t pool, int32_t type, double value) {
        c.push_back({id, pool, 1000, 100000, type, value});
    };
    add(1, 1, 1, 0.50);
    add(2, 1, 1, 0.20);
    add(3, 1, 1, 0.30);
    // Three ids share a pool: 4 to 6 are in pool 2, 7 to 9 in pool 3, 10 to 12 in pool 4. Even ids
    // pay 0.10 in cash and odd ones 100 coins, so id 7 is 100 coins from pool 3.
    for (int32_t id = 4; id <= 12; ++id) add(id, 2 + (id - 4) / 3, id % 2 == 0 ? 1 : 2, id % 2 == 0 ? 0.10 : 100);
    add(13, 5, 2, 50);
    add(14, 5, 1, 0.10);
    add(15, 5, 2, 20);
    add(16, 6, 2, 50);
    add(17, 6, 1, 0.10);
    add(18, 6, 2, 20);
    for (int32_t id = 19; id <= 23; ++id) add(id, 7, 2, 10);
    return c;
}

}  // namespace

const char* OrboKestroSDKStandIn::ScreenName(Screen s) {
    switch (s) {
        case Screen::CashOut:
            return "cash-out";
        case Screen::Detail:
            return "detail";
        case Screen::Slot:
            return "slot";
        default:
            return "gift card";
    }
}

std::string OrboKestroSDKStandIn::Money(double amount) {
    char buf[48];
    // Adding 0.0 turns a negative zero into a plain one: -0.001 rounds to -0.0, which would
    // otherwise print as "-0.00".
    std::snprintf(buf, sizeof buf, "%.2f", Cents(amount) + 0.0);
    return buf;
}

OrboKestroSDKStandIn::OrboKestroSDKStandIn(Engine& engine, JavaSideConfig::Cash config)
    : StandIn(engine), config_(std::move(config)) {
    // Runs once config_ is set, because the file paths and the starting account both come from it.
    Load();
}

OrboKestroSDKStandIn::~OrboKestroSDKStandIn() {
    // A replaced Java side leaves no screen holding the game's focus (Find: the engine may
    // be shutting down).
    if (auto* activities = engine_.Find<JavaActivities>())
        for (size_t i = 0; i < kScreenCount; ++i)
            if (open_[i] && TakesFocus(static_cast<Screen>(i))) activities->Closed();
}

// OpenScreen, CloseScreen and the destructor all ask here, so a screen that called Opened is also
// one that calls Closed. An answer that changed while a screen is open would unbalance the two.
bool OrboKestroSDKStandIn::TakesFocus(Screen s) { return s != Screen::GiftCard; }

// The configured extension doesn't matter: "books.json" gives "books.db" here and "books.json" in
// legacyStatePath. An empty path means there is no data directory or no file name.
std::filesystem::path OrboKestroSDKStandIn::statePath() const {
    if (engine_.dataDir().empty() || config_.stateFile.empty()) return {};
    return (engine_.dataDir() / config_.stateFile).replace_extension(".db");
}

std::filesystem::path OrboKestroSDKStandIn::legacyStatePath() const {
    if (engine_.dataDir().empty() || config_.stateFile.empty()) return {};
    return (engine_.dataDir() / config_.stateFile).replace_extension(".json");
}

void OrboKestroSDKStandIn::Register(InProcessJavaBackend& b) {
    const std::string S = sig::S;
    // init(String cid, String dataChannel, int idFor105, int userFrom, String apiKey,
    //      String apiSecret, boolean enableLog, boolean testServer, String apiKeyForUpload,
    //      String apiSecretForUpload): the keys and secrets are masked in the call log.
    Def(b, "init", "(" + S + S + "II" + S + S + "ZZ" + S + S + ")V",
        [this](Args) {
            // A repeated init is ignored, so the ready delay runs once and is not restarted.
            if (initialised_) return Void();
            initialised_ = true;
            Later(config_.readyDelay, [this] {
                ready_ = true;
                engine_.log().Info("Cash SDK stand-in: ready");
                // Calls made between init and readiness are answered one latency after readiness,
                // not after the call. With a ready delay of 0.5 and a latency of 0.3, a
                // launchEvent sent right after init is answered at 0.8 seconds. The queue is moved
                // out and cleared first, since a moved-from vector has no specified content.
                auto waiting = std::move(waiting_);
                waiting_.clear();
                for (auto& p : waiting)
                    Later(config_.latency, [this, p = std::move(p)]() mutable { Answer(std::move(p)); });
            });
            return Void();
        },
        {4, 5, 8, 9});
    Def(b, "isSDKReady", "()Z", [this](Args) { return JavaValue(ready_); });

    Def(b, "openDetail", "()V", [this](Args) {
        OpenScreen(Screen::Detail);
        return Void();
    });
    Def(b, "openGiftCard", "()V", [this](Args) {
        OpenScreen(Screen::GiftCard);
        return Void();
    });
    Def(b, "openCashOut", "()V", [this](Args) {
        OpenScreen(Screen::CashOut);
        return Void();
    });
    Def(b, "showSlot", "(I)Z", [this](Args) {
        // Tells the caller that no slot will show, without the warning OpenScreen would log.
        if (!ready_) return JavaValue(false);
        OpenScreen(Screen::Slot);
        return JavaValue(true);
    });

    // The two arguments name the object and method that get the answer. No user data is kept; the
    // call is merely acknowledged with "1", or "0" on failure.
    Def(b, "UpdateUserInfo", "(" + S + S + ")V", [this](Args a) {
        Async(
            TextArg(a, 0), TextArg(a, 1), [] { return std::string("1"); }, "0");
        return Void();
    });
    Def(b, "updateCurrencyInfo", "(" + S + S + ")V", [this](Args a) {
        Async(
            TextArg(a, 0), TextArg(a, 1), [] { return std::string("1"); }, "0");
        return Void();
    });
    Def(b, "launchEvent", "(I" + S + S + ")V", [this](Args a) {
        // The id is captured by value and Launch runs when the answer is due, not now. Limits and
        // balances are therefore judged at that later moment, after grants answered earlier.
        const int32_t id = IntArg(a, 0);
        Async(
            TextArg(a, 1), TextArg(a, 2), [this, id] { return Launch(id); }, "0");
        return Void();
    });

    Def(b, "GetCash", "()" + S, [this](Args) { return Str(Getter(Money(account_.cash))); });
    // Before readiness the answer is -1, which a caller can tell from an account holding 0 coins.
    Def(b, "GetCoin", "()I", [this](Args) { return JavaValue(ready_ ? account_.coins : -1); });
    Def(b, "GetCurrencyFlag", "()" + S, [this](Args) { return Str(Getter(account_.currencySymbol)); });
    Def(b, "getCountry", "()" + S, [this](Args) { return Str(Getter(account_.country)); });
    // Writes six significant digits and drops trailing zeros: 1.0 becomes "1" and 0.5 stays "0.5".
    // Large factors turn to exponent form, as 1234567 gives "1.23457e+06".
    auto number = [](double v) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    };
    Def(b, "getDollarCurrencyRate", "()" + S,
        [this, number](Args) { return Str(Getter(number(account_.dollarRate))); });
    Def(b, "getScale", "()" + S, [this, number](Args) { return Str(Getter(number(account_.scale))); });
    Def(b, "getLocalCurrency", "()" + S, [this, number](Args) { return Str(Getter(number(account_.localCurrency))); });
}

void OrboKestroSDKStandIn::Async(std::string object, std::string method, std::function<std::string()> answer,
                                 std::string failure) {
    if (config_.silent) return;
    Pending p{std::move(object), std::move(method), std::move(answer), std::move(failure)};
    // Without init the call still gets an answer, but always "0": its own answer function is
    // replaced, so a launchEvent sent too early grants nothing.
    if (!initialised_) {
        p.answer = [] { return std::string("0"); };
        Later(config_.latency, [this, p = std::move(p)]() mutable { Answer(std::move(p)); });
        return;
    }
    // Parked until the ready timer set by init schedules it.
    if (!ready_) {
        waiting_.push_back(std::move(p));
        return;
    }
    Later(config_.latency, [this, p = std::move(p)]() mutable { Answer(std::move(p)); });
}

void OrboKestroSDKStandIn::Answer(Pending p) {
    if (config_.silent) return;
    // The failure is drawn before the answer function runs. A launch that fails this way never
    // reaches Launch, so the account and the books stay as they were.
    std::string result = DrawFailure() ? p.failure : p.answer();
    SendNow(std::move(p.object), std::move(p.method), std::move(result));
}

bool OrboKestroSDKStandIn::DrawFailure() {
    // Rates of 0 and 1 are settled without a draw, which leaves the engine's random sequence
    // alone. In between, a rate of 0.25 fails on a draw of 0.2 and passes on 0.3.
    if (config_.failureRate <= 0) return false;
    if (config_.failureRate >= 1) return true;
    return engine_.random().value() < static_cast<float>(config_.failureRate);
}

const std::vector<OrboKestroSDKStandIn::CatalogueEntry>& OrboKestroSDKStandIn::catalogue() {
    // Built at first use and then kept, so a reward table changed later is not read again.
    // FindReward hands out pointers into this vector, which therefore must not be altered once
    // stored.
    if (catalogue_) return *catalogue_;
    std::vector<CatalogueEntry> c;
    auto text = engine_.resources().LoadText("JsonFile/Reward");
    bool loaded = false;
    if (text) {
        // The game's own reading of the table: what it refuses, nothing here pays out.
        loaded = true;
        std::string error;
        if (const auto rows =
                RewardTable::FromText(*text, engine_.resources().Resolve("JsonFile/Reward").string(), &error)) {
            for (const auto& r : *rows)
                c.push_back({r.id, r.pool, r.dayLimit, r.lifeLimit, r.rewardType, r.exactValue});
        } else {
            engine_.log().Error("Cash SDK stand-in: " + error + "; it grants none of its rewards");
        }
    }
    // Only a missing table brings in the built-in rewards. A table that is present but refused
    // leaves the list empty, apart from the first gift added below.
    if (!loaded) c = BuiltInCatalogue();
    bool hasFirstGift = false;
    for (const auto& e : c) hasFirstGift |= e.id == kFirstGiftId;
    // The first gift must exist whatever the table says: 0.10 dollars in cash, limited to one
    // grant a day and one in a lifetime.
    if (!hasFirstGift) c.push_back({kFirstGiftId, 0, 1, 1, 1, 0.1});
    catalogue_ = std::move(c);
    return *catalogue_;
}

// Returns the first entry with the id, so a duplicate further down has no effect, or null for an
// unknown id.
const OrboKestroSDKStandIn::CatalogueEntry* OrboKestroSDKStandIn::FindReward(int32_t id) {
    for (const auto& e : catalogue())
        if (e.id == id) return &e;
    return nullptr;
}

// Counts ledger rows on each call, so the limit holds only if Launch appends every grant it
// records. With a limit of 1, the first launch counts 0 and passes; the second counts 1 and is
// refused.
int OrboKestroSDKStandIn::LifeGrants(int32_t rewardId) const {
    int n = 0;
    for (const auto& g : account_.ledger) n += g.rewardId == rewardId;
    return n;
}

// Grants one reward and returns "id,type,amount", or "0" for any refusal. Nothing in account_
// changes until the books have accepted the grant, so every early return leaves the balances
// intact.
std::string OrboKestroSDKStandIn::Launch(int32_t id) {
    const CatalogueEntry* e = FindReward(id);
    if (!e) {
        engine_.log().Warning("Cash SDK stand-in: no reward with id " + std::to_string(id));
        return "0";
    }
    if (config_.enforceLifeLimits && LifeGrants(id) >= e->lifeLimit) {
        engine_.log().Info("Cash SDK stand-in: reward " + std::to_string(id) + " reached its lifetime limit");
        return "0";
    }
    Grant g;
    g.number = account_.grants + 1;
    g.t = engine_.time().realtimeSinceStartup();
    g.utc = engine_.clock().UtcNow().ToIso();
    g.rewardId = id;
    Account after;  // the balances after the grant (no ledger: the books add its row)
    after.cash = account_.cash;
    after.coins = account_.coins;
    after.currencySymbol = account_.currencySymbol;
    after.country = account_.country;
    after.dollarRate = account_.dollarRate;
    after.scale = account_.scale;
    after.localCurrency = account_.localCurrency;
    after.grants = g.number;
    std::string content;
    if (e->rewardType == 1) {
        g.type = kTypeCash;
        g.usd = e->value;
        // Catalogue values are dollars, the account is in local currency: 0.10 at a rate of 1.37
        // is 0.137, granted as 0.14. The rounded amount is what is added, so the reported sum and
        // the change in balance agree.
        g.cash = Cents(e->value * account_.dollarRate);
        after.cash = Cents(account_.cash + g.cash);
        content = Money(g.cash);
    } else {
        g.type = kTypeCoin;
        // The sum is made in double, so it can't overflow before the test: 2147483600 plus 100
        // exceeds the int32 maximum of 2147483647 and is refused. The negated comparison also
        // catches NaN.
        const double coins = std::round(e->value);
        // A balance the books cannot hold is not granted (int32 coins).
        if (!(coins >= 0) || coins + account_.coins > std::numeric_limits<int32_t>::max()) {
            engine_.log().Warning("Cash SDK stand-in: reward " + std::to_string(id) +
                                  " would take the coins beyond their limit; refused");
            return "0";
        }
        g.coins = static_cast<int32_t>(coins);
        after.coins = account_.coins + g.coins;
        content = std::to_string(g.coins);
    }
    // The finite test comes first because NaN would pass the comparison with zero.
    if (!std::isfinite(after.cash) || after.cash < 0 || g.number > std::numeric_limits<int32_t>::max()) {
        engine_.log().Warning("Cash SDK stand-in: reward " + std::to_string(id) +
                              " would take the account out of range; refused");
        return "0";
    }
    g.cashAfter = after.cash;
    g.coinsAfter = after.coins;
    if (!books_->Record(g, after)) return "0";  // not kept, so not made
    account_.cash = after.cash;
    account_.coins = after.coins;
    account_.grants = after.grants;
    account_.ledger.push_back(g);
    return std::to_string(id) + "," + std::to_string(g.type) + "," + content;
}

bool OrboKestroSDKStandIn::SetCurrency(std::string country, std::string symbol, double dollarRate, double scale,
                                       double localCurrency) {
    // The ledger is left out of the copy, which goes through the check and the books without it.
    // The cash figure is carried over as it is, not converted at the new rate.
    Account changed = account_;
    changed.ledger.clear();
    changed.country = std::move(country);
    changed.currencySymbol = std::move(symbol);
    changed.dollarRate = dollarRate;
    changed.scale = scale;
    changed.localCurrency = localCurrency;
    changed.grants = account_.grants;
    if (const std::string fault = changed.FirstFault(); !fault.empty()) {
        engine_.log().Warning("Cash SDK stand-in: currency data refused: " + fault);
        return false;
    }
    if (!books_->SaveAccount(changed)) return false;
    // The ledger is moved back only after the save succeeded; moving it earlier would lose it from
    // account_ on a refusal.
    changed.ledger = std::move(account_.ledger);
    account_ = std::move(changed);
    return true;
}

// Follows the current rate: 10 dollars at 5 local units per dollar is 50.00.
double OrboKestroSDKStandIn::CashOutThreshold() const { return Cents(config_.cashOutThreshold * account_.dollarRate); }

bool OrboKestroSDKStandIn::Withdraw() {
    if (!ready_ || !IsScreenOpen(Screen::CashOut)) return false;
    // The test against zero is needed on its own: a threshold under half a cent rounds to 0.00,
    // which an empty account would reach.
    if (!(account_.cash > 0) || account_.cash < CashOutThreshold()) return false;
    CashAccount::Withdrawal w;
    w.t = engine_.time().realtimeSinceStartup();
    w.utc = engine_.clock().UtcNow().ToIso();
    w.cash = account_.cash;
    w.usd = Cents(account_.cash / account_.dollarRate);
    w.cashAfter = 0;
    // A withdrawal takes the whole balance; coins, currency data and the grant count carry over
    // unchanged. At a rate of 5, a balance of 50.00 is recorded as 10.00 dollars.
    Account after = account_;
    after.ledger.clear();
    after.cash = 0;
    if (!books_->RecordWithdrawal(w, after)) return false;  // not kept, so not paid
    account_.cash = 0;
    lastWithdrawal_ = w;
    engine_.log().Info("Cash SDK stand-in: withdrawal of " + account_.currencySymbol + Money(w.cash) + " recorded");
    return true;
}

bool OrboKestroSDKStandIn::anyScreenOpen() const {
    for (bool o : open_)
        if (o) return true;
    return false;
}

void OrboKestroSDKStandIn::OpenScreen(Screen s) {
    if (!ready_) {
        engine_.log().Warning(std::string("Cash SDK stand-in: not ready, the ") + ScreenName(s) + " screen stays shut");
        return;
    }
    const size_t i = static_cast<size_t>(s);
    // Opening a screen that is already open must not call Opened again, because CloseScreen calls
    // Closed just once.
    if (!open_[i] && TakesFocus(s)) {
        engine_.Get<JavaActivities>().Opened();
        // Headless, nobody taps the close control: the player looks for a while and leaves.
        if (engine_.options().headless) {
            // The serial ties the timer to this visit. The first open makes it 1, closing makes it
            // 2 and reopening 3, so the first timer, still holding 1, can't close the second
            // visit.
            const uint64_t serial = ++openSerial_[i];
            Later(kHeadlessScreenSeconds, [this, s, serial] {
                if (openSerial_[static_cast<size_t>(s)] == serial) CloseScreen(s);
            });
        }
    }
    // Has to run before the flag is set below, which is how a new visit is told from a repeated
    // open.
    if (s == Screen::CashOut && !open_[i]) lastWithdrawal_.reset();  // a new visit of the screen
    open_[i] = true;
    // Both counters also count a repeated open of a screen that is already showing.
    ++screensOpened_;
    ++openedByKind_[static_cast<size_t>(s)];
    engine_.log().Info(std::string("Cash SDK stand-in: ") + ScreenName(s) + " screen open" +
                       (engine_.options().headless ? " (headless)" : ""));
}

void OrboKestroSDKStandIn::CloseScreen(Screen s) {
    auto& o = open_[static_cast<size_t>(s)];
    // Closing a shut screen does nothing, which keeps a late or double close from sending an extra
    // Closed.
    if (!o) return;
    o = false;
    ++openSerial_[static_cast<size_t>(s)];
    if (TakesFocus(s)) engine_.Get<JavaActivities>().Closed();
    engine_.log().Info(std::string("Cash SDK stand-in: ") + ScreenName(s) + " screen closed");
    // Sent last, when the screen already counts as closed, so a receiver that reacts by opening it
    // again starts from a settled state.
    if (s == Screen::GiftCard && config_.giftExitNotification)
        SendNow(kReceiverOfNotifications, "OnReceiveKestroNotification", "CSGiftExitNotificationName");
}

// --- persistence ---

CashAccount OrboKestroSDKStandIn::FreshAccount() const {
    Account a;
    a.cash = Cents(config_.startCash);
    a.coins = config_.startCoins;
    a.currencySymbol = config_.currencySymbol;
    a.country = config_.country;
    a.dollarRate = config_.dollarRate;
    a.scale = config_.scale;
    a.localCurrency = config_.localCurrency;
    if (const std::string fault = a.FirstFault(); !fault.empty()) {
        // Out-of-range settings never reach the books: the defaults of a fresh install serve.
        engine_.log().Warning("Cash SDK stand-in: the configured starting account is refused (" + fault +
                              "); the defaults serve");
        // Only the numbers fall back to their defaults; the configured country and currency symbol
        // stay.
        const Account defaults;
        a.cash = defaults.cash;
        a.coins = defaults.coins;
        a.dollarRate = defaults.dollarRate;
        a.scale = defaults.scale;
        a.localCurrency = defaults.localCurrency;
    }
    return a;
}

void OrboKestroSDKStandIn::Load() {
    books_ = std::make_unique<CashBooks>(engine_.log());
    // The sync option is set before Open, so it is in place when the books first touch their
    // files.
    books_->SetSyncs(engine_.options().syncStore);
    const DateTime now = engine_.clock().UtcNow();
    char stamp[32];
    // A fixed-width UTC stamp: four digits for the year and two for each other part, padded with
    // zeros.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02dZ", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    account_ = books_->Open(statePath(), legacyStatePath(), FreshAccount(), stamp);
}

}  // namespace eng::javaside
