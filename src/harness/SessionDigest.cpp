/*
 * Condenses the state of a session into values that a recording and its replay can compare.
 * FrameCheck gives a byte for the moment, Checkpoint a 64-bit digest of the store and optionally
 * the data files, and Outputs a description of what is left at the end. From version 3 on, word
 * hashes and a running store sum kept by a write observer replace the byte-wise FNV-1a and the
 * full walk over the store. FrameCheck and Checkpoint remember what they saw last, so both sides
 * have to call them at the same points with the same arguments. Constants, order and piece sizes
 * are part of each version's result: changing one makes existing recordings of that version stop
 * matching.
 */
#include "harness/SessionDigest.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <variant>

#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/RecordingFormat.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"
#include "platform/store/KeyValueStore.h"

namespace fs = std::filesystem;
using eng::recording::Fnv1a;
using eng::recording::kWordSeed;
using eng::recording::WordHash;
using eng::recording::WordMix;

namespace {

// Continues the running hash h with the eight bytes of v, so calls can be nested and their order
// matters.
uint64_t Mix(uint64_t h, uint64_t v) {
    const std::string_view bytes(reinterpret_cast<const char*>(&v), sizeof v);
    return Fnv1a(bytes, h);
}

bool Volatile(const std::string& name) {
    // The debug log carries the window's own lines; SQLite's journals are not content.
    auto ends = [&](std::string_view s) {
        // The length test comes first because the subtraction would wrap for a name shorter than
        // the suffix. For "a.db-wal", 8 characters against 4, the comparison starts at position 4.
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    return name == "log.txt" || ends("-wal") || ends("-shm") || ends("-journal");
}

bool LooksLikeSqlite(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    // The length 16 is given explicitly because the header's last byte is a zero, which a view
    // built from the bare literal would drop. A file shorter than 16 bytes does not count as
    // SQLite.
    return in.gcount() == 16 && std::string_view(head, 16) == std::string_view("SQLite format 3\0", 16);
}

// Every row of every table, each row as typed text, sorted: the file's content apart
// from page layout, free space and journal salts.
std::string SqliteRows(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails, and it has to be closed too. The
        // word returned is then hashed in place of the rows.
        sqlite3_close(db);
        return "unreadable";
    }
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // If the prepare failed, st is null and finalizing it does nothing.
    sqlite3_finalize(st);
    for (const auto& t : tables) {
        std::string quoted = "\"";
        // Doubles a quote inside the name, as SQL identifiers require: a"b becomes "a""b".
        for (char c : t) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += '"';
        std::vector<std::string> rows;
        if (sqlite3_prepare_v2(db, ("SELECT * FROM " + quoted).c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    // The type is read before the blob, since fetching a blob may convert the
                    // value. Its digit goes in front, so the integer 5 (type 1) and the text "5"
                    // (type 3) give different rows.
                    const int type = sqlite3_column_type(st, i);
                    row += static_cast<char>('0' + type);
                    const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
                    // Asked after the blob, so that the length is that of the converted value. A
                    // NULL or an empty blob comes back as a null pointer and is written as an
                    // empty string.
                    const int n = sqlite3_column_bytes(st, i);
                    eng::recording::PutBytes(row, std::string_view(p ? p : "", p ? static_cast<size_t>(n) : 0));
                }
                rows.push_back(std::move(row));
            }
        }
        sqlite3_finalize(st);
        // SELECT without ORDER BY promises no order, so the rows are sorted to make equal contents
        // give equal text.
        std::sort(rows.begin(), rows.end());
        // Written even for a table without rows, so an empty table still shows in the result.
        eng::recording::PutBytes(out, t);
        for (const auto& r : rows) eng::recording::PutBytes(out, r);
    }
    sqlite3_close(db);
    return out;
}

// A file that cannot be opened and an empty one both give an empty string; `ok` tells them apart.
std::string ReadFile(const fs::path& p, bool* ok = nullptr) {
    std::ifstream in(p, std::ios::binary);
    if (ok) *ok = static_cast<bool>(in);
    std::string bytes;
    // In pieces, not a character at a time: the assets are read for their digest each run.
    char piece[64 << 10];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) bytes.append(piece, static_cast<size_t>(in.gcount()));
    return bytes;
}

}  // namespace

SessionDigest::SessionDigest(eng::Engine& engine, fs::path dataDir, uint32_t version)
    : engine_(engine), dataDir_(std::move(dataDir)), version_(version) {
    if (version_ >= 3) WatchStore();
}

