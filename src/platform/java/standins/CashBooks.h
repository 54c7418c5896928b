#pragma once
// The simulated cash service's books, kept as a server keeps them: an SQLite database of
// its own in the data directory (kestro-cash.db), one row for the account and one per
// grant, each grant committed in one transaction before it is answered. Nothing is
// rewritten whole.
//
// Opening:
// - no database yet: created; a kestro-cash.json of an earlier version is taken in once
//   and renamed aside (.imported), or, if it does not read or holds values out of range,
//   kept aside as .refused-<stamp> with a warning while a fresh account starts;
// - a database that is damaged, foreign, or holds values out of range (CashAccount::
//   FirstFault) is set aside under kestro-cash.db.damaged-<stamp> (with its -wal file),
//   never overwritten, and a fresh account starts; the README says how to recover it.
// Books that cannot be opened or written refuse grants: a failure is never a payment.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/java/standins/CashAccount.h"

namespace eng {
class DebugLog;
}

namespace eng::javaside {

class CashBooks {
public:
    explicit CashBooks(DebugLog& log);
    ~CashBooks();
    CashBooks(const CashBooks&) = delete;
    CashBooks& operator=(const CashBooks&) = delete;

    // Scratch books (a simulated player's, thrown away after the run), set before Open:
    // never synced against a power cut, the log folded into the file when they close, and
    // the file held by this connection alone while open (another connection finds it
    // locked). What they hold is the same.
    void SetSyncs(bool sync);
    // Opens the books in `file`, taking in `legacyJson` when there is no database yet;
    // `fresh` is a new account; `stamp` (e.g. 20260301T100000Z) names what is set aside.
    // Returns the account to serve. Without a file, the books are memory only.
    CashAccount Open(const std::filesystem::path& file, const std::filesystem::path& legacyJson,
                     const CashAccount& fresh, const std::string& stamp);

    // One transaction: the grant's ledger row and the account after it. False, with
    // nothing changed, when the books cannot take it.
    bool Record(const CashAccount::Grant& grant, const CashAccount& after);
    // One transaction: the withdrawal's row (in a table made with the first one) and the
    // account after it. False, with nothing changed, when the books cannot take it.
    bool RecordWithdrawal(const CashAccount::Withdrawal& withdrawal, const CashAccount& after);
    // The account's balances and currency data.
    bool SaveAccount(const CashAccount& account);

    bool memoryOnly() const;
    bool usable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::javaside
