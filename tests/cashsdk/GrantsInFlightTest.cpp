// The record of grant requests not settled yet: its stored text, this run's answers, and
// the settling of an earlier run's requests by the balance the service reports.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cashsdk/GrantsInFlight.h"

namespace {

constexpr int kCash = GrantsInFlight::kTypeCash;
constexpr int kCoin = GrantsInFlight::kTypeCoin;
constexpr int kUnknown = GrantsInFlight::kTypeUnknown;

struct Req {
    int id, type;
    int64_t amount;
};

// A record as a start reads it back: every entry from the run before.
GrantsInFlight Earlier(std::optional<int64_t> cash, std::optional<int64_t> coins, const std::vector<Req>& reqs) {
    GrantsInFlight g;
    g.SetBase(cash, coins);
    for (size_t i = 0; i < reqs.size(); ++i)
        g.Add(reqs[i].id, reqs[i].type, reqs[i].amount, static_cast<int64_t>(100 + i));
    GrantsInFlight read;
    EXPECT_TRUE(read.Decode(g.Encode())) << g.Encode();
    return read;
}

TEST(GrantsInFlightTest, AnEarlierRunsRequestsArePaidExactlyAsTheBalanceGrew) {
    struct Case {
        const char* name;
        std::optional<int64_t> baseCash, baseCoins;
        std::vector<Req> requests;
        int64_t cashNow, coinsNow;
        std::vector<bool> paid;
        bool fitted;
    };
    const Case cases[] = {
        {"paid", 100, 50, {{1, kCash, 50}}, 150, 50, {true}, true},
        {"never reached the service", 100, 50, {{1, kCash, 50}}, 100, 50, {false}, true},
        {"the older of two equal amounts", 0, 0, {{2, kCash, 10}, {4, kCash, 10}}, 10, 0, {true, false}, true},
        {"both of two equal amounts", 0, 0, {{2, kCash, 10}, {4, kCash, 10}}, 20, 0, {true, true}, true},
        {"coins apart from cash", 0, 0, {{1, kCash, 50}, {11, kCoin, 60}}, 0, 60, {false, true}, true},
        {"a later one only", 0, 0, {{1, kCash, 50}, {3, kCash, 20}}, 20, 0, {false, true}, true},
        {"a cent of rounding", 1000, 0, {{9, kCash, 1248}}, 2247, 0, {true}, true},
        {"no choice fits: all kept", 0, 0, {{1, kCash, 50}, {3, kCash, 20}}, 7, 0, {true, true}, false},
        {"less than before: all kept", 500, 0, {{1, kCash, 50}}, 300, 0, {true}, false},
        {"no base known: all kept", std::nullopt, std::nullopt, {{1, kCash, 50}}, 0, 0, {true}, false},
        {"an unknown amount is kept, the rest matched",
         0,
         0,
         {{24, kUnknown, 0}, {3, kCash, 20}},
         0,
         0,
         {true, false},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrantsInFlight g = Earlier(c.baseCash, c.baseCoins, c.requests);
        ASSERT_TRUE(g.hasEarlier());
        const auto settled = g.SettleByBalance(c.cashNow, c.coinsNow);
        EXPECT_EQ(settled.fitted, c.fitted);
        ASSERT_EQ(settled.verdicts.size(), c.requests.size());
        for (size_t i = 0; i < c.requests.size(); ++i) {
            EXPECT_EQ(settled.verdicts[i].rewardId, c.requests[i].id);
            EXPECT_EQ(settled.verdicts[i].tag, static_cast<int64_t>(100 + i)) << "the caller's tag comes back";
            EXPECT_EQ(settled.verdicts[i].paid, c.paid[i]) << "request " << i;
        }
        EXPECT_TRUE(g.empty());
        EXPECT_EQ(g.baseCash(), c.cashNow);
        EXPECT_EQ(g.baseCoins(), c.coinsNow);
        EXPECT_EQ(g.Encode(), "") << "settled at a refresh: nothing left to keep";
    }
}

TEST(GrantsInFlightTest, ThisRunsAnswersMoveTheBaseAndKeepTheRecordUntilARefresh) {
    GrantsInFlight g;
    g.SetBase(100, 5);
    g.Add(1, kCash, 50, 7);
    g.Add(11, kCoin, 60, 7);
    g.Add(3, kCash, 20, 7);
    EXPECT_FALSE(g.hasEarlier());
    EXPECT_TRUE(g.Answered(11, true, kCoin, 60));    // named: that id's entry
    EXPECT_TRUE(g.Answered(0, false, kUnknown, 0));  // a refusal: the oldest open one (1)
    ASSERT_EQ(g.entries().size(), 1u);
    EXPECT_EQ(g.entries()[0].rewardId, 3);
    EXPECT_EQ(g.baseCoins(), 65);
    EXPECT_EQ(g.baseCash(), 100);
    EXPECT_TRUE(g.Answered(3, true, kCash, 20));
    EXPECT_EQ(g.baseCash(), 120);
    EXPECT_FALSE(g.Answered(3, true, kCash, 20)) << "nothing open";
    // Nothing open, yet the cached balance may lag the payments: the record stays.
    EXPECT_NE(g.Encode(), "");
    const auto settled = g.SettleByBalance(120, 65);
    EXPECT_TRUE(settled.verdicts.empty()) << "this run's requests are not settled by the balance";
    EXPECT_EQ(g.Encode(), "");
    // A refresh that already holds a payment of this run's open request: the base leaves it
    // out, and its answer brings it in.
    g.Add(9, kCash, 20, 7);
    EXPECT_TRUE(g.SettleByBalance(140, 65).verdicts.empty());
    EXPECT_EQ(g.baseCash(), 120);
    ASSERT_EQ(g.entries().size(), 1u) << "still open";
    EXPECT_TRUE(g.Answered(9, true, kCash, 20));
    EXPECT_EQ(g.baseCash(), 140);
    // A payment of an unknown kind leaves the base unknown: later ones are kept as paid.
    g.Add(5, kCash, 15, 7);
    EXPECT_TRUE(g.Answered(5, true, kUnknown, 0));
    EXPECT_FALSE(g.baseCash());
}

TEST(GrantsInFlightTest, StoredTextRoundTripsAndDamagedTextIsRefused) {
    GrantsInFlight g;
    g.SetBase(std::nullopt, 40);
    g.Add(4, kCash, 10, 638000000000000000);
    g.Add(24, kUnknown, 0, 0);
    const std::string text = g.Encode();
    EXPECT_EQ(text, "v1;cash=?;coins=40;g=4,4,10,638000000000000000;g=24,0,0,0;");
    GrantsInFlight read;
    ASSERT_TRUE(read.Decode(text));
    EXPECT_FALSE(read.baseCash());
    EXPECT_EQ(read.baseCoins(), 40);
    ASSERT_EQ(read.entries().size(), 2u);
    EXPECT_TRUE(read.entries()[0].earlier);
    EXPECT_EQ(read.Encode(), text);
    for (const char* bad : {"v2;cash=1;", "cash=1;", "v1;cash=x;", "v1;g=4,4,10;", "v1;g=0,4,10,1;", "v1;g=4,7,10,1;",
                            "v1;g=4,4,-1,1;", "v1;cash=1", "v1;what=1;"}) {
        GrantsInFlight d;
        EXPECT_FALSE(d.Decode(bad)) << bad;
        EXPECT_TRUE(d.empty()) << bad;
    }
    GrantsInFlight none;
    EXPECT_TRUE(none.Decode(""));
    EXPECT_EQ(none.Encode(), "");
    // A service that never answers: the record keeps the newest requests only.
    GrantsInFlight many;
    for (int i = 0; i < 40; ++i) many.Add(2, kCash, 10, i);
    EXPECT_EQ(many.entries().size(), GrantsInFlight::kMaxEntries);
    EXPECT_EQ(many.entries().front().tag, 40 - static_cast<int64_t>(GrantsInFlight::kMaxEntries));
}

}  // namespace
