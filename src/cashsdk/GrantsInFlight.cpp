/*
 * Keeps the list of open grant requests and the balance they are measured against, and works out
 * from a later balance which of them were paid. Add appends a request, Answered closes one and
 * moves the base, and SettleByBalance closes those marked earlier, a mark that Decode puts on each
 * entry it reads. Encode and Decode carry the record between runs as text. A payment clears
 * confirmed_, which makes Encode keep the base even with no entry left.
 */
#include "cashsdk/GrantsInFlight.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

// The whole text must be one decimal int64_t: empty text, a leading plus or blank, trailing
// characters and overflow all give nullopt.
std::optional<int64_t> Number(std::string_view s) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string BaseText(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : std::string("?"); }

}  // namespace

bool GrantsInFlight::hasEarlier() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.earlier; });
}

void GrantsInFlight::SetBase(std::optional<int64_t> cashCents, std::optional<int64_t> coins) {
    baseCash_ = cashCents;
    baseCoins_ = coins;
}

bool GrantsInFlight::Decode(std::string_view text) {
    baseCash_.reset();
    baseCoins_.reset();
    entries_.clear();
    // Encode writes text when entries are open or the base is unconfirmed, so a record read back
    // counts as unconfirmed until a settlement.
    confirmed_ = text.empty();
    if (text.empty()) return true;
    // Failing empties the record and marks it confirmed, so Encode gives empty text instead of
    // half of what was read.
    const auto fail = [this] {
        baseCash_.reset();
        baseCoins_.reset();
        entries_.clear();
        confirmed_ = true;
        return false;
    };
    bool versioned = false;
    while (!text.empty()) {
        const size_t cut = text.find(';');
        // Each piece must end in a semicolon, so a text cut short mid-piece is refused.
        if (cut == std::string_view::npos) return fail();
        const std::string_view piece = text.substr(0, cut);
        text.remove_prefix(cut + 1);
        if (!versioned) {
            if (piece != "v1") return fail();
            versioned = true;
            continue;
        }
        const size_t eq = piece.find('=');
        if (eq == std::string_view::npos) return fail();
        const std::string_view name = piece.substr(0, eq), value = piece.substr(eq + 1);
        if (name == "cash" || name == "coins") {
            std::optional<int64_t> v;
            if (value != "?" && !(v = Number(value))) return fail();
            (name == "cash" ? baseCash_ : baseCoins_) = v;
        } else if (name == "g") {
            std::optional<int64_t> f[4];
            std::string_view rest = value;
            for (int i = 0; i < 4; ++i) {
                const size_t comma = rest.find(',');
                // The first three fields need a comma after them and the fourth must have none:
                // 12,4,250,3 reads as reward 12, cash, 250 cents, tag 3.
                if ((comma == std::string_view::npos) != (i == 3)) return fail();
                f[i] = Number(rest.substr(0, comma));
                if (!f[i]) return fail();
                rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            }
            // Checked before the narrowing casts below. The tag may be any int64_t, as it is the
            // caller's.
            if (*f[0] < 1 || *f[0] > INT32_MAX || (*f[1] != kTypeUnknown && *f[1] != kTypeCash && *f[1] != kTypeCoin) ||
                *f[2] < 0)
                return fail();
            entries_.push_back({static_cast<int32_t>(*f[0]), static_cast<int>(*f[1]), *f[2], *f[3], true});
        } else {
            return fail();
        }
    }
    if (!versioned) return fail();
    if (entries_.size() > kMaxEntries) entries_.erase(entries_.begin(), entries_.end() - kMaxEntries);
    return true;
}

std::string GrantsInFlight::Encode() const {
    if (entries_.empty() && confirmed_) return {};
    std::string text = "v1;cash=" + BaseText(baseCash_) + ";coins=" + BaseText(baseCoins_) + ";";
    for (const Entry& e : entries_)
        text += "g=" + std::to_string(e.rewardId) + "," + std::to_string(e.type) + "," + std::to_string(e.amount) +
                "," + std::to_string(e.tag) + ";";
    return text;
}

void GrantsInFlight::Add(int32_t rewardId, int type, int64_t amount, int64_t tag) {
    if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
    entries_.push_back({rewardId, type, amount, tag, false});
}

