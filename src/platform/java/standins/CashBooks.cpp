// CashBooks: the simulated cash service's account and ledger in SQLite.
//
// Sections:
//   files                           Exists, WithSuffix, UnusedName
//   rows                            BindAccount, BindGrant, Row, QuickCheck, ReadAccount
//   the state of earlier versions   JsonReal, JsonInt, JsonText, ReadLegacy
//   the books                       Impl, Open (take in, set aside), Record, SaveAccount

#include "platform/java/standins/CashBooks.h"

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/DebugLog.h"
#include "platform/store/JsonFile.h"
#include "platform/store/ScratchVfs.h"

namespace eng::javaside {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ReadAccount takes a database only when its user_version equals this number, and the last
// statement of kSchema writes that same number, so the two must change together. Open sets aside a
// database with another version, just as it does a damaged one.
constexpr int kSchemaVersion = 1;
// The fault of books another process holds: not damage, so nothing is set aside.
constexpr const char* kBusy = "it is locked by another process";
// Held as 64 bits so that a value read from a row or from JSON can be compared with it before it
// is narrowed to int32_t. It is the 2147483647 of the CHECKs in kSchema.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// The ranges are checked again on every read (CashAccount::FirstFault); the CHECKs keep a
// writer of the file from storing what no reader would take.
const char* kSchema =
    "CREATE TABLE account ("
    " id INTEGER PRIMARY KEY CHECK (id = 1),"
    " cash REAL NOT NULL CHECK (cash >= 0),"
    " coins INTEGER NOT NULL CHECK (coins BETWEEN 0 AND 2147483647),"
    " currency_symbol TEXT NOT NULL,"
    " country TEXT NOT NULL,"
    " dollar_rate REAL NOT NULL CHECK (dollar_rate > 0),"
    " scale REAL NOT NULL CHECK (scale > 0),"
    " local_currency REAL NOT NULL CHECK (local_currency > 0),"
    " grants INTEGER NOT NULL CHECK (grants BETWEEN 0 AND 2147483647));"
    "CREATE TABLE ledger ("
    " number INTEGER PRIMARY KEY CHECK (number >= 1),"
    " t REAL NOT NULL,"
    " utc TEXT NOT NULL,"
    " reward_id INTEGER NOT NULL,"
    " type INTEGER NOT NULL CHECK (type IN (4, 5)),"
    " usd REAL NOT NULL CHECK (usd >= 0),"
    " cash REAL NOT NULL CHECK (cash >= 0),"
    " coins INTEGER NOT NULL CHECK (coins BETWEEN 0 AND 2147483647),"
    " cash_after REAL NOT NULL CHECK (cash_after >= 0),"
    " coins_after INTEGER NOT NULL CHECK (coins_after BETWEEN 0 AND 2147483647));"
    "PRAGMA user_version = 1;";

// This statement and kUpdateAccount number the same eight values in the same order, which lets
// BindAccount serve both. A new column has to go into both texts, kSchema, BindAccount and the
// SELECT in ReadAccount. The id is fixed at 1, and the CHECK on it keeps the table to one row.
const char* kInsertAccount =
    "INSERT INTO account (id, cash, coins, currency_symbol, country, dollar_rate, scale, local_currency, grants)"
    " VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
const char* kUpdateAccount =
    "UPDATE account SET cash = ?1, coins = ?2, currency_symbol = ?3, country = ?4, dollar_rate = ?5, scale = ?6,"
    " local_currency = ?7, grants = ?8 WHERE id = 1";
// The parameters follow the order of the calls in BindGrant. Since number is the primary key, a
// second grant with the same number fails here instead of replacing the first.
const char* kInsertGrant =
    "INSERT INTO ledger (number, t, utc, reward_id, type, usd, cash, coins, cash_after, coins_after)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";

// Made with the first withdrawal, so books that never paid out keep the first schema.
const char* kWithdrawalTable =
    "CREATE TABLE IF NOT EXISTS withdrawal ("
    " number INTEGER PRIMARY KEY,"
    " t REAL NOT NULL,"
    " utc TEXT NOT NULL,"
    " cash REAL NOT NULL CHECK (cash > 0),"
    " usd REAL NOT NULL CHECK (usd >= 0),"
    " cash_after REAL NOT NULL CHECK (cash_after >= 0))";
const char* kInsertWithdrawal = "INSERT INTO withdrawal (t, utc, cash, usd, cash_after) VALUES (?1, ?2, ?3, ?4, ?5)";

// Looks at the path itself and does not follow a symbolic link, so a link whose target is gone
// still counts as existing. A path that cannot be examined gives false, the same answer as one
// that is not there.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Appends to the whole name with no separator: "a.db" and "-wal" give "a.db-wal", the way SQLite
// names its side files.
fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// `base`, or base-2, base-3, ...: a name nothing has yet, with its -wal and -shm free too.
fs::path UnusedName(const fs::path& base) {
    // With "x" and "x-2" taken, n = 1 and n = 2 are refused and n = 3 gives "x-3". A leftover
    // "x-3-wal" alone would also rule that name out, because SQLite would pair the log with a
    // database of that name.
    for (int n = 1;; ++n) {
        const fs::path candidate = n == 1 ? base : WithSuffix(base, "-" + std::to_string(n));
        if (!Exists(candidate) && !Exists(WithSuffix(candidate, "-wal")) && !Exists(WithSuffix(candidate, "-shm")))
            return candidate;
    }
}

// One statement with the account's values bound.
bool BindAccount(sqlite3_stmt* s, const CashAccount& a) {
    // SQLITE_TRANSIENT has SQLite copy the texts during the call, so the statement does not depend
    // on how long the account's strings live. The chain stops at the first bind that fails, and
    // Run then does not step the statement.
    return sqlite3_bind_double(s, 1, a.cash) == SQLITE_OK && sqlite3_bind_int64(s, 2, a.coins) == SQLITE_OK &&
           sqlite3_bind_text(s, 3, a.currencySymbol.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_bind_text(s, 4, a.country.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_bind_double(s, 5, a.dollarRate) == SQLITE_OK && sqlite3_bind_double(s, 6, a.scale) == SQLITE_OK &&
           sqlite3_bind_double(s, 7, a.localCurrency) == SQLITE_OK && sqlite3_bind_int64(s, 8, a.grants) == SQLITE_OK;
}

// Binds in the column order of kInsertGrant. SQLite stores a bound NaN as NULL, so the NOT NULL on
// the REAL columns refuses it.
bool BindGrant(sqlite3_stmt* s, const CashAccount::Grant& g) {
    return sqlite3_bind_int64(s, 1, g.number) == SQLITE_OK && sqlite3_bind_double(s, 2, g.t) == SQLITE_OK &&
           sqlite3_bind_text(s, 3, g.utc.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_bind_int64(s, 4, g.rewardId) == SQLITE_OK && sqlite3_bind_int64(s, 5, g.type) == SQLITE_OK &&
           sqlite3_bind_double(s, 6, g.usd) == SQLITE_OK && sqlite3_bind_double(s, 7, g.cash) == SQLITE_OK &&
           sqlite3_bind_int64(s, 8, g.coins) == SQLITE_OK && sqlite3_bind_double(s, 9, g.cashAfter) == SQLITE_OK &&
           sqlite3_bind_int64(s, 10, g.coinsAfter) == SQLITE_OK;
}

// Reads a row's columns by their stored kind, refusing what does not fit.
class Row {
public:
    // The fault text belongs to the caller and is shared by all reads of the row. The caller can
    // read every column in turn and test once at the end, but must not use the values before that
    // test.
    Row(sqlite3_stmt* s, std::string& fault) : s_(s), fault_(fault) {}
    // An INTEGER is accepted as well, since a whole number is a valid amount. The stored kind is
    // tested first because sqlite3_column_double would quietly turn a text or a NULL into a
    // number.
    double Real(int col, const char* name) {
        const int type = sqlite3_column_type(s_, col);
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return Fault(name, "is not a number"), 0.0;
        const double v = sqlite3_column_double(s_, col);
        if (!std::isfinite(v)) return Fault(name, "is not finite"), 0.0;
        return v;
    }
    // The bounds are tested on the 64-bit value, so a caller that passes int32_t limits may cast
    // the result without loss. A refused value comes back as 0, which may itself lie outside the
    // range, as for a ledger number that starts at 1.
    int64_t Int(int col, const char* name, int64_t lo, int64_t hi) {
        if (sqlite3_column_type(s_, col) != SQLITE_INTEGER) return Fault(name, "is not a whole number"), 0;
        const int64_t v = sqlite3_column_int64(s_, col);
        if (v < lo || v > hi) return Fault(name, std::to_string(v) + " is out of range"), 0;
        return v;
    }
    // The pointer SQLite returns is valid only until the statement is stepped or finalized, so the
    // bytes are copied into a string. The length is asked for after the text, when it counts the
    // bytes of that same UTF-8 form.
    std::string Text(int col, const char* name) {
        if (sqlite3_column_type(s_, col) != SQLITE_TEXT) return Fault(name, "is not a text"), std::string();
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s_, col))) : std::string();
    }

private:
    // Keeps the first fault only: with a bad cash and a bad scale in one row, the message names
    // cash.
    void Fault(const char* name, const std::string& what) {
        if (fault_.empty()) fault_ = std::string(name) + " " + what;
    }
    sqlite3_stmt* s_;
    std::string& fault_;
};

// Opening a database reads little or nothing of it, so a file of another kind or a lock first
// shows up here. Returns an empty string for a sound database, kBusy for a locked one, and
// otherwise a description of the damage.
std::string QuickCheck(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
    std::string first;
    if (rc == SQLITE_OK) {
        // A sound database answers with the single row "ok"; otherwise the first row describes the
        // first problem, and that one is enough for the message. SQLITE_ROW is turned into
        // SQLITE_OK so that the tests below treat every other result as a failure.
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            first = t ? t : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(s);
    // OpenFile switches extended result codes on, and their low byte is the basic code:
    // SQLITE_BUSY_RECOVERY is 261, and 261 & 0xff is 5, SQLITE_BUSY. The text must be returned
    // exactly as it is, because Open compares the fault with kBusy to tell a lock from damage.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return kBusy;
    if ((rc & 0xff) == SQLITE_NOTADB) return "it is not a database file";
    if (rc != SQLITE_OK) return std::string("it cannot be read (") + sqlite3_errstr(rc) + ")";
    if (first != "ok") return "the database is damaged (" + first + ")";
    return {};
}

// Empty when `out` holds the account the database keeps; else what is wrong.
std::string ReadAccount(sqlite3* db, CashAccount& out) {
    if (std::string fault = QuickCheck(db); !fault.empty()) return fault;
    sqlite3_stmt* s = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        version = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    if (version != kSchemaVersion)
        return "its layout version is " + std::to_string(version) + ", not " + std::to_string(kSchemaVersion);

    std::string fault;
    CashAccount a;
    if (sqlite3_prepare_v2(db,
                           "SELECT cash, coins, currency_symbol, country, dollar_rate, scale, local_currency, grants"
                           " FROM account WHERE id = 1",
                           -1, &s, nullptr) != SQLITE_OK)
        return std::string("it has no account table (") + sqlite3_errmsg(db) + ")";
    if (sqlite3_step(s) != SQLITE_ROW) {
        sqlite3_finalize(s);
        return "it holds no account";
    }
    Row r(s, fault);
    a.cash = r.Real(0, "cash");
    a.coins = static_cast<int32_t>(r.Int(1, "coins", 0, kInt32Max));
    a.currencySymbol = r.Text(2, "currency_symbol");
    a.country = r.Text(3, "country");
    a.dollarRate = r.Real(4, "dollar_rate");
    a.scale = r.Real(5, "scale");
    a.localCurrency = r.Real(6, "local_currency");
    a.grants = r.Int(7, "grants", 0, kInt32Max);
    sqlite3_finalize(s);
    if (!fault.empty()) return "the account's " + fault;

    if (sqlite3_prepare_v2(db,
                           "SELECT number, t, utc, reward_id, type, usd, cash, coins, cash_after, coins_after"
                           " FROM ledger ORDER BY number",
                           -1, &s, nullptr) != SQLITE_OK)
        return std::string("it has no ledger table (") + sqlite3_errmsg(db) + ")";
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW && fault.empty()) {
        Row g(s, fault);
        CashAccount::Grant x;
        x.number = g.Int(0, "number", 1, kInt32Max);
        x.t = g.Real(1, "t");
        x.utc = g.Text(2, "utc");
        x.rewardId = static_cast<int32_t>(g.Int(3, "reward_id", std::numeric_limits<int32_t>::min(), kInt32Max));
        x.type = static_cast<int32_t>(g.Int(4, "type", 4, 5));
        x.usd = g.Real(5, "usd");
        x.cash = g.Real(6, "cash");
        x.coins = static_cast<int32_t>(g.Int(7, "coins", 0, kInt32Max));
        x.cashAfter = g.Real(8, "cash_after");
        x.coinsAfter = static_cast<int32_t>(g.Int(9, "coins_after", 0, kInt32Max));
        a.ledger.push_back(std::move(x));
    }
    sqlite3_finalize(s);
    if (!fault.empty()) return "ledger grant " + std::to_string(a.ledger.size()) + ": " + fault;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return std::string("its ledger cannot be read (") + sqlite3_errstr(rc) + ")";
    if (std::string f = a.FirstFault(); !f.empty()) return f;
    out = std::move(a);
    return {};
}

// A JSON number as a double, or a fault; only finite numbers.
bool JsonReal(const json& j, const char* name, double& out, std::string& fault) {
    // A whole number is accepted as well, so 5 and 5.0 both read as 5. The faults here use the
    // comma operator: the text is assigned and false is returned.
    const auto it = j.find(name);
    if (it == j.end() || !it->is_number()) return fault = std::string(name) + " is missing or not a number", false;
    out = it->get<double>();
    if (!std::isfinite(out)) return fault = std::string(name) + " is not finite", false;
    return true;
}

// A JSON whole number within [lo, hi]: 1e20 or 2.5 is refused, never cast.
bool JsonInt(const json& j, const char* name, int64_t lo, int64_t hi, int64_t& out, std::string& fault) {
    const auto it = j.find(name);
    if (it == j.end() || !it->is_number()) return fault = std::string(name) + " is missing or not a number", false;
    if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(hi))
            return fault = std::string(name) + " " + it->dump() + " is out of range", false;
        out = static_cast<int64_t>(u);
    } else if (it->is_number_integer()) {
        out = it->get<int64_t>();
    } else {
        return fault = std::string(name) + " " + it->dump() + " is not a whole number", false;
    }
    if (out < lo || out > hi) return fault = std::string(name) + " " + std::to_string(out) + " is out of range", false;
    return true;
}

