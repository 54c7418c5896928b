// KeyValueStore: int32 and text values by key on SQLite, committed at once or, in frames,
// at a commit point.
//
// Sections:
//   helpers                         Quoted
//   Impl                            the file registry (stores of one file see each other's writes),
//                                   statements, the read cache, pending and deferred writes
//   opening                         Open, OpenInMemory, MoveAside
//   values                          GetInt, SetInt, GetString, SetString, HasKey, DeleteAll; frames
//   durability                      Flush, All
//   groups                          Transaction, BeginGroup, EndGroup, retry of what is pending

#include "platform/store/KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <system_error>
#include <unordered_map>

#include "platform/store/ScratchVfs.h"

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
//   grow without bound. Flush syncs the log file once: a committed frame in a synced log
//   is recovered after a power loss like one in the database file, so a checkpoint (three
//   syncs and a copy) would only cost more. The folder is synced too when this run
//   created the log, so the log's own name survives.
// - No checkpoint when the store closes: the log stays beside the file with its synced
//   header, so the next run neither creates it again (a folder sync) nor writes a new
//   header (a sync); the automatic checkpoint still bounds it. What it holds is as safe
//   as in the database file: every reader of the file recovers it.
// - A new, empty file is set up (log mode, table) with synchronous=OFF: there is nothing
//   yet to lose, and a power loss leaves an empty or a whole store, never a damaged one.
// - busy_timeout: another process holding the file (a second copy of the program, a
//   sqlite3 shell in a transaction) is waited for briefly, then reported.
constexpr int kBusyTimeoutMs = 250;

