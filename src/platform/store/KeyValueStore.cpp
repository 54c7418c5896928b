#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

namespace eng {

namespace {

// Durability settings, chosen for "every set committed at once, cheaply":
// - journal_mode=WAL: a commit appends to the write-ahead log, readers never block, and a
//   torn last write is ignored on recovery by its checksum.
// - synchronous=NORMAL: a commit returns once the log frames are written to the OS, with
//   no fsync. A killed or crashed process loses nothing already committed (the kernel
//   holds the written pages); only an OS crash or power loss may drop the newest commits,
//   and even then the file stays consistent. FULL would add one fsync to every set
//   (about 10x the cost), which a write-through progress store cannot afford.
// - The automatic checkpoint stays at SQLite's default (1000 pages), so the log cannot
//   grow without bound; Flush runs a TRUNCATE checkpoint, which syncs the log, copies it
//   into the database file, syncs that and empties the log: after Flush returns, every
//   value set so far survives a power loss.
// - busy_timeout: another process holding the file (a second copy of the program, a
//   sqlite3 shell in a transaction) is waited for briefly, then reported.
constexpr int kBusyTimeoutMs = 250;

constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"  // 0 int32, 1 string
    " value NOT NULL"
    ") WITHOUT ROWID";

// string_view::data() may be null for an empty view; SQLite would bind that as NULL.
const char* TextPtr(std::string_view s) { return s.data() ? s.data() : ""; }

std::string Quoted(const std::filesystem::path& p) {
    std::string q = p.string();
    q.insert(q.begin(), '"');
    q.push_back('"');
    return q;
}

}  // namespace

struct KeyValueStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* all = nullptr;
    size_t errors = 0;
    std::string lastError;
    int groupDepth = 0;
    bool flushAfterGroup = false;

    ~Impl() {
        for (sqlite3_stmt* s : {get, set, has, del, delAll, all}) sqlite3_finalize(s);
        if (db) sqlite3_close_v2(db);
    }

    void Fail(std::string_view what, std::string_view key) {
        ++errors;
        lastError = std::string(what) + (key.empty() ? std::string() : " \"" + std::string(key) + "\"") +
                    " failed: " + sqlite3_errmsg(db);
    }

    // Runs one write statement with the key bound as ?1.
    void RunWrite(sqlite3_stmt* s, std::string_view what, std::string_view key) {
        if (sqlite3_step(s) != SQLITE_DONE) Fail(what, key);
        sqlite3_reset(s);
    }

    bool Prepare(const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    }

    // Empty when ok; otherwise the cause, for the one-sentence error of Open.
    std::string Setup(bool inMemory) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (!inMemory && sqlite3_db_readonly(db, "main") == 1) return "the file is read-only";

