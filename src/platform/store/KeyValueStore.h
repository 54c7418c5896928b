#pragma once
// The key-value store every system persists into: int32 and string values by key, on
// SQLite. Every set is committed before it returns (a killed process loses nothing that
// was set), unless commits are deferred (BeginFrame/EndFrame: the engine's frames commit
// their sets together, at the end of a frame that loads a scene or within 10 s); Flush
// commits what waits and makes it durable against power loss. A set that cannot
// be committed (disk full, I/O error) is kept in memory, read back as set, and tried again
// with the next commit, at Retry and at Flush (the engine tries at each frame end): once
// there is room again nothing is lost, and uncommitted() tells whether anything is
// waiting. A value of the wrong type reads as the default. Bound parameters only. Reads
// are answered from memory once a key has been read or written; a write through another
// store of this process on the same file makes the others read the file again. (A
// second process writing the file while this one runs is not a case the program has: it
// is reported as a lock, see below.)
//
// The store knows its own file: an SQLite application id in the header (set on a new file,
// and on a file of an earlier version that holds only the store's table). A database of
// another program is one that cannot be used.
//
// A store file that cannot be used (not a database, another program's database, damaged,
// locked by another process, read-only, or a path that cannot be opened) is never
// repaired, replaced or written to
// (SQLite may only drop a "-wal" log beside it that holds no valid entry): Open returns
// null and one sentence naming the file and the cause. What happens next is
// the caller's decision. The program's answer is: report the sentence and stop, leaving
// the file as it is. A player or developer who wants a fresh start can have the file set
// aside with MoveAside, which renames it (and its "-wal"/"-shm" companions) to
// "<name>.corrupt-YYYYMMDD-HHMMSS" (UTC; "-2", "-3"... added if that name is taken), so
// the old data stays on disk for inspection and a new, empty store is created by the
// next Open. Nothing is ever overwritten or deleted.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class KeyValueStore {
public:
    using Value = std::variant<int32_t, std::string>;

    // Opens (creating if needed, with its folder) the store file. On failure returns
    // null and sets *error to one clear sentence naming the file and the cause.
    static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file, std::string* error);
    // Open for a scratch store (see SetSyncs), one from the start: SetSyncs(false), and the
    // file held by this connection alone while it is open (SQLite's exclusive locking: no
    // lock taken and dropped for each read or commit, no shared-memory index beside the
    // log). Until it closes, no other store of this process or of another can open the
    // file: that Open reports it locked.
    static std::unique_ptr<KeyValueStore> OpenScratch(const std::filesystem::path& file, std::string* error);
    static std::unique_ptr<KeyValueStore> OpenInMemory();
    // Renames an unusable store file and its companions out of the way (see above).
    // *newName receives the new path of the main file. False (and *error) when the file
    // does not exist or cannot be renamed. It does not look inside: `zindle set-aside-store`
    // first opens the store and refuses one that can be used.
    static bool MoveAside(const std::filesystem::path& file, std::string* newName, std::string* error = nullptr);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    void SetInt(std::string_view key, int32_t value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    void Flush();

    // The key's value as the file holds it, as another store of the file would read it:
    // writes deferred in frames are committed first (as that store's read would have them
    // be), what cannot be committed is not read. What a relaunch would find. The default
    // when the key is absent, of the other type, or the read fails (not counted: nothing
    // the game acts on).
    int32_t CommittedInt(std::string_view key, int32_t defaultValue = 0) const;
    std::string CommittedString(std::string_view key, std::string_view defaultValue = "") const;

    // Every entry, ordered by key (for `zindle prefs` and tests).
    std::vector<std::pair<std::string, Value>> All() const;
    // Told of every write as the readers see it from then on (a set with its value, a
    // deleted key, every key deleted), committed or not: a running digest of the entries
    // (a session recording's) needs no reading back. One observer; empty removes it.
    enum class WriteKind : uint8_t { Set, Delete, DeleteAll };
    using WriteObserver = std::function<void(WriteKind kind, std::string_view key, const Value* value)>;
    void SetWriteObserver(WriteObserver fn);
    const std::filesystem::path& path() const { return path_; }

    // A write or read that failed after a successful Open (disk full, I/O error, the file
    // locked by another process for too long). A failed read returns the default; a
    // failed write stays pending (see above). These let the engine report it; retries
    // that fail again are not counted anew.
    size_t errorCount() const;
    const std::string& lastError() const;
    // Commits what is pending; true when nothing is left uncommitted.
    bool Retry();
    // Commits what waits now, in a frame too: whatever money depends on (a grant's count,
    // the won level it pays for) is on disk before the request that spends it leaves, so
    // a kill cannot pay twice. The WAL commit is enough against a killed process; Flush
    // adds the sync against power loss. True when nothing is left uncommitted; false
    // inside a Transaction (a group lands whole, at its end) or when the commit failed.
    bool Commit();
    // Run before every commit that writes the file (those of frames, Flush, groups,
    // Commit, a set outside a frame): the engine writes the call logs' buffered lines
    // there, so the store never records more than they hold. It must not use the store.
    void SetBeforeCommit(std::function<void()> fn);
    // Entries set (or deleted) but not on disk yet.
    size_t uncommitted() const;
    // The last commit failed: what is uncommitted waits for room, not for a commit point.
    bool failing() const;
    // The last commit failed for want of space.
    bool diskFull() const;

    // Deferred commits, for a frame loop (the engine's). Between BeginFrame and EndFrame a
    // set or delete outside a Transaction is read back at once but left to be committed
    // later, together with every other write made meanwhile (one commit instead of one per
    // write). EndFrame commits what waits when CommitDue: `checkpoint` differs from the
    // previous frame's (the engine passes its scene load count: a level starts or ends
    // there), the writes have waited kMaxDeferredFrames frames, or the last commit failed
    // (tried again each frame). What waits is also committed by Retry, Flush, the end of a
    // Transaction, a write made outside a frame, the store's destruction, and as soon as
    // another store of this process on the same file reads or writes. A killed process
    // loses only what waits. A failure of that commit is counted and named after the last
    // deferred write, as an immediate commit of it would have been. A store no one calls
    // BeginFrame on commits every set at once.
    static constexpr int kMaxDeferredFrames = 600;  // 10 s at 60 frames a second
    void BeginFrame();
    void EndFrame(uint64_t checkpoint);
    bool CommitDue(uint64_t checkpoint) const;
    // Commits made to the file (each one SQLite transaction), for tests and benchmarks.
    uint64_t commitCount() const;

    // A scratch store (a simulated player's, thrown away after the run) need not survive a
    // power cut: Flush then commits what waits, as always, but never syncs. Commits are
    // the same either way, so is everything read back; only an OS crash could lose more.
    // Its log is folded into the file when it closes (a quick open next time).
    void SetSyncs(bool sync);
    // Syncs Flush made (of the log, and of its folder), for tests.
    uint64_t syncCount() const;

    // Groups sets that belong together (a day check that renews a reward day) into one
    // commit: a kill before the guard ends loses the whole group and leaves the old state,
    // never half of it; a failed commit keeps the whole group pending. Guards nest; the outermost one commits when it goes out of scope.
    // A Flush inside the group runs after that commit.
    class Transaction {
    public:
        explicit Transaction(KeyValueStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        KeyValueStore* store_;
    };

private:
    static std::unique_ptr<KeyValueStore> OpenFile(const std::filesystem::path& file, std::string* error,
                                                   bool exclusive);
    void BeginGroup();
    void EndGroup();
    KeyValueStore();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path path_;
};

}  // namespace eng