bool GrantsInFlight::Answered(int32_t rewardId, bool paid, int type, int64_t amount) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return !e.earlier && (rewardId == 0 || e.rewardId == rewardId);
    });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    if (!paid) return true;
    confirmed_ = false;
    // A payment to an unknown base leaves it unknown. An unknown type clears both, since either
    // balance may have moved.
    if (type == kTypeCash && baseCash_)
        *baseCash_ += amount;
    else if (type == kTypeCoin && baseCoins_)
        *baseCoins_ += amount;
    else if (type == kTypeCash || type == kTypeUnknown)
        baseCash_.reset();
    if (type == kTypeUnknown) baseCoins_.reset();
    return true;
}

GrantsInFlight::Settlement GrantsInFlight::SettleByBalance(int64_t cashCents, int64_t coins) {
    Settlement out;
    // Every entry with a known amount is a candidate: the earlier run's, and this run's open
    // ones, which the service may have paid before their answers are read. Entries of
    // unknown amount cannot be told apart by the balance: an earlier one is kept as paid.
    std::vector<size_t> known;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].type != kTypeUnknown) known.push_back(i);
    const size_t n = known.size();
    uint32_t best = 0;
    bool found = false;
    int64_t bestError = 0;
    // Both bases are needed to form the differences, and the cap of 16 entries limits the search
    // to 65536 masks.
    if (baseCash_ && baseCoins_ && n <= kMaxMatched) {
        const int64_t cashDelta = cashCents - *baseCash_;
        const int64_t coinDelta = coins - *baseCoins_;
        // Tries each subset of the known entries. With a base of 1000 cents and 50 coins, requests
        // of 250 cents, 20 coins and 250 cents, and a new balance of 1250 and 50, masks 1 and 4
        // both fit without error; 4 wins, so the oldest request is the paid one.
        for (uint32_t mask = 0; mask < (1u << n); ++mask) {
            int64_t cash = 0, coin = 0, cashPaid = 0;
            for (size_t b = 0; b < n; ++b) {
                // The oldest entry is the highest bit: a larger mask pays older requests, as
                // the service answers in the order it was asked.
                if (!(mask & (1u << (n - 1 - b)))) continue;
                const Entry& e = entries_[known[b]];
                if (e.type == kTypeCash) {
                    cash += e.amount;
                    ++cashPaid;
                } else {
                    coin += e.amount;
                }
            }
            // A cent of rounding per cash payment (the service converts with its own rate).
            const int64_t error = std::llabs(cashDelta - cash);
            // Coins must match exactly; cash may be off by one cent for each cash entry in the
            // mask, so the empty mask needs an exact match.
            if (coin != coinDelta || error > cashPaid) continue;
            if (!found || error < bestError || (error == bestError && mask > best)) {
                best = mask;
                bestError = error;
                found = true;
            }
        }
    }
    // Maps an index in entries_ to its bit. Entries of unknown type have no bit and are not
    // chosen, nor is any entry when nothing fitted.
    const auto chosen = [&](size_t i) {
        const auto at = std::find(known.begin(), known.end(), i);
        return found && at != known.end() && (best & (1u << (n - 1 - static_cast<size_t>(at - known.begin())))) != 0;
    };
    // The new base leaves out what this run's open requests already brought in: their
    // answers add it again when they come.
    int64_t openCash = 0, openCoins = 0;
    bool earlier = false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.earlier) {
            earlier = true;
            // No fit: the safe side, a grant kept counted is never paid again.
            out.verdicts.push_back({e.rewardId, e.tag, !found || e.type == kTypeUnknown || chosen(i)});
        } else if (chosen(i)) {
            (e.type == kTypeCash ? openCash : openCoins) += e.amount;
        }
    }
    out.fitted = found || !earlier;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.earlier; }),
                   entries_.end());
    // With a balance of 1250 of which an open request brought 250, the base becomes 1000 and the
    // answer lifts it to 1250 again. A base that was unknown is known from here on.
    baseCash_ = cashCents - openCash;
    baseCoins_ = coins - openCoins;
    confirmed_ = true;
    return out;
}