        // Read the whole file once before changing anything: a foreign or damaged file is
        // reported and left untouched. The store is small, so this costs little.
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        std::string firstRow;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            if (rc == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(check, 0);
                firstRow = t ? reinterpret_cast<const char*>(t) : "";
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(check);
        switch (rc & 0xff) {
            case SQLITE_OK: break;
            case SQLITE_NOTADB: return "it is not a database file (damaged or foreign data)";
            case SQLITE_CORRUPT: return "the database file is damaged";
            case SQLITE_BUSY:
            case SQLITE_LOCKED: return "it is locked by another process";
            default: return std::string("it cannot be read (") + sqlite3_errmsg(db) + ")";
        }
        if (firstRow != "ok") return "the database file is damaged (" + firstRow + ")";

        if (!inMemory) {
            // WAL needs shared memory; on a file system without it SQLite keeps its
            // rollback journal, which is as safe, only slower. Not an error.
            rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return std::string("it cannot be prepared for writing (") + sqlite3_errmsg(db) + ")";
        }
        rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if ((rc & 0xff) == SQLITE_BUSY) return "it is locked by another process";
            return std::string("it cannot be written (") + sqlite3_errmsg(db) + ")";
        }
        const bool ok = Prepare("SELECT type, value FROM kv WHERE key = ?1", &get) &&
                        Prepare("INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
                                "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                &set) &&
                        Prepare("SELECT 1 FROM kv WHERE key = ?1", &has) &&
                        Prepare("DELETE FROM kv WHERE key = ?1", &del) && Prepare("DELETE FROM kv", &delAll) &&
                        Prepare("SELECT key, type, value FROM kv ORDER BY key", &all);
        if (!ok) return std::string("its table has an unexpected layout (") + sqlite3_errmsg(db) + ")";
        return {};
    }
};

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}
KeyValueStore::~KeyValueStore() = default;

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& file, std::string* error) {
    std::string local;
    std::string& err = error ? *error : local;
    err.clear();
    const auto fail = [&](const std::string& cause) {
        err = "The key-value store " + Quoted(file) + " cannot be used: " + cause + ".";
        return nullptr;
    };
    if (file.empty()) return fail("no file name was given");

    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return fail("the path is a folder, not a file");
    const auto parent = file.parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        std::filesystem::create_directories(parent, ec);
        if (ec) return fail("its folder cannot be created (" + ec.message() + ")");
    }

    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    Impl& impl = *store->impl_;
    const int rc = sqlite3_open_v2(file.c_str(), &impl.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const std::string cause = impl.db ? sqlite3_errmsg(impl.db) : sqlite3_errstr(rc);
        return fail("it cannot be opened (" + cause + ")");
    }
    const std::string cause = impl.Setup(false);
    if (!cause.empty()) return fail(cause);
    store->path_ = file;
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    Impl& impl = *store->impl_;
    // An in-memory database cannot fail to open short of running out of memory, where
    // nothing sensible is left to do.
    if (sqlite3_open_v2(":memory:", &impl.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !impl.Setup(true).empty()) {
        std::fprintf(stderr, "KeyValueStore: cannot create an in-memory store\n");
        std::abort();
    }
    return store;
}

bool KeyValueStore::MoveAside(const std::filesystem::path& file, std::string* newName, std::string* error) {
    namespace fs = std::filesystem;
    std::string local;
    std::string& err = error ? *error : local;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) {
        err = "The key-value store " + Quoted(file) + " cannot be set aside: it does not exist.";
        return false;
    }
    // The wall clock only names the file; nothing in the game depends on it.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = file.string() + ".corrupt-" + stamp;
    std::string target;
    for (int n = 1; n < 1000 && target.empty(); ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        if (!fs::exists(fs::symlink_status(candidate, ec)) && !fs::exists(fs::symlink_status(candidate + "-wal", ec)) &&
            !fs::exists(fs::symlink_status(candidate + "-shm", ec)))
            target = candidate;
    }
    if (target.empty()) {
        err = "The key-value store " + Quoted(file) + " cannot be set aside: no free name was found.";
        return false;
    }
    // Companions first: a log left behind next to a new, empty store would be replayed
    // into it on the next open.
    std::vector<std::pair<std::string, std::string>> moved;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = file.string() + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, target + suffix, ec);
        if (ec) {
            const std::string why = ec.message();
            for (auto& [a, b] : moved) fs::rename(b, a, ec);
            err = "The key-value store " + Quoted(file) + " cannot be set aside: " + from + " cannot be renamed (" + why +
                  ").";
            return false;
        }
        moved.emplace_back(from, target + suffix);
    }
    fs::rename(file, target, ec);
    if (ec) {
        const std::string why = ec.message();
        for (auto& [a, b] : moved) fs::rename(b, a, ec);
        err = "The key-value store " + Quoted(file) + " cannot be set aside: it cannot be renamed (" + why + ").";
        return false;
    }
    if (newName) *newName = target;
    err.clear();
    return true;
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
    sqlite3_stmt* s = impl_->get;
    sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    int32_t result = defaultValue;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_int(s, 0) == kTypeInt && sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 1);
            // A value edited outside the program may not fit; it reads as the default.
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                result = static_cast<int32_t>(v);
        }
    } else if (rc != SQLITE_DONE) {
        impl_->Fail("GetInt", key);
    }
    sqlite3_reset(s);
    return result;
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) {
    sqlite3_stmt* s = impl_->set;
    sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, kTypeInt);
    sqlite3_bind_int(s, 3, value);
    impl_->RunWrite(s, "SetInt", key);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    sqlite3_stmt* s = impl_->get;
    sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    std::string result(defaultValue);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_int(s, 0) == kTypeString) {
            const unsigned char* t = sqlite3_column_text(s, 1);
            result.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
        }
    } else if (rc != SQLITE_DONE) {
        impl_->Fail("GetString", key);
    }
    sqlite3_reset(s);
    return result;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    sqlite3_stmt* s = impl_->set;
    sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, kTypeString);
    sqlite3_bind_text(s, 3, TextPtr(value), static_cast<int>(value.size()), SQLITE_STATIC);
    impl_->RunWrite(s, "SetString", key);
}