bool JsonText(const json& j, const char* name, std::string& out, std::string& fault) {
    const auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return fault = std::string(name) + " is missing or not a text", false;
    out = it->get<std::string>();
    return true;
}

// The state file of earlier versions; empty when `out` holds its account.
std::string ReadLegacy(const fs::path& file, CashAccount& out) {
    // Through the one JSON reader: its size and nesting limits hold here too.
    std::string why;
    const auto parsed = JsonFile::Read(file, &why);
    if (!parsed) {
        // The caller's sentence names the file already.
        const std::string prefix = file.string() + ": ";
        // Cuts the file name off the front when the reader put it there: the name, a colon and a
        // space go, and only the reason is returned.
        return why.starts_with(prefix) ? why.substr(prefix.size()) : why;
    }
    const json& j = *parsed;
    if (!j.is_object()) return "it is not a JSON record";
    std::string fault;
    CashAccount a;
    int64_t coins = 0, grants = 0;
    // The chain stops at the first key that fails, so the fault names that one. Whole numbers go
    // through 64-bit locals and are narrowed below, once JsonInt has held them to the int32_t
    // range.
    if (!JsonReal(j, "cash", a.cash, fault) || !JsonInt(j, "coins", 0, kInt32Max, coins, fault) ||
        !JsonText(j, "currencySymbol", a.currencySymbol, fault) || !JsonText(j, "country", a.country, fault) ||
        !JsonReal(j, "dollarRate", a.dollarRate, fault) || !JsonReal(j, "scale", a.scale, fault) ||
        !JsonReal(j, "localCurrency", a.localCurrency, fault) || !JsonInt(j, "grants", 0, kInt32Max, grants, fault))
        return fault;
    a.coins = static_cast<int32_t>(coins);
    a.grants = grants;
    const auto ledger = j.find("ledger");
    // The list must be there, but it may be empty, as for an account without grants; whether that
    // agrees with the rest is left to FirstFault.
    if (ledger == j.end() || !ledger->is_array()) return "ledger is missing or not a list";
    for (const auto& g : *ledger) {
        if (!g.is_object()) return "a ledger entry is not a record";
        CashAccount::Grant x;
        int64_t number = 0, rewardId = 0, type = 0, gc = 0, after = 0;
        // An entry is added only after all its keys have read well, so its position is the size
        // plus one: with two entries taken, a fault in the next gives "ledger entry 3".
        if (!JsonInt(g, "number", 1, kInt32Max, number, fault) || !JsonReal(g, "t", x.t, fault) ||
            !JsonText(g, "utc", x.utc, fault) ||
            !JsonInt(g, "rewardId", std::numeric_limits<int32_t>::min(), kInt32Max, rewardId, fault) ||
            !JsonInt(g, "type", 4, 5, type, fault) || !JsonReal(g, "usd", x.usd, fault) ||
            !JsonReal(g, "cash", x.cash, fault) || !JsonInt(g, "coins", 0, kInt32Max, gc, fault) ||
            !JsonReal(g, "cashAfter", x.cashAfter, fault) || !JsonInt(g, "coinsAfter", 0, kInt32Max, after, fault))
            return "ledger entry " + std::to_string(a.ledger.size() + 1) + ": " + fault;
        x.number = number;
        x.rewardId = static_cast<int32_t>(rewardId);
        x.type = static_cast<int32_t>(type);
        x.coins = static_cast<int32_t>(gc);
        x.coinsAfter = static_cast<int32_t>(after);
        a.ledger.push_back(std::move(x));
    }
    if (std::string f = a.FirstFault(); !f.empty()) return f;
    out = std::move(a);
    return {};
}

}  // namespace

constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";

struct CashBooks::Impl {
    explicit Impl(DebugLog& l) : log(l) {}
    ~Impl() { Close(); }

    DebugLog& log;
    fs::path file;
    sqlite3* db = nullptr;
    bool memoryOnly = true;
    bool syncs = true;         // false: scratch books (SetSyncs)
    bool scratchOpen = false;  // the connection holds scratch books open for writing, alone

    // The statements of grants and the account, prepared once per open file (each grant
    // would parse them again), by their text's address: the texts are this file's constants.
    std::vector<std::pair<const char*, sqlite3_stmt*>> prepared;

    void Close() {
        for (auto& [sql, st] : prepared) sqlite3_finalize(st);
        prepared.clear();
        if (db && scratchOpen)
            ScratchVfs::CloseFolded(db, file.string() + "-wal");
        else if (db)
            sqlite3_close(db);
        db = nullptr;
        scratchOpen = false;
    }
    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    sqlite3_stmt* Prepared(const char* sql) {
        for (auto& [text, st] : prepared)
            if (text == sql) return st;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return nullptr;
        }
        prepared.emplace_back(sql, st);
        return st;
    }
    // A prepared statement without rows, run once; false (the error readable through
    // sqlite3_errmsg) when it cannot be prepared, bound or done.
    bool Step(const char* sql, const auto& bind) {
        sqlite3_stmt* s = Prepared(sql);
        if (!s) return false;
        const bool ok = bind(s) && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return ok;
    }
    bool Step(const char* sql) {
        return Step(sql, [](sqlite3_stmt*) { return true; });
    }
    // Runs `body` between BEGIN IMMEDIATE and COMMIT; rolled back when any step fails.
    template <class F>
    bool Transaction(F&& body) {
        if (!db || !Step(kBegin)) return false;
        if (body() && Step(kCommit)) return true;
        Step(kRollback);
        return false;
    }
    bool Run(const char* sql, const auto& bind) { return Step(sql, bind); }
    bool OpenFile(int flags) {
        Close();
        const bool scratch = !syncs && (flags & SQLITE_OPEN_READWRITE);
        // Scratch books' log frames go out in one write each (ScratchVfs).
        if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, scratch ? ScratchVfs::Name() : nullptr) !=
            SQLITE_OK) {
            Close();
            return false;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 250);
        // Scratch books, once open for writing, are this process's alone: locks taken once and
        // kept until they close, and the log's index in memory instead of a shared file (set
        // before the first read). The read-only check before uses the shared index: SQLite
        // keeps a log's index in memory only for a connection that may write.
        if (scratch && !Exec("PRAGMA locking_mode=EXCLUSIVE")) {
            Close();
            return false;
        }
        scratchOpen = scratch;
        return true;
    }
    // The progress store's durability: a commit is in the log before the grant is
    // answered, so a killed or crashed program loses no grant; only a power loss may drop
    // the newest ones (the file stays consistent), as it may drop the game's own counts.
    // A sync per grant (FULL) would stall the frame that answers it by the disk's sync
    // time (a 25-hour run: 158 grants, 78 s -> 101 s of wall time on a busy disk).
    // The log is kept when the books close (no checkpoint): the next run finds it with its
    // synced header and writes on, with no new file (a folder sync) and no header sync. New
    // books are set up with synchronous=OFF until they hold their first account (see Open).
    // Scratch books are never synced and are folded into the file when they close: the
    // next run then opens them without reading the whole log back.
    bool Prepare(bool fresh = false) {
        if (!Exec(fresh || !syncs ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL") ||
            !Exec("PRAGMA journal_mode=WAL"))
            return false;
        // Scratch books fold their log themselves as they close (ScratchVfs::CloseFolded).
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (!syncs) {
            // The log stays for the next run, whole (no files made or cut each run).
            int persist = 1;
            sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        }
        return true;
    }
    std::string Error() const { return db ? sqlite3_errmsg(db) : "it cannot be opened"; }

    // Moves the file (and its -wal and -shm) aside under `base` or the next free name.
    fs::path SetAside(const fs::path& from, const fs::path& base) {
        // The new name is the old one with a suffix in both uses, so the file stays in its
        // directory and the rename copies no data. An empty path tells the caller that nothing was
        // moved.
        const fs::path to = UnusedName(base);
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            log.Error("Cash SDK stand-in: " + from.string() + " cannot be set aside: " + ec.message());
            return {};
        }
        // SQLite finds these files by the database's name. A log left behind would lie beside the
        // new database that Open creates under the old name, and the database set aside would lack
        // the commits still in it.
        for (const char* side : {"-wal", "-shm", "-journal"})
            if (Exists(WithSuffix(from, side))) fs::rename(WithSuffix(from, side), WithSuffix(to, side), ec);
        return to;
    }
};