// A digest of the store that can be updated one write at a time. It adds up the entries' digests,
// so the order of writes does not matter, and keeps each key's digest so that it can be taken out
// again. With digests 10 and 7 the sum is 17; when the second becomes 9, it is 17 - 7 + 9 = 19.
struct SessionDigest::StoreSum {
    std::map<std::string, uint64_t, std::less<>> entries;
    uint64_t sum = 0;

    // One entry's digest: its key, its type and its value.
    static uint64_t Entry(std::string_view key, const eng::KeyValueStore::Value& value) {
        // The tags 1 and 2 below keep an integer and a string under the same key apart. Integers
        // are widened with their sign, so -1 becomes 64 one bits.
        const uint64_t h = WordHash(key);
        if (const auto* i = std::get_if<int32_t>(&value))
            return WordMix(WordMix(h, 1), static_cast<uint64_t>(static_cast<int64_t>(*i)));
        return WordHash(std::get<std::string>(value), WordMix(h, 2));
    }
    void Set(std::string_view key, const eng::KeyValueStore::Value& value) {
        const uint64_t digest = Entry(key, value);
        auto it = entries.find(key);
        if (it == entries.end()) {
            entries.emplace(std::string(key), digest);
        } else {
            // Unsigned arithmetic wraps, so the sum stays exactly what adding up the current
            // entries afresh would give.
            sum -= it->second;
            it->second = digest;
        }
        sum += digest;
    }
    void Erase(std::string_view key) {
        // Deleting a key that is not there leaves the sum alone.
        if (auto it = entries.find(key); it != entries.end()) {
            sum -= it->second;
            entries.erase(it);
        }
    }
};

// Starts the sum from the entries already in the store, then follows its writes. The state is
// shared with the observer, which can therefore outlive this object.
void SessionDigest::WatchStore() {
    auto state = std::make_shared<StoreSum>();
    eng::KeyValueStore& store = engine_.store();
    for (const auto& [key, value] : store.All()) state->Set(key, value);
    store.SetWriteObserver(
        [state](eng::KeyValueStore::WriteKind kind, std::string_view key, const eng::KeyValueStore::Value* value) {
            switch (kind) {
                case eng::KeyValueStore::WriteKind::Set:
                    // A Set must come with a value, as it is dereferenced here; the other kinds do
                    // not look at it.
                    state->Set(key, *value);
                    break;
                case eng::KeyValueStore::WriteKind::Delete:
                    state->Erase(key);
                    break;
                case eng::KeyValueStore::WriteKind::DeleteAll:
                    // Entries and sum have to be cleared together, or a later Set of an old key
                    // would subtract a digest that is no longer in the sum.
                    state->entries.clear();
                    state->sum = 0;
                    break;
            }
        });
    storeSum_ = std::move(state);
    // Lets Checkpoint notice that the engine now has another store object.
    watched_ = &store;
}

// Mixes in the number of entries as well, so two stores whose digests happen to add up to the same
// sum still differ if their sizes do. Gives 0 while no store is watched.
uint64_t SessionDigest::StoreValue() const {
    if (!storeSum_) return 0;
    return WordMix(WordMix(kWordSeed, storeSum_->sum), storeSum_->entries.size());
}

// Owns the directory stream that ListDataFiles opens once and rewinds on later calls. ReadOn looks
// files up relative to its descriptor.
struct SessionDigest::DirHandle {
    DIR* dir = nullptr;
    ~DirHandle() {
        if (dir) closedir(dir);
    }
};

// The store's observer keeps its own state alive; the engine may be gone here.
SessionDigest::~SessionDigest() {
    // ReadOn keeps plain descriptors open between checkpoints, so they are closed by hand; those
    // of SQLite files are already -1.
    for (auto& [name, f] : followed_)
        if (f.fd >= 0) close(f.fd);
}

