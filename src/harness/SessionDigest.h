#pragma once
// What a recording and its replay compare: a check byte of cheap in-memory state after
// every frame, a checkpoint digest of the store and the data files every few seconds, and
// at the end digests of the outputs (every data file, SQLite files by their rows, and the
// run summary without its wall time). Also the digest of the assets and the copy of the
// data directory taken at launch. Every value is computed as the recording's format
// version computes it: a recording of an older version is checked with its own digests.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/RecordingFormat.h"

namespace eng {
class Engine;
class KeyValueStore;
class SimulatedAdNetwork;
}  // namespace eng

class SessionDigest {
public:
    // A replay's own scratch folder inside its data directory (the option files): never
    // recorded, never compared.
    static constexpr std::string_view kScratchDir = ".zindle-replay";

    SessionDigest(eng::Engine& engine, std::filesystem::path dataDir,
                  uint32_t version = eng::recording::kFormatVersion);
    ~SessionDigest();
    SessionDigest(const SessionDigest&) = delete;
    SessionDigest& operator=(const SessionDigest&) = delete;
    void SetAdNetwork(std::shared_ptr<eng::SimulatedAdNetwork> network) { network_ = std::move(network); }

    // The engine's random state, object and message counts, the call logs' line counts
    // and newest lines, folded to a byte.
    uint8_t FrameCheck();
    // The store's entries and what the data files (SQLite files aside) grew by since the
    // last look at them. From version 3 the store's part follows its writes (StoreSum)
    // and the files are read by their new bytes only.
    uint64_t Checkpoint(bool withFiles = true);
    // The checkpoint after a session's frame (counted from 0). From version 3 the files
    // are looked at once a simulated minute (every kFilesEvery frames), the store at every
    // checkpoint: a look at the files costs system calls, and the call logs' lines are
    // followed by every frame's check already.
    static constexpr uint64_t kFilesEvery = 3600;
    uint64_t CheckpointAfter(uint64_t frame) { return Checkpoint(version_ < 3 || (frame + 1) % kFilesEvery == 0); }

    // One data file as a replay rebuilds it.
    struct File {
        std::string path;  // relative to the data directory, '/'-separated
        std::string bytes;
    };
    // Every regular file under dir (sub-folders too), in path order.
    static bool Snapshot(const std::filesystem::path& dir, std::vector<File>& out, std::string* error);
    // Their paths only (relative, '/'-separated), in path order; a missing dir has none.
    static bool List(const std::filesystem::path& dir, std::vector<std::string>& out, std::string* error);
    // {"files": {path: "size:digest"}, "store": {key: value}}; log.txt and SQLite's
    // journals are left out (the log holds the window's own lines), SQLite files are
    // read by their rows.
    static nlohmann::json Outputs(const std::filesystem::path& dataDir, const eng::KeyValueStore& store,
                                  uint32_t version = eng::recording::kFormatVersion);
    static std::string SummaryText(nlohmann::json summary);
    static uint64_t AssetsDigest(const std::filesystem::path& root, uint32_t version = eng::recording::kFormatVersion);
    // The data files and whether each is a SQLite file, in path order.
    static std::vector<std::pair<std::string, bool>> DataFiles(const std::filesystem::path& dataDir);

private:
    struct Tail {
        uint64_t size = 0;
        uint64_t hash = 0;
    };
    // A data file as the checkpoints of version 3 follow it: kept open while it is the
    // same file (an append-only log is read on where it stopped), read again whole when
    // another file takes its name (a state file rewritten through a rename).
    struct Followed {
        bool classified = false;  // known to be a SQLite file or not (once it has a header)
        bool sqlite = false;
        int fd = -1;
        uint64_t inode = 0;
        Tail tail;
    };
    uint8_t LegacyFrameCheck();
    uint64_t LegacyCheckpoint();
    // The regular data files' names (the debug log and journals aside), sorted; false when
    // the directory cannot be read.
    bool ListDataFiles();
    // Folds the bytes of the file from tail.size on into its tail; false when it cannot be read.
    bool ReadOn(const std::string& name, Followed& f);

    eng::Engine& engine_;
    std::filesystem::path dataDir_;
    uint32_t version_;
    std::shared_ptr<eng::SimulatedAdNetwork> network_;
    size_t javaLines_ = 0;
    uint64_t javaLast_ = 0;
    // Version 2.
    std::map<std::string, Tail> tails_;
    std::map<std::string, bool> isSqlite_;
    // Version 3.
    // The store's entries as one digest kept up to date from its writes: each entry
    // digested on its own, their sum the store's, so a write changes it by that entry and
    // nothing is read back from the file. The store's observer shares it (either may go
    // first); a store put in the engine's place is read afresh.
    struct StoreSum;
    void WatchStore();
    uint64_t StoreValue() const;
    std::shared_ptr<StoreSum> storeSum_;
    const eng::KeyValueStore* watched_ = nullptr;
    std::map<std::string, Followed, std::less<>> followed_;
    std::vector<std::string> names_;
    std::string piece_;
    // The data directory, kept open: a checkpoint lists it and reaches its files from it.
    struct DirHandle;
    std::unique_ptr<DirHandle> dir_;
};