// The store's mark in the database header ("ZNDL"): a file without it that holds any
// table but the store's own is another program's database, never written to.
constexpr int64_t kApplicationId = 0x5A4E444C;
const char* const kSetApplicationId = "PRAGMA application_id = 1515078732";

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
    // The stores of this process by file: a count of the writes made through any of them
    // (a store whose count is behind drops what it read), and the stores holding deferred
    // writes (committed before another store of the file reads or writes).
    struct SharedFile {
        uint64_t version = 0;
        std::vector<Impl*> deferring;
    };
    static std::shared_ptr<SharedFile> FileVersion(const std::filesystem::path& file) {
        static std::map<std::string, std::weak_ptr<SharedFile>> versions;
        std::error_code ec;
        std::string key = std::filesystem::weakly_canonical(file, ec).string();
        if (ec || key.empty()) key = file.string();
        for (auto it = versions.begin(); it != versions.end();)
            it = it->second.expired() ? versions.erase(it) : std::next(it);
        std::weak_ptr<SharedFile>& slot = versions[key];
        if (auto v = slot.lock()) return v;
        auto v = std::make_shared<SharedFile>();
        slot = v;
        return v;
    }

    // What a key holds, as the readers see it: absent, an int32, a string, or a row that
    // reads as the default either way (a foreign type, an int out of range, a non-number).
    struct Cached {
        enum class Kind : uint8_t { Absent, Int, String, Other } kind = Kind::Absent;
        int32_t i = 0;
        std::string s;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
    };
    // Filled on first read and by every successful write; a failed write or a rolled-back
    // group drops everything (the file decides again).
    std::unordered_map<std::string, Cached, KeyHash, std::equal_to<>> cache;
    std::shared_ptr<SharedFile> fileVersion;  // null in memory: no other store sees it
    uint64_t seenVersion = 0;

    // Writes made but not committed yet: those of an open group, and those whose commit
    // failed (disk full...), kept to be tried again. Readers see them already. A value
    // of kind Absent is a delete; `wipe` a DeleteAll that comes before them.
    std::map<std::string, Cached, std::less<>> pending;
    bool wipe = false;
    bool failing = false;  // the last commit failed
    int failedCode = SQLITE_OK;
    bool logNamed = false;   // the log existed when the store opened, or the folder was synced since
    bool syncs = true;       // false: a scratch store (SetSyncs)
    bool exclusive = false;  // the file is this connection's alone (OpenScratch)
    std::string logFile;     // its -wal, when exclusive
    uint64_t syncsMade = 0;

    // Deferred commits (see BeginFrame): writes since the last commit attempt, the last
    // of them (to name a failure as an immediate commit would have), and whether this
    // store is listed in its file's `deferring`.
    bool deferring = false;
    bool deferredNew = false;
    bool listed = false;
    std::string deferredWhat, deferredKey;
    uint64_t commits = 0;
    uint64_t checkpoint = 0;  // EndFrame's, the last frame
    int deferredFrames = 0;   // frames ended with deferred writes waiting

    // Commits what other stores of this file deferred, then drops what was read if another
    // store of this process wrote the file since; what this one has not committed stays.
    void Sync() {
        if (!fileVersion) return;
        while (!fileVersion->deferring.empty()) {
            auto& list = fileVersion->deferring;
            auto other = std::find_if(list.begin(), list.end(), [this](Impl* i) { return i != this; });
            if (other == list.end()) break;
            (*other)->Commit("", "");  // unlists it
        }
        if (fileVersion->version != seenVersion) {
            cache.clear();
            for (const auto& [k, v] : pending) cache.emplace(k, v);
            seenVersion = fileVersion->version;
        }
    }
    // A write through this store: the others must read again; this one stays current.
    void Wrote() {
        if (fileVersion) seenVersion = ++fileVersion->version;
    }
    void List() {
        if (listed || !fileVersion) return;
        listed = true;
        fileVersion->deferring.push_back(this);
    }
    void Unlist() {
        if (!listed) return;
        listed = false;
        auto& list = fileVersion->deferring;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // A write outside a group: committed now, or, in a frame, left for a commit point.
    void CommitOrDefer(std::string_view what, std::string_view key) {
        if (groupDepth > 0) return;
        if (!deferring) {
            Commit(what, key);
            return;
        }
        deferredNew = true;
        deferredWhat.assign(what);
        deferredKey.assign(key);
        List();
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* all = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    size_t errors = 0;
    std::string lastError;
    std::function<void()> beforeCommit;
    WriteObserver observer;
    int groupDepth = 0;
    bool flushAfterGroup = false;

    ~Impl() {
        Unlist();
        for (sqlite3_stmt* s : {get, set, del, delAll, all, begin, commit}) sqlite3_finalize(s);
        if (db && exclusive && !syncs)
            ScratchVfs::CloseFolded(db, logFile);
        else if (db)
            sqlite3_close_v2(db);
    }

    void Fail(std::string_view what, std::string_view key) {
        ++errors;
        lastError = std::string(what) + (key.empty() ? std::string() : " \"" + std::string(key) + "\"") +
                    " failed: " + sqlite3_errmsg(db);
    }

    // One statement for one pending entry; true when it was done.
    bool WriteOne(const std::string& key, const Cached& v) {
        sqlite3_stmt* st = v.kind == Cached::Kind::Absent ? del : set;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (v.kind == Cached::Kind::Int) {
            sqlite3_bind_int(st, 2, kTypeInt);
            sqlite3_bind_int(st, 3, v.i);
        } else if (v.kind == Cached::Kind::String) {
            sqlite3_bind_int(st, 2, kTypeString);
            sqlite3_bind_text(st, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
        }
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        return done;
    }

    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // A prepared statement without rows; the error stays readable through sqlite3_errmsg.
    static bool Run(sqlite3_stmt* st) {
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        return done;
    }

    // Commits everything pending: one entry as one statement, more as one transaction, so
    // a failure leaves the file as it was and every entry still pending. `what` names the
    // call for the error (empty: a retry, which does not count as a new error).
    bool Commit(std::string_view what, std::string_view key) {
        Unlist();
        // Deferred writes are named as their own commit would have named them: a retry
        // that fails again is not counted anew, a first failure is.
        std::string deferredName[2];
        if (deferredNew && what.empty()) {
            deferredName[0].swap(deferredWhat);
            deferredName[1].swap(deferredKey);
            what = deferredName[0];
            key = deferredName[1];
        }
        deferredNew = false;
        deferredFrames = 0;
        if (pending.empty() && !wipe) return true;
        // The call logs go first: the store never holds more than they tell.
        if (beforeCommit) beforeCommit();
        Sync();
        ++commits;
        bool ok;
        if (pending.size() == 1 && !wipe) {
            ok = WriteOne(pending.begin()->first, pending.begin()->second);
        } else {
            ok = Run(begin);
            if (ok && wipe) {
                ok = sqlite3_step(delAll) == SQLITE_DONE;
                sqlite3_reset(delAll);
            }
            for (auto it = pending.begin(); ok && it != pending.end(); ++it) ok = WriteOne(it->first, it->second);
            if (ok) ok = Run(commit);
            if (!ok && sqlite3_get_autocommit(db) == 0) {
                // The error's message, not the rollback's, is the one to report.
                const std::string message = sqlite3_errmsg(db);
                const int code = sqlite3_extended_errcode(db);
                Exec("ROLLBACK");
                Failed(what, key, message, code);
                return false;
            }
        }
        Wrote();
        if (!ok) {
            Failed(what, key, sqlite3_errmsg(db), sqlite3_extended_errcode(db));
            return false;
        }
        pending.clear();
        wipe = false;
        failing = false;
        failedCode = SQLITE_OK;
        return true;
    }

    void Failed(std::string_view what, std::string_view key, const std::string& message, int code) {
        failing = true;
        failedCode = code;
        if (what.empty()) return;
        ++errors;
        lastError =
            std::string(what) + (key.empty() ? std::string() : " \"" + std::string(key) + "\"") + " failed: " + message;
    }

    // A write: seen by readers at once, committed now or at the end of the open group.
    void Write(std::string_view what, std::string_view key, Cached value) {
        Sync();
        auto it = cache.find(key);
        if (it == cache.end()) it = cache.emplace(std::string(key), Cached{}).first;
        it->second = value;
        auto p = pending.find(key);
        if (p == pending.end())
            pending.emplace(std::string(key), std::move(value));
        else
            p->second = std::move(value);
        CommitOrDefer(what, key);
    }

    // The key's entry, read from the file when it is not known yet. Null when the read
    // failed (counted): the caller answers with its default and nothing is kept.
    const Cached* Lookup(std::string_view key, const char* what) {
        Sync();
        if (auto it = cache.find(key); it != cache.end()) return &it->second;
        if (wipe) return &cache.emplace(std::string(key), Cached{}).first->second;  // gone, not committed yet
        Cached c;
        if (!ReadFile(key, c, what)) return nullptr;
        return &cache.emplace(std::string(key), std::move(c)).first->second;
    }

    // What another store of this file makes this one do before it reads the file: the
    // writes deferred in frames are committed (a failure counted as theirs).
    void CommitDeferred() {
        if (listed) Commit("", "");
    }

    // The key's row as the file holds it; false when the read failed (counted as a failed
    // `what` when one is named).
    bool ReadFile(std::string_view key, Cached& c, const char* what) {
        sqlite3_stmt* st = get;
        sqlite3_bind_text(st, 1, TextPtr(key), static_cast<int>(key.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const int type = sqlite3_column_int(st, 0);
            c.kind = Cached::Kind::Other;
            if (type == kTypeInt && sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(st, 1);
                // A value edited outside the program may not fit; it reads as the default.
                if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                    c.kind = Cached::Kind::Int;
                    c.i = static_cast<int32_t>(v);
                }
            } else if (type == kTypeString) {
                const unsigned char* t = sqlite3_column_text(st, 1);
                c.kind = Cached::Kind::String;
                c.s.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
            }
        } else if (rc != SQLITE_DONE && what) {
            Fail(what, key);
        }
        sqlite3_reset(st);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    bool Prepare(const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    }

    // Empty when ok; otherwise the cause, for the one-sentence error of Open.
    std::string Setup(bool inMemory, bool fresh, bool exclusive = false) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (!inMemory && sqlite3_db_readonly(db, "main") == 1) return "the file is read-only";
        // Before the first read: only then does the log's index live in this process's memory
        // instead of a shared file, and the locks, once taken, stay until the store closes.
        if (exclusive && !Exec("PRAGMA locking_mode=EXCLUSIVE"))
            return std::string("it cannot be opened (") + sqlite3_errmsg(db) + ")";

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
            case SQLITE_OK:
                break;
            case SQLITE_NOTADB:
                return "it is not a database file (damaged or foreign data)";
            case SQLITE_CORRUPT:
                return "the database file is damaged";
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return "it is locked by another process";
            default:
                return std::string("it cannot be read (") + sqlite3_errmsg(db) + ")";
        }
        if (firstRow != "ok") return "the database file is damaged (" + firstRow + ")";
        bool adopt = false;
        if (!inMemory) {
            const std::string foreign = Recognise(&adopt);
            if (!foreign.empty()) return foreign;
        }

        if (!inMemory) {
            if (fresh) rc = sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
            // WAL needs shared memory; on a file system without it SQLite keeps its
            // rollback journal, which is as safe, only slower. Not an error.
            if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return std::string("it cannot be prepared for writing (") + sqlite3_errmsg(db) + ")";
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        if (fresh) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && !fresh) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if ((rc & 0xff) == SQLITE_BUSY) return "it is locked by another process";
            return std::string("it cannot be written (") + sqlite3_errmsg(db) + ")";
        }
        const bool ok = Prepare("SELECT type, value FROM kv WHERE key = ?1", &get) &&
                        Prepare(
                            "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                            &set) &&
                        Prepare("DELETE FROM kv WHERE key = ?1", &del) && Prepare("DELETE FROM kv", &delAll) &&
                        Prepare("SELECT key, type, value FROM kv ORDER BY key", &all) &&
                        Prepare("BEGIN IMMEDIATE", &begin) && Prepare("COMMIT", &commit);
        if (!ok) return std::string("its table has an unexpected layout (") + sqlite3_errmsg(db) + ")";
        if (adopt && !Exec(kSetApplicationId)) return std::string("it cannot be written (") + sqlite3_errmsg(db) + ")";
        return {};
    }

    // Empty when the file is this store's own: its application id, or (a new file, or one
    // written before the id was set) no table at all or only the key-value table, which
    // *adopt then marks with the id. Anything else is another program's database, which is
    // left untouched.
    std::string Recognise(bool* adopt) {
        int64_t id = -1;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            id = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        if (id == kApplicationId) return {};
        if (id != 0) return "it is not this game's store (a database of another program)";
        std::vector<std::string> names;
        if (sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                names.push_back(std::string(type ? type : "") + " " + (name ? name : ""));
            }
        }
        sqlite3_finalize(st);
        // WITHOUT ROWID tables keep their key in an automatic index.
        const bool ours = std::all_of(names.begin(), names.end(), [](const std::string& n) {
            return n == "table kv" || n == "index sqlite_autoindex_kv_1";
        });
        if (!ours) return "it is not this game's store (a database of another program)";
        if (!names.empty()) {
            sqlite3_stmt* probe = nullptr;
            const bool layout =
                sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv LIMIT 0", -1, &probe, nullptr) == SQLITE_OK;
            sqlite3_finalize(probe);
            if (!layout) return "it is not this game's store (a database of another program)";
        }
        *adopt = true;
        return {};
    }
};

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}
KeyValueStore::~KeyValueStore() {
    if (impl_->deferredNew && impl_->groupDepth == 0) impl_->Commit("", "");
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& file, std::string* error) {
    return OpenFile(file, error, false);
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenScratch(const std::filesystem::path& file, std::string* error) {
    auto store = OpenFile(file, error, true);
    if (store) store->SetSyncs(false);
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenFile(const std::filesystem::path& file, std::string* error,
                                                       bool exclusive) {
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
    // A new or empty file is set up without syncs (see the top of the file).
    std::error_code sizeError;
    const bool missing = !std::filesystem::exists(file, sizeError);
    const bool fresh = !sizeError && (missing || std::filesystem::file_size(file, sizeError) == 0) && !sizeError;
    impl.logNamed = std::filesystem::exists(file.string() + "-wal", sizeError);
    // A scratch store's log frames go out in one write each (ScratchVfs).
    const int rc = sqlite3_open_v2(
        file.c_str(), &impl.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
        exclusive ? ScratchVfs::Name() : nullptr);
    if (rc != SQLITE_OK) {
        const std::string cause = impl.db ? sqlite3_errmsg(impl.db) : sqlite3_errstr(rc);
        return fail("it cannot be opened (" + cause + ")");
    }
    impl.exclusive = exclusive;
    impl.logFile = file.string() + "-wal";
    const std::string cause = impl.Setup(false, fresh, exclusive);
    if (!cause.empty()) return fail(cause);
    store->path_ = file;
    impl.fileVersion = Impl::FileVersion(file);
    impl.seenVersion = impl.fileVersion->version;
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    Impl& impl = *store->impl_;
    // An in-memory database cannot fail to open short of running out of memory, where
    // nothing sensible is left to do.
    if (sqlite3_open_v2(":memory:", &impl.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !impl.Setup(true, false).empty()) {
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
            err = "The key-value store " + Quoted(file) + " cannot be set aside: " + from + " cannot be renamed (" +
                  why + ").";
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
    const Impl::Cached* c = impl_->Lookup(key, "GetInt");
    return c && c->kind == Impl::Cached::Kind::Int ? c->i : defaultValue;
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) {
    Impl::Cached c;
    c.kind = Impl::Cached::Kind::Int;
    c.i = value;
    impl_->Write("SetInt", key, std::move(c));
    if (impl_->observer) {
        const Value v = value;
        impl_->observer(WriteKind::Set, key, &v);
    }
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Impl::Cached* c = impl_->Lookup(key, "GetString");
    if (c && c->kind == Impl::Cached::Kind::String) return c->s;
    return std::string(defaultValue);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Impl::Cached c;
    c.kind = Impl::Cached::Kind::String;
    c.s.assign(value);
    impl_->Write("SetString", key, std::move(c));
    if (impl_->observer) {
        const Value v = std::string(value);
        impl_->observer(WriteKind::Set, key, &v);
    }
}

int32_t KeyValueStore::CommittedInt(std::string_view key, int32_t defaultValue) const {
    impl_->CommitDeferred();
    Impl::Cached c;
    return impl_->ReadFile(key, c, nullptr) && c.kind == Impl::Cached::Kind::Int ? c.i : defaultValue;
}

std::string KeyValueStore::CommittedString(std::string_view key, std::string_view defaultValue) const {
    impl_->CommitDeferred();
    Impl::Cached c;
    if (impl_->ReadFile(key, c, nullptr) && c.kind == Impl::Cached::Kind::String) return std::move(c.s);
    return std::string(defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) const {
    const Impl::Cached* c = impl_->Lookup(key, "HasKey");
    return c && c->kind != Impl::Cached::Kind::Absent;
}

void KeyValueStore::DeleteKey(std::string_view key) {
    impl_->Write("DeleteKey", key, Impl::Cached{});
    if (impl_->observer) impl_->observer(WriteKind::Delete, key, nullptr);
}

void KeyValueStore::DeleteAll() {
    Impl& impl = *impl_;
    impl.Sync();
    impl.cache.clear();
    impl.pending.clear();
    impl.wipe = true;
    impl.CommitOrDefer("DeleteAll", "");
    if (impl.observer) impl.observer(WriteKind::DeleteAll, {}, nullptr);
}

bool KeyValueStore::Retry() { return impl_->Commit("", ""); }

bool KeyValueStore::Commit() {
    if (impl_->groupDepth > 0) return false;  // a group lands whole, at its end
    return impl_->Commit("", "");
}

void KeyValueStore::SetBeforeCommit(std::function<void()> fn) { impl_->beforeCommit = std::move(fn); }
void KeyValueStore::SetWriteObserver(WriteObserver fn) { impl_->observer = std::move(fn); }

size_t KeyValueStore::uncommitted() const { return impl_->pending.size() + (impl_->wipe ? 1 : 0); }
bool KeyValueStore::failing() const { return impl_->failing; }
bool KeyValueStore::diskFull() const { return impl_->failing && (impl_->failedCode & 0xff) == SQLITE_FULL; }
uint64_t KeyValueStore::commitCount() const { return impl_->commits; }
void KeyValueStore::SetSyncs(bool sync) {
    impl_->syncs = sync;
    if (path_.empty()) return;
    // SQLite's own syncs too (its automatic checkpoint's). A scratch store's log is folded
    // into the file when it closes, so the next run opens it without reading the log back.
    impl_->Exec(sync ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=OFF");
    // Held alone (OpenScratch), the store folds its log itself as it closes and keeps the file
    // whole, its header cleared (ScratchVfs::CloseFolded); shared, SQLite folds and empties it.
    const bool foldsItself = impl_->exclusive;
    sqlite3_db_config(impl_->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, sync || foldsItself ? 1 : 0, nullptr);
    // The log (and a shared index) stay for the next run: making files anew each run costs
    // more than the run's opening (a file system short of free inodes searches for one).
    int persist = sync ? 0 : 1;
    sqlite3_file_control(impl_->db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    impl_->Exec(sync || foldsItself ? "PRAGMA journal_size_limit=-1" : "PRAGMA journal_size_limit=0");
}
uint64_t KeyValueStore::syncCount() const { return impl_->syncsMade; }

void KeyValueStore::BeginFrame() { impl_->deferring = true; }

bool KeyValueStore::CommitDue(uint64_t checkpoint) const {
    const Impl& impl = *impl_;
    if (impl.groupDepth > 0 || (impl.pending.empty() && !impl.wipe)) return false;
    return impl.failing || checkpoint != impl.checkpoint || impl.deferredFrames + 1 >= kMaxDeferredFrames;
}

void KeyValueStore::EndFrame(uint64_t checkpoint) {
    Impl& impl = *impl_;
    const bool due = CommitDue(checkpoint);
    impl.deferring = false;
    impl.checkpoint = checkpoint;
    if (due)
        impl.Commit("", "");
    else if (impl.deferredNew)
        ++impl.deferredFrames;
}

void KeyValueStore::Flush() {
    if (path_.empty()) return;  // in memory: nothing to make durable
    Impl& impl = *impl_;
    if (impl.groupDepth > 0) {
        impl.flushAfterGroup = true;
        return;
    }
    impl.Commit("", "");  // what a disk had no room for yet is tried first
    if (!impl.syncs) return;
    sqlite3_file* wal = nullptr;
    // The log SQLite writes through; without one (not in WAL mode) every commit was synced.
    if (sqlite3_file_control(impl.db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) != SQLITE_OK || !wal ||
        !wal->pMethods)
        return;
    // Synced through a descriptor of our own: SQLite's own sync of the log would sync the
    // folder too, every run, though the log's name is new only when this run created it.
    const std::string logName = path_.string() + "-wal";
    const int fd = ::open(logName.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (synced) ++impl.syncsMade;
    if (!synced) {
        ++impl.errors;
        impl.lastError = "Flush failed: the log file cannot be synced";
        return;
    }
    if (!impl.logNamed) {
        impl.logNamed = true;
        const auto folder = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            if (::fsync(dir) == 0) ++impl.syncsMade;
            ::close(dir);
        }
    }
}

std::vector<std::pair<std::string, KeyValueStore::Value>> KeyValueStore::All() const {
    std::vector<std::pair<std::string, Value>> out;
    impl_->Sync();
    sqlite3_stmt* s = impl_->all;
    int rc = SQLITE_DONE;
    while (!impl_->wipe && (rc = sqlite3_step(s)) == SQLITE_ROW) {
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
    if (impl_->pending.empty()) return out;
    // What is not committed yet is part of the store as its readers see it.
    std::map<std::string, Value> merged(std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    for (const auto& [k, v] : impl_->pending) {
        if (v.kind == Impl::Cached::Kind::Absent)
            merged.erase(k);
        else if (v.kind == Impl::Cached::Kind::Int)
            merged[k] = v.i;
        else
            merged[k] = v.s;
    }
    return {std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end())};
}

size_t KeyValueStore::errorCount() const { return impl_->errors; }
const std::string& KeyValueStore::lastError() const { return impl_->lastError; }

}  // namespace eng

namespace eng {

KeyValueStore::Transaction::Transaction(KeyValueStore& store) : store_(&store) { store_->BeginGroup(); }
KeyValueStore::Transaction::~Transaction() { store_->EndGroup(); }

void KeyValueStore::BeginGroup() { ++impl_->groupDepth; }

void KeyValueStore::EndGroup() {
    Impl& impl = *impl_;
    if (impl.groupDepth == 0 || --impl.groupDepth > 0) return;
    // The group's writes are pending until now and go in one commit: a kill before this
    // point leaves the old state, a failure keeps all of them to be tried again.
    impl.Commit("Commit", "");
    if (impl.flushAfterGroup) {
        impl.flushAfterGroup = false;
        Flush();
    }
}

}  // namespace eng