// Different states can share a byte, so a match in one frame does not prove that the states are
// equal.
uint8_t SessionDigest::FrameCheck() {
    if (version_ < 3) return LegacyFrameCheck();
    // The random source's position and each count times its own odd number: a change of
    // any one of them changes the sum. The position's high bits are its most random.
    const uint64_t position = engine_.random().position();
    // Shift and multiplication bind tighter than ^, so this is the position, its upper half and
    // the two products, all xored together.
    uint64_t h = (position ^ position >> 32) ^ engine_.objectCount() * 0x9e3779b97f4a7c15ull ^
                 engine_.pendingMessages() * 0xc2b2ae3d27d4eb4full;
    if (auto* bridge = engine_.Find<eng::JavaBridge>(); bridge && bridge->inProcess()) {
        const auto& log = bridge->inProcess()->callLog();
        // The last line is hashed again only when the line count has moved; in other frames the
        // remembered hash goes in unchanged.
        if (log.lineCount() != javaLines_) {
            javaLines_ = log.lineCount();
            javaLast_ = log.recent().empty() ? 0 : WordHash(log.recent().back());
        }
        h ^= javaLines_ * 0x165667b19e3779f9ull + javaLast_;
    }
    if (network_) h ^= network_->callLog().lineCount() * 0xd6e8feb86659fd93ull;
    // Folds 64 bits to 32, then 16, then 8, so that every byte of h reaches the result. For
    // 0x1200000000000034 the low 16 bits become 0x1234, and the byte returned is 0x34 ^ 0x12 =
    // 0x26.
    h ^= h >> 32;
    h ^= h >> 16;
    return static_cast<uint8_t>(h ^ (h >> 8));
}

uint8_t SessionDigest::LegacyFrameCheck() {
    // Draws from a copy: taking a number from the engine's own generator would change the game
    // being checked.
    eng::Random copy = engine_.random();
    uint64_t h = Mix(0xcbf29ce484222325ull, copy.NextU64());
    h = Mix(h, engine_.objectCount());
    h = Mix(h, engine_.pendingMessages());
    if (auto* bridge = engine_.Find<eng::JavaBridge>(); bridge && bridge->inProcess()) {
        const auto& log = bridge->inProcess()->callLog();
        if (log.lineCount() != javaLines_) {
            javaLines_ = log.lineCount();
            javaLast_ = log.recent().empty() ? 0 : Fnv1a(log.recent().back());
        }
        h = Mix(Mix(h, javaLines_), javaLast_);
    }
    if (network_) h = Mix(h, network_->callLog().lineCount());
    uint8_t b = 0;
    // Xors the eight bytes together, the same fold as in FrameCheck written as a loop.
    for (int i = 0; i < 8; ++i) b ^= static_cast<uint8_t>(h >> (8 * i));
    return b;
}

// Fills names_ with the top level of the data directory. When the directory cannot be opened, dir_
// stays null and the next call tries again.
bool SessionDigest::ListDataFiles() {
    names_.clear();
    if (!dir_) {
        DIR* d = opendir(dataDir_.c_str());
        if (!d) return false;  // not there yet
        dir_ = std::make_unique<DirHandle>();
        dir_->dir = d;
    }
    // Starts the listing over, so files made since the last call are seen.
    rewinddir(dir_->dir);
    while (const dirent* e = readdir(dir_->dir)) {
        // Some file systems do not report a type; ReadOn settles those names with S_ISREG.
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        names_.emplace_back(e->d_name);
        if (Volatile(names_.back())) names_.pop_back();
    }
    // readdir gives no fixed order, and Checkpoint chains the files' hashes in the order of this
    // list.
    std::sort(names_.begin(), names_.end());
    return true;
}

// Brings f.tail up to date with the file's present size. It needs dir_ open, so ListDataFiles has
// to succeed first. False means there is nothing to fold in; true is also returned for a file just
// found to be SQLite, which is why Checkpoint tests f.sqlite again afterwards.
bool SessionDigest::ReadOn(const std::string& name, Followed& f) {
    const int dir = dirfd(dir_->dir);
    struct stat st {};
    if (fstatat(dir, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto inode = static_cast<uint64_t>(st.st_ino);
    if (f.fd >= 0 && f.inode != inode) {
        close(f.fd);  // another file under the name: all of it is new
        f.fd = -1;
        f.tail = Tail{};
    }
    if (f.fd < 0) {
        // The descriptor stays open for later checkpoints, which then read just what was added.
        f.fd = openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC);
        if (f.fd < 0) return false;
        f.inode = inode;
        f.tail = Tail{};
    }
    if (!f.classified) {
        // A SQLite file is known by its header; a file too short for one is read as it is.
        char head[16];
        // With fewer than 16 bytes the question stays open: a file of 10 bytes is hashed as plain
        // for now and tested again at the next look.
        if (pread(f.fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)) {
            f.classified = true;
            f.sqlite = std::memcmp(head, "SQLite format 3\0", sizeof head) == 0;
        }
        if (f.sqlite) {
            close(f.fd);  // a store file: its rows count at the end, its pages do not
            f.fd = -1;
            return true;
        }
    }
    Tail& tail = f.tail;
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size < tail.size) tail = Tail{};  // rewritten shorter: all of it again
    if (tail.size == 0) tail.hash = kWordSeed;
    // In pieces from where the last look stopped: the same pieces in a replay.
    piece_.resize(64 << 10);
    while (tail.size < size) {
        // With 100 bytes digested and a size of 70000, the first piece is 65536 bytes and the
        // second the remaining 4364.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece_.size(), size - tail.size));
        const ssize_t got = pread(f.fd, piece_.data(), want, static_cast<off_t>(tail.size));
        // The size advances by what was really read, so bytes missed here are picked up by the
        // next checkpoint.
        if (got <= 0) break;
        tail.hash = WordHash(std::string_view(piece_.data(), static_cast<size_t>(got)), tail.hash);
        tail.size += static_cast<uint64_t>(got);
    }
    return true;
}