CashBooks::CashBooks(DebugLog& log) : impl_(std::make_unique<Impl>(log)) {}
// Defined here because the unique_ptr must see the complete Impl to delete it, and the header only
// declares that type.
CashBooks::~CashBooks() = default;

void CashBooks::SetSyncs(bool sync) { impl_->syncs = sync; }
bool CashBooks::memoryOnly() const { return impl_->memoryOnly; }
bool CashBooks::usable() const { return impl_->memoryOnly || impl_->db; }

CashAccount CashBooks::Open(const fs::path& file, const fs::path& legacyJson, const CashAccount& fresh,
                            const std::string& stamp) {
    auto& m = *impl_;
    m.Close();
    m.file = file;
    m.memoryOnly = file.empty();
    if (m.memoryOnly) return fresh;

    if (Exists(file)) {
        // Checked read-only first: a damaged file is set aside exactly as it was found
        // (a writer's close could fold a log into it).
        CashAccount kept;
        std::string fault = m.OpenFile(SQLITE_OPEN_READONLY) ? ReadAccount(m.db, kept) : m.Error();
        m.Close();
        bool damaged = fault != kBusy;
        if (fault.empty()) {
            if (m.OpenFile(SQLITE_OPEN_READWRITE) && m.Prepare()) return kept;
            fault = "it cannot be opened for writing (" + m.Error() + ")";
            damaged = false;
        }
        if (!damaged) {
            m.Close();
            m.log.Error("Cash SDK stand-in: " + file.string() + " cannot be used: " + fault +
                        "; it is left as it is, and no grant is made this run");
            return fresh;
        }
        m.Close();
        const fs::path aside = m.SetAside(file, WithSuffix(file, ".damaged-" + stamp));
        if (aside.empty()) return fresh;  // left where it is, untouched; no books this run
        m.log.Error("Cash SDK stand-in: " + file.string() + " cannot be used: " + fault + ". It is kept as " +
                    aside.filename().string() + " and a fresh account starts (the README says how to recover it)");
    }

    CashAccount start = fresh;
    bool imported = false;
    if (!legacyJson.empty() && Exists(legacyJson)) {
        CashAccount old;
        if (const std::string fault = ReadLegacy(legacyJson, old); fault.empty()) {
            start = std::move(old);
            imported = true;
        } else {
            const fs::path aside = m.SetAside(legacyJson, WithSuffix(legacyJson, ".refused-" + stamp));
            m.log.Warning("Cash SDK stand-in: " + legacyJson.string() + " is not taken in: " + fault +
                          (aside.empty() ? std::string() : "; it is kept as " + aside.filename().string()) +
                          " and a fresh account starts");
        }
    }

    // Until the first account is in, a power loss can only leave no books or whole ones: the
    // setup needs no sync. Every later commit is as durable as the progress store's.
    const bool created = m.OpenFile(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && m.Prepare(true) &&
                         m.Transaction([&] {
                             if (!m.Exec(kSchema)) return false;
                             if (!m.Run(kInsertAccount, [&](sqlite3_stmt* s) { return BindAccount(s, start); }))
                                 return false;
                             for (const auto& g : start.ledger)
                                 if (!m.Run(kInsertGrant, [&](sqlite3_stmt* s) { return BindGrant(s, g); }))
                                     return false;
                             return true;
                         }) &&
                         (!m.syncs || m.Exec("PRAGMA synchronous=NORMAL"));
    if (!created) {
        m.log.Error("Cash SDK stand-in: " + file.string() + " cannot be created (" + m.Error() +
                    "); no grant can be kept, so none is made");
        m.Close();
        std::error_code ec;
        fs::remove(file, ec);
        return start;
    }
    if (imported) {
        const fs::path aside = m.SetAside(legacyJson, WithSuffix(legacyJson, ".imported"));
        m.log.Info("Cash SDK stand-in: " + legacyJson.filename().string() + " taken in" +
                   (aside.empty() ? std::string() : ", kept as " + aside.filename().string()));
    }
    return start;
}

// `after` must already include the grant, since its values replace the account row as they are. A
// caller may answer the grant only when this returns true.
bool CashBooks::Record(const CashAccount::Grant& grant, const CashAccount& after) {
    auto& m = *impl_;
    if (m.memoryOnly) return true;
    const bool ok = m.Transaction([&] {
        // The ledger row goes first: if its number is already in the ledger, the insert fails, the
        // update does not run and the rollback leaves the account as it was.
        return m.Run(kInsertGrant, [&](sqlite3_stmt* s) { return BindGrant(s, grant); }) &&
               m.Run(kUpdateAccount, [&](sqlite3_stmt* s) { return BindAccount(s, after); });
    });
    if (!ok)
        m.log.Error("Cash SDK stand-in: grant " + std::to_string(grant.number) + " cannot be kept in " +
                    m.file.string() + " (" + m.Error() + "); it is not made");
    return ok;
}

bool CashBooks::RecordWithdrawal(const CashAccount::Withdrawal& w, const CashAccount& after) {
    auto& m = *impl_;
    if (m.memoryOnly) return true;
    const bool ok = m.Transaction([&] {
        return m.Exec(kWithdrawalTable) && m.Run(kInsertWithdrawal, [&](sqlite3_stmt* s) {
            return sqlite3_bind_double(s, 1, w.t) == SQLITE_OK &&
                   sqlite3_bind_text(s, 2, w.utc.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                   sqlite3_bind_double(s, 3, w.cash) == SQLITE_OK && sqlite3_bind_double(s, 4, w.usd) == SQLITE_OK &&
                   sqlite3_bind_double(s, 5, w.cashAfter) == SQLITE_OK;
        }) && m.Run(kUpdateAccount, [&](sqlite3_stmt* s) { return BindAccount(s, after); });
    });
    if (!ok)
        m.log.Error("Cash SDK stand-in: a withdrawal cannot be kept in " + m.file.string() + " (" + m.Error() +
                    "); it is not made");
    return ok;
}

bool CashBooks::SaveAccount(const CashAccount& account) {
    auto& m = *impl_;
    if (m.memoryOnly) return true;
    const bool ok =
        m.Transaction([&] { return m.Run(kUpdateAccount, [&](sqlite3_stmt* s) { return BindAccount(s, account); }); });
    if (!ok)
        m.log.Error("Cash SDK stand-in: the account cannot be saved in " + m.file.string() + " (" + m.Error() + ")");
    return ok;
}

}  // namespace eng::javaside
