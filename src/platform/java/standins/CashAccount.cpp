/*
 * Checks an account in memory without changing it: first its own balances, rates and grant count,
 * then each ledger entry against that count, stopping at the first value that fails.
 */
#include "platform/java/standins/CashAccount.h"

#include <cmath>
#include <limits>

namespace eng::javaside {

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// NaN and the infinities fail isfinite; zero passes here but not in Factor.
bool Amount(double v) { return std::isfinite(v) && v >= 0; }
bool Factor(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

std::string CashAccount::FirstFault() const {
    if (!Amount(cash)) return "cash " + std::to_string(cash) + " is not a balance (finite, not negative)";
    if (coins < 0) return "coins " + std::to_string(coins) + " is negative";
    if (!Factor(dollarRate)) return "dollarRate " + std::to_string(dollarRate) + " is not a positive number";
    if (!Factor(scale)) return "scale " + std::to_string(scale) + " is not a positive number";
    if (!Factor(localCurrency)) return "localCurrency " + std::to_string(localCurrency) + " is not a positive number";
    if (grants < 0 || grants > kInt32Max) return "grants " + std::to_string(grants) + " is not a count within int32";
    // A ledger shorter than grants is accepted: with grants at 3, entries numbered 1 and 3 pass
    // despite the gap.
    if (static_cast<int64_t>(ledger.size()) > grants)
        return "the ledger holds " + std::to_string(ledger.size()) + " grants, more than the " +
               std::to_string(grants) + " made";
    // Starting at 0 makes 1 the lowest number accepted, and numbers must strictly rise, so a
    // second 2 after a 2 is refused.
    int64_t previous = 0;
    for (const auto& g : ledger) {
        const std::string which = "ledger grant " + std::to_string(g.number) + ": ";
        if (g.number <= previous || g.number > grants) return which + "its number is out of order or above grants";
        previous = g.number;
        // Entries are ordered by number alone; a t earlier than the previous entry's passes.
        if (!std::isfinite(g.t)) return which + "t is not finite";
        if (g.type != 4 && g.type != 5) return which + "type " + std::to_string(g.type) + " is neither 4 nor 5";
        if (!Amount(g.usd) || !Amount(g.cash) || !Amount(g.cashAfter))
            return which + "an amount is negative or not finite";
        if (g.coins < 0 || g.coinsAfter < 0) return which + "a coin count is negative";
    }
    return {};
}

}  // namespace eng::javaside