bool KeyValueStore::HasKey(std::string_view key) const {
    sqlite3_stmt* s = impl_->has;
    sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->Fail("HasKey", key);
    sqlite3_reset(s);
    return rc == SQLITE_ROW;
}

void KeyValueStore::DeleteKey(std::string_view key) {
    sqlite3_stmt* s = impl_->del;
    sqlite3_bind_text(s, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
    impl_->RunWrite(s, "DeleteKey", key);
}

void KeyValueStore::DeleteAll() { impl_->RunWrite(impl_->delAll, "DeleteAll", ""); }

void KeyValueStore::Flush() {
    if (path_.empty()) return;  // in memory: nothing to make durable
    if (impl_->groupDepth > 0) {
        impl_->flushAfterGroup = true;
        return;
    }
    const int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // SQLITE_OK also when the file is not in WAL mode: then every commit was synced already.
    if (rc != SQLITE_OK) impl_->Fail("Flush", "");
}

std::vector<std::pair<std::string, KeyValueStore::Value>> KeyValueStore::All() const {
    std::vector<std::pair<std::string, Value>> out;
    sqlite3_stmt* s = impl_->all;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        const bool isInt = sqlite3_column_int(s, 1) == kTypeInt && sqlite3_column_type(s, 2) == SQLITE_INTEGER;
        const sqlite3_int64 v = isInt ? sqlite3_column_int64(s, 2) : 0;
        if (isInt && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
            out.emplace_back(std::move(key), static_cast<int32_t>(v));
        } else {
            // Strings, and anything a foreign writer left, are listed as their text.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            out.emplace_back(std::move(key), std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 2))));
        }
    }
    if (rc != SQLITE_DONE) impl_->Fail("All", "");
    sqlite3_reset(s);
    return out;
}

size_t KeyValueStore::errorCount() const { return impl_->errors; }
const std::string& KeyValueStore::lastError() const { return impl_->lastError; }

}  // namespace eng

namespace eng {

KeyValueStore::Transaction::Transaction(KeyValueStore& store) : store_(&store) { store_->BeginGroup(); }
KeyValueStore::Transaction::~Transaction() { store_->EndGroup(); }

void KeyValueStore::BeginGroup() {
    if (impl_->groupDepth++ > 0) return;
    char* msg = nullptr;
    if (sqlite3_exec(impl_->db, "BEGIN IMMEDIATE", nullptr, nullptr, &msg) != SQLITE_OK) impl_->Fail("Begin", "");
    sqlite3_free(msg);
}

void KeyValueStore::EndGroup() {
    if (impl_->groupDepth == 0 || --impl_->groupDepth > 0) return;
    char* msg = nullptr;
    if (sqlite3_get_autocommit(impl_->db) == 0 &&
        sqlite3_exec(impl_->db, "COMMIT", nullptr, nullptr, &msg) != SQLITE_OK) {
        impl_->Fail("Commit", "");
        sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_free(msg);
    if (impl_->flushAfterGroup) {
        impl_->flushAfterGroup = false;
        Flush();
    }
}

}  // namespace eng
