#pragma once
// The grant requests of the cash SDK client that are not settled yet, kept in the store
// ahead of each request, so that a request in flight when the process ends is settled at
// the next start instead of lost: KestroSDK writes it before the request leaves.
//
// What it holds: the balance the service held when the record began or was last settled
// (`base`, from a balance refresh, plus every payment answered since), and one entry per
// request: the reward id, what it is expected to pay (cash in local cents or coins, or
// unknown), and a tag of the caller's (the economy's reward day). Entries read back at a
// start are from an earlier run: nobody will answer them.
//
// Settling an earlier run's entries (SettleByBalance): at a refreshed balance, the cash and
// coins above `base` are what the open entries paid (this run's open ones too: the service
// may have paid one before its answer is read); the entries whose amounts make up that
// difference were paid, the others were refused or never reached the service. Where more
// than one choice fits, the older requests are taken as paid (the service answers in the
// order it was asked); where none fits (the balance moved for another reason) every earlier
// entry is kept as paid, so nothing can be paid twice.
//
// Stored text (one string key): "v1;cash=<cents or ?>;coins=<n or ?>;" then one
// "g=<id>,<type>,<amount>,<tag>;" per entry, type 4 cash, 5 coins, 0 unknown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a request should pay, for settling it after a restart: type 4 cash in local cents,
// 5 coins, 0 not known (such a request is kept as paid); `tag` is the caller's.
struct GrantExpectation {
    int type = 0;
    int64_t amount = 0;
    int64_t tag = 0;
};

class GrantsInFlight {
public:
    static constexpr int kTypeUnknown = 0;
    static constexpr int kTypeCash = 4;
    static constexpr int kTypeCoin = 5;
    // Entries beyond this many (a service that never answers) drop the oldest, which then
    // stays counted.
    static constexpr size_t kMaxEntries = 32;
    // Earlier entries matched against a balance at most; more are kept as paid.
    static constexpr size_t kMaxMatched = 16;

    struct Entry {
        int32_t rewardId = 0;
        int type = kTypeUnknown;
        int64_t amount = 0;  // local cents for cash, a count for coins
        int64_t tag = 0;
        bool earlier = false;  // made by an earlier run of the process
    };
    struct Verdict {
        int32_t rewardId = 0;
        int64_t tag = 0;
        bool paid = false;
    };
    struct Settlement {
        std::vector<Verdict> verdicts;  // the earlier entries, oldest first
        bool fitted = true;             // false: no choice made up the difference; all kept as paid
    };

    // Replaces the record with a stored text; an empty text is no record. False (and an
    // empty record) when the text does not read: its entries stay counted.
    bool Decode(std::string_view text);
    // Empty when there is nothing to keep: no entry, and no payment since the base was
    // last read from a refresh (until then the cached balance may be behind the service).
    std::string Encode() const;

    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    bool hasEarlier() const;
    std::optional<int64_t> baseCash() const { return baseCash_; }
    std::optional<int64_t> baseCoins() const { return baseCoins_; }
    void SetBase(std::optional<int64_t> cashCents, std::optional<int64_t> coins);

    // A request of this run, about to be sent.
    void Add(int32_t rewardId, int type, int64_t amount, int64_t tag);
    // This run's answer to its oldest open request of `rewardId` (or its oldest open
    // request at all when `rewardId` is 0): a payment of `type` and `amount` raises the
    // base; a refusal only closes the entry; `paid` with an unknown type leaves the base
    // unknown. False when no entry of this run is open.
    bool Answered(int32_t rewardId, bool paid, int type, int64_t amount);
    // Settles every earlier entry against a refreshed balance (see above); the base becomes
    // that balance, less what this run's open entries were found to have brought in.
    Settlement SettleByBalance(int64_t cashCents, int64_t coins);

private:
    bool confirmed_ = true;  // the base is a refreshed balance, nothing paid since
    std::optional<int64_t> baseCash_;
    std::optional<int64_t> baseCoins_;
    std::vector<Entry> entries_;
};