uint64_t SessionDigest::Checkpoint(bool withFiles) {
    if (version_ < 3) return LegacyCheckpoint();
    // If the engine's store was replaced, the sum would still describe the old one, so watching
    // starts again on the new one.
    if (watched_ != &engine_.store()) WatchStore();
    uint64_t h = WordMix(kWordSeed, StoreValue());
    // Files grow by appends (the call logs) or are rewritten whole (service state): the
    // bytes past what was digested before are folded in, all of them for a new file.
    if (dataDir_.empty() || !withFiles || !ListDataFiles()) return h;
    for (const auto& name : names_) {
        auto it = followed_.find(name);
        if (it == followed_.end()) it = followed_.emplace(name, Followed{}).first;
        Followed& f = it->second;
        // The first test spares known SQLite files a look at the disk; the last catches one that
        // ReadOn has just recognised.
        if (f.sqlite || !ReadOn(name, f) || f.sqlite) continue;
        // Takes in the name, the total size and the hash of everything read so far, so an
        // unchanged file still counts and a file that has gone changes the digest.
        h = WordMix(WordMix(WordHash(name, h), f.tail.size), f.tail.hash);
    }
    return h;
}

uint64_t SessionDigest::LegacyCheckpoint() {
    uint64_t h = 0xcbf29ce484222325ull;
    // The entries are chained into one hash, so the result depends on the order in which All()
    // gives them.
    for (const auto& [key, value] : engine_.store().All()) {
        h = Fnv1a(key, h);
        if (const auto* i = std::get_if<int32_t>(&value))
            h = Mix(h, static_cast<uint64_t>(static_cast<int64_t>(*i)));
        else
            h = Fnv1a(std::get<std::string>(value), Mix(h, 0x5a5a));
    }
    if (dataDir_.empty()) return h;
    // Files grow by appends (the call logs) or are rewritten whole (service state): the
    // bytes past what was hashed before are folded in, all of them when a file shrank.
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dataDir_, ec))
        if (e.is_regular_file(ec) && !Volatile(e.path().filename().string()))
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const fs::path p = dataDir_ / name;
        auto [it, fresh] = isSqlite_.try_emplace(name, false);
        // The header is looked at when a name is first met; the answer then holds for later
        // checkpoints.
        if (fresh) it->second = LooksLikeSqlite(p);
        if (it->second) continue;  // a store file: its rows count at the end, its pages do not
        const uint64_t size = fs::file_size(p, ec);
        // The file may have gone since it was listed; it is then left out of this digest.
        if (ec) continue;
        Tail& t = tails_[name];
        if (size < t.size) t = Tail{};
        if (size > t.size) {
            std::ifstream in(p, std::ios::binary);
            in.seekg(static_cast<std::streamoff>(t.size));
            std::string more(size - t.size, '\0');
            in.read(more.data(), static_cast<std::streamsize>(more.size()));
            // Cut to the bytes that really arrived, so the size and the hash of the tail describe
            // the same content.
            more.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
            // A hash of 0 marks a tail not yet started, which takes the FNV starting value.
            t.hash = Fnv1a(more, t.hash ? t.hash : 0xcbf29ce484222325ull);
            t.size += more.size();
        }
        h = Mix(Fnv1a(name, h), Mix(t.size, t.hash));
    }
    return h;
}

