#pragma once
// The simulated cash service's account: balances, currency data and the ledger of every
// grant, as its books (CashBooks) keep them.
#include <cstdint>
#include <string>
#include <vector>

namespace eng::javaside {

struct CashAccount {
    struct Grant {
        int64_t number = 0;  // running grant number of the account
        double t = 0;        // simulated seconds of the run
        std::string utc;     // device clock
        int32_t rewardId = 0;
        int32_t type = 0;   // 4 cash, 5 coins
        double usd = 0;     // cash: the dollar value granted
        double cash = 0;    // cash: the local amount granted
        int32_t coins = 0;  // coins granted
        double cashAfter = 0;
        int32_t coinsAfter = 0;
    };

    // A withdrawal the player made on the cash-out screen: the whole cash balance.
    struct Withdrawal {
        double t = 0;     // simulated seconds of the run
        std::string utc;  // device clock
        double cash = 0;  // the local amount paid out
        double usd = 0;   // its dollar value at the account's rate
        double cashAfter = 0;
    };

    double cash = 0;  // local currency
    int32_t coins = 0;
    std::string currencySymbol;
    std::string country;
    double dollarRate = 1;
    double scale = 1;
    double localCurrency = 1;
    int64_t grants = 0;  // grants ever made (the next number - 1)
    std::vector<Grant> ledger;

    // Empty when every value is in range (finite amounts, no negative balance or count,
    // positive rate, scale and factor, counts within int32); else the first fault, naming
    // the field.
    std::string FirstFault() const;
};

}  // namespace eng::javaside
