#include "platform/java/standins/OrboKestroSDKStandIn.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/java/JavaActivities.h"

namespace eng::javaside {

namespace {

using nlohmann::json;

constexpr const char* kReceiverOfNotifications = "KestroSDK";

double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// The built-in catalogue: used until the game's reward table exists.
std::vector<OrboKestroSDKStandIn::CatalogueEntry> BuiltInCatalogue() {
    std::vector<OrboKestroSDKStandIn::CatalogueEntry> c;
    auto add = [&](int32_t id, int32_t pool, int32_t type, double value) {
        c.push_back({id, pool, 1000, 100000, type, value});
    };
    add(1, 1, 1, 0.50);
    add(2, 1, 1, 0.20);
    add(3, 1, 1, 0.30);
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

// A table field: its text (a JSON string's content or a number's literal) parsed.
template <class T>
bool Field(const json& rec, const char* name, T& out) {
    auto it = rec.find(name);
    if (it == rec.end()) return false;
    std::string text = it->is_string() ? it->get<std::string>() : it->is_number() ? it->dump() : std::string();
    if (text.empty()) return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

const char* OrboKestroSDKStandIn::ScreenName(Screen s) {
    switch (s) {
        case Screen::CashOut: return "cash-out";
        case Screen::Detail: return "detail";
        case Screen::Slot: return "slot";
        default: return "gift card";
    }
}

std::string OrboKestroSDKStandIn::Money(double amount) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", Cents(amount) + 0.0);
    return buf;
}

OrboKestroSDKStandIn::OrboKestroSDKStandIn(Engine& engine, JavaSideConfig::Cash config)
    : StandIn(engine), config_(std::move(config)) {
    Load();
}

OrboKestroSDKStandIn::~OrboKestroSDKStandIn() {
    // A replaced Java side leaves no screen holding the game's focus (Find: the engine may
    // be shutting down).
    if (auto* activities = engine_.Find<JavaActivities>())
        for (size_t i = 0; i < kScreenCount; ++i)
            if (open_[i] && TakesFocus(static_cast<Screen>(i))) activities->Closed();
}

bool OrboKestroSDKStandIn::TakesFocus(Screen s) { return s != Screen::GiftCard; }

std::filesystem::path OrboKestroSDKStandIn::statePath() const {
    if (engine_.dataDir().empty() || config_.stateFile.empty()) return {};
    return engine_.dataDir() / config_.stateFile;
}

void OrboKestroSDKStandIn::Register(InProcessJavaBackend& b) {
    const std::string S = sig::S;
    // init(String cid, String dataChannel, int idFor105, int userFrom, String apiKey,
    //      String apiSecret, boolean enableLog, boolean testServer, String apiKeyForUpload,
    //      String apiSecretForUpload): the keys and secrets are masked in the call log.
    Def(
        b, "init", "(" + S + S + "II" + S + S + "ZZ" + S + S + ")V",
        [this](Args) {
            if (initialised_) return Void();
            initialised_ = true;
            Later(config_.readyDelay, [this] {
                ready_ = true;
                engine_.log().Info("Cash SDK stand-in: ready");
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
        if (!ready_) return JavaValue(false);
        OpenScreen(Screen::Slot);
        return JavaValue(true);
    });

    Def(b, "UpdateUserInfo", "(" + S + S + ")V", [this](Args a) {
        Async(TextArg(a, 0), TextArg(a, 1), [] { return std::string("1"); }, "0");
        return Void();
    });
    Def(b, "updateCurrencyInfo", "(" + S + S + ")V", [this](Args a) {
        Async(TextArg(a, 0), TextArg(a, 1), [] { return std::string("1"); }, "0");
        return Void();
    });
    Def(b, "launchEvent", "(I" + S + S + ")V", [this](Args a) {
        const int32_t id = IntArg(a, 0);
        Async(TextArg(a, 1), TextArg(a, 2), [this, id] { return Launch(id); }, "0");
        return Void();
    });

    Def(b, "GetCash", "()" + S, [this](Args) { return Str(Getter(Money(account_.cash))); });
    Def(b, "GetCoin", "()I", [this](Args) { return JavaValue(ready_ ? account_.coins : -1); });
    Def(b, "GetCurrencyFlag", "()" + S, [this](Args) { return Str(Getter(account_.currencySymbol)); });
    Def(b, "getCountry", "()" + S, [this](Args) { return Str(Getter(account_.country)); });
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
    if (!initialised_) {
        p.answer = [] { return std::string("0"); };
        Later(config_.latency, [this, p = std::move(p)]() mutable { Answer(std::move(p)); });
        return;
    }
    if (!ready_) {
        waiting_.push_back(std::move(p));
        return;
    }
    Later(config_.latency, [this, p = std::move(p)]() mutable { Answer(std::move(p)); });
}

void OrboKestroSDKStandIn::Answer(Pending p) {
    if (config_.silent) return;
    std::string result = DrawFailure() ? p.failure : p.answer();
    SendNow(std::move(p.object), std::move(p.method), std::move(result));
}

bool OrboKestroSDKStandIn::DrawFailure() {
    if (config_.failureRate <= 0) return false;
    if (config_.failureRate >= 1) return true;
    return engine_.random().value() < static_cast<float>(config_.failureRate);
}

const std::vector<OrboKestroSDKStandIn::CatalogueEntry>& OrboKestroSDKStandIn::catalogue() {
    if (catalogue_) return *catalogue_;
    std::vector<CatalogueEntry> c;
    auto text = engine_.resources().LoadText("JsonFile/Reward");
    bool loaded = false;
    if (text) {
        json j = json::parse(*text, nullptr, false);
        if (j.is_array()) {
            loaded = true;
            for (const auto& rec : j) {
                CatalogueEntry e;
                if (!rec.is_object() || !Field(rec, "id", e.id) || !Field(rec, "pool_id", e.pool) ||
                    !Field(rec, "day_limit", e.dayLimit) || !Field(rec, "life_limit", e.lifeLimit) ||
                    !Field(rec, "reward_type", e.rewardType) || !Field(rec, "value", e.value)) {
                    engine_.log().Warning("Cash SDK stand-in: a reward table record it cannot read: " + rec.dump());
                    continue;
                }
                c.push_back(e);
            }
        } else {
            engine_.log().Error("Cash SDK stand-in: the reward table is not a JSON array; using its own catalogue");
        }
    }
    if (!loaded) c = BuiltInCatalogue();
    bool hasFirstGift = false;
    for (const auto& e : c) hasFirstGift |= e.id == kFirstGiftId;
    if (!hasFirstGift) c.push_back({kFirstGiftId, 0, 1, 1, 1, 0.1});
    catalogue_ = std::move(c);
    return *catalogue_;
}

const OrboKestroSDKStandIn::CatalogueEntry* OrboKestroSDKStandIn::FindReward(int32_t id) {
    for (const auto& e : catalogue())
        if (e.id == id) return &e;
    return nullptr;
}

int OrboKestroSDKStandIn::LifeGrants(int32_t rewardId) const {
    int n = 0;
    for (const auto& g : account_.ledger) n += g.rewardId == rewardId;
    return n;
}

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
    g.number = ++account_.grants;
    g.t = engine_.time().realtimeSinceStartup();
    g.utc = engine_.clock().UtcNow().ToIso();
    g.rewardId = id;
    std::string content;
    if (e->rewardType == 1) {
        g.type = kTypeCash;
        g.usd = e->value;
        g.cash = Cents(e->value * account_.dollarRate);
        account_.cash = Cents(account_.cash + g.cash);
        content = Money(g.cash);
    } else {
        g.type = kTypeCoin;
        g.coins = static_cast<int32_t>(std::lround(e->value));
        account_.coins += g.coins;
        content = std::to_string(g.coins);
    }
    g.cashAfter = account_.cash;
    g.coinsAfter = account_.coins;
    account_.ledger.push_back(g);
    Save();
    return std::to_string(id) + "," + std::to_string(g.type) + "," + content;
}

void OrboKestroSDKStandIn::SetCurrency(std::string country, std::string symbol, double dollarRate, double scale,
                                       double localCurrency) {
    account_.country = std::move(country);
    account_.currencySymbol = std::move(symbol);
    account_.dollarRate = dollarRate;
    account_.scale = scale;
    account_.localCurrency = localCurrency;
    Save();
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
    if (!open_[i] && TakesFocus(s)) {
        engine_.Get<JavaActivities>().Opened();
        // Headless, nobody taps the close control: the player looks for a while and leaves.
        if (engine_.options().headless) {
            const uint64_t serial = ++openSerial_[i];
            Later(kHeadlessScreenSeconds, [this, s, serial] {
                if (openSerial_[static_cast<size_t>(s)] == serial) CloseScreen(s);
            });
        }
    }
    open_[i] = true;
    ++screensOpened_;
    ++openedByKind_[static_cast<size_t>(s)];
    engine_.log().Info(std::string("Cash SDK stand-in: ") + ScreenName(s) + " screen open" +
                       (engine_.options().headless ? " (headless)" : ""));
}

void OrboKestroSDKStandIn::CloseScreen(Screen s) {
    auto& o = open_[static_cast<size_t>(s)];
    if (!o) return;
    o = false;
    ++openSerial_[static_cast<size_t>(s)];
    if (TakesFocus(s)) engine_.Get<JavaActivities>().Closed();
    engine_.log().Info(std::string("Cash SDK stand-in: ") + ScreenName(s) + " screen closed");
    if (s == Screen::GiftCard && config_.giftExitNotification)
        SendNow(kReceiverOfNotifications, "OnReceiveKestroNotification", "CSGiftExitNotificationName");
}

// --- persistence ---

void OrboKestroSDKStandIn::Load() {
    account_ = Account{};
    account_.cash = Cents(config_.startCash);
    account_.coins = config_.startCoins;
    account_.currencySymbol = config_.currencySymbol;
    account_.country = config_.country;
    account_.dollarRate = config_.dollarRate;
    account_.scale = config_.scale;
    account_.localCurrency = config_.localCurrency;
    const auto path = statePath();
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // a fresh install
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    Account a = account_;
    bool ok = false;
    try {
        json j = json::parse(ss.str());
        a.cash = j.at("cash").get<double>();
        a.coins = j.at("coins").get<int32_t>();
        a.currencySymbol = j.at("currencySymbol").get<std::string>();
        a.country = j.at("country").get<std::string>();
        a.dollarRate = j.at("dollarRate").get<double>();
        a.scale = j.at("scale").get<double>();
        a.localCurrency = j.at("localCurrency").get<double>();
        a.grants = j.at("grants").get<int64_t>();
        for (const auto& g : j.at("ledger")) {
            Grant x;
            x.number = g.at("number").get<int64_t>();
            x.t = g.at("t").get<double>();
            x.utc = g.at("utc").get<std::string>();
            x.rewardId = g.at("rewardId").get<int32_t>();
            x.type = g.at("type").get<int32_t>();
            x.usd = g.at("usd").get<double>();
            x.cash = g.at("cash").get<double>();
            x.coins = g.at("coins").get<int32_t>();
            x.cashAfter = g.at("cashAfter").get<double>();
            x.coinsAfter = g.at("coinsAfter").get<int32_t>();
            a.ledger.push_back(std::move(x));
        }
        ok = true;
    } catch (const json::exception& e) {
        engine_.log().Error("Cash SDK stand-in: " + path.string() + " cannot be read (" + e.what() +
                            "); it is kept as " + path.filename().string() + ".bad and a fresh account starts");
    }
    if (ok) {
        account_ = std::move(a);
        return;
    }
    std::error_code ec;
    auto bad = path;
    bad += ".bad";
    std::filesystem::rename(path, bad, ec);
}

void OrboKestroSDKStandIn::Save() {
    const auto path = statePath();
    if (path.empty()) return;
    json j;
    j["cash"] = account_.cash;
    j["coins"] = account_.coins;
    j["currencySymbol"] = account_.currencySymbol;
    j["country"] = account_.country;
    j["dollarRate"] = account_.dollarRate;
    j["scale"] = account_.scale;
    j["localCurrency"] = account_.localCurrency;
    j["grants"] = account_.grants;
    json ledger = json::array();
    for (const auto& g : account_.ledger)
        ledger.push_back({{"number", g.number}, {"t", g.t}, {"utc", g.utc}, {"rewardId", g.rewardId},
                          {"type", g.type}, {"usd", g.usd}, {"cash", g.cash}, {"coins", g.coins},
                          {"cashAfter", g.cashAfter}, {"coinsAfter", g.coinsAfter}});
    j["ledger"] = std::move(ledger);
    // Written beside and renamed over, so a kill mid-write leaves the previous state whole.
    auto tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(1) << '\n';
        out.flush();
        if (!out) {
            engine_.log().Error("Cash SDK stand-in: cannot write " + tmp.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) engine_.log().Error("Cash SDK stand-in: cannot replace " + path.string() + ": " + ec.message());
}

}  // namespace eng::javaside