bool SessionDigest::List(const fs::path& dir, std::vector<std::string>& out, std::string* error) {
    out.clear();
    std::error_code ec;
    if (!fs::exists(dir, ec)) return true;  // a first launch: nothing there yet
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Skipped at the top level alone; a folder of the same name deeper down is listed. Without
        // the disable call the iterator would still descend into it.
        if (it.depth() == 0 && it->path().filename() == kScratchDir) {
            it.disable_recursion_pending();
            continue;
        }
        // Paths are relative and use forward slashes, so they do not depend on where the directory
        // lies.
        if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), dir, ec).generic_string());
    }
    if (ec) {
        if (error) *error = "Cannot list the data directory " + dir.string() + ": " + ec.message() + ".";
        return false;
    }
    std::sort(out.begin(), out.end());
    return true;
}

// Reads whole files into memory. On failure `out` may hold those read before the bad one, so it
// should be used only when the result is true.
bool SessionDigest::Snapshot(const fs::path& dir, std::vector<File>& out, std::string* error) {
    out.clear();
    std::vector<std::string> paths;
    if (!List(dir, paths, error)) return false;
    for (auto& path : paths) {
        bool ok = false;
        File f{path, ReadFile(dir / path, &ok)};
        if (!ok) {
            if (error) *error = "Cannot read " + (dir / path).string() + " for the recording.";
            return false;
        }
        out.push_back(std::move(f));
    }
    return true;
}

// Walks subfolders like List, but leaves out the names Volatile rejects and pairs each path with
// whether it is a SQLite file.
std::vector<std::pair<std::string, bool>> SessionDigest::DataFiles(const fs::path& dataDir) {
    std::vector<std::pair<std::string, bool>> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dataDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it.depth() == 0 && it->path().filename() == kScratchDir) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) || Volatile(it->path().filename().string())) continue;
        out.emplace_back(fs::relative(it->path(), dataDir, ec).generic_string(), LooksLikeSqlite(it->path()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

nlohmann::json SessionDigest::Outputs(const fs::path& dataDir, const eng::KeyValueStore& store, uint32_t version) {
    const bool words = version >= 3;
    nlohmann::json files = nlohmann::json::object();
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [name, sqlite] : DataFiles(dataDir)) {
        const fs::path p = dataDir / name;
        uint64_t size = 0, h = words ? kWordSeed : 0xcbf29ce484222325ull;
        if (sqlite) {
            const std::string rows = SqliteRows(p);
            // For a SQLite file this is the length of the row text, not the size on disk, which
            // may differ for equal contents.
            size = rows.size();
            h = words ? WordHash(rows) : Fnv1a(rows);
        } else {
            // A piece at a time: the call logs run to megabytes.
            std::ifstream in(p, std::ios::binary);
            std::string piece(64 << 10, '\0');
            // The last piece usually comes up short: read fails but gcount still tells its length,
            // so both tests are needed. A file of 150000 bytes comes as 65536, 65536 and 18928.
            while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
                const auto n = static_cast<size_t>(in.gcount());
                const std::string_view bytes(piece.data(), n);
                h = words ? WordHash(bytes, h) : Fnv1a(bytes, h);
                size += n;
            }
        }
        // Size and hash are kept in one string, so an empty file reads "0:" followed by the
        // untouched starting value in hex.
        files[name] = std::to_string(size) + ":" + eng::recording::Hex64(h);
    }
    // The store's entries themselves, so that a replay can name the first that differs.
    for (const auto& [key, value] : store.All()) {
        if (const auto* i = std::get_if<int32_t>(&value))
            entries[key] = *i;
        else
            entries[key] = std::get<std::string>(value);
    }
    return {{"files", files}, {"store", entries}};
}

// Wall time differs between runs of the same session, so it is left out of the comparison. The
// summary is taken by value, which leaves the caller's object whole.
std::string SessionDigest::SummaryText(nlohmann::json summary) {
    if (summary.is_object()) summary.erase("wall_seconds");
    return summary.dump();
}

uint64_t SessionDigest::AssetsDigest(const fs::path& root, uint32_t version) {
    std::vector<File> files;
    Snapshot(root, files, nullptr);
    if (version >= 3) {
        uint64_t h = kWordSeed;
        // Read from the inside out: path, then length, then bytes, in the sorted order Snapshot
        // gives. Renaming a file therefore changes the digest even if its content stays the same.
        for (const auto& f : files) h = WordHash(f.bytes, WordMix(WordHash(f.path, h), f.bytes.size()));
        return h;
    }
    uint64_t h = 0xcbf29ce484222325ull;
    for (const auto& f : files) h = Fnv1a(f.bytes, Mix(Fnv1a(f.path, h), f.bytes.size()));
    return h;
}
