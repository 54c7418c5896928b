#pragma once
// The session runner's copy of the shipped level data. Every launch in the runner's process
// would parse the same level files again (half of what starting a session costs outside its
// frames); instead the runner keeps one copy, parsed once from the files, and hands each
// launch a fresh copy of it, as a fresh load would leave it, however the last launch changed
// its own. When the files change (size or time), or cannot be read, launches load them
// themselves again.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

struct LevelDataCopy;

class LevelDataKeeper {
public:
    explicit LevelDataKeeper(std::filesystem::path assetsRoot);
    ~LevelDataKeeper();
    LevelDataKeeper(const LevelDataKeeper&) = delete;
    LevelDataKeeper& operator=(const LevelDataKeeper&) = delete;

    // Before a launch: true when the level data the process holds may be kept through the
    // reset of process state (the last launch loaded it, the kept copy reads and the files
    // are as they were when it was read); then Restore puts the copy in place.
    bool CanKeep();
    void Restore();
    // Launches that found their level data in place, for tests.
    int restored() const { return restored_; }

private:
    struct Stamp {
        std::filesystem::path file;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        bool operator==(const Stamp&) const = default;
    };
    std::vector<Stamp> Stamps() const;

    std::filesystem::path root_;
    std::unique_ptr<LevelDataCopy> copy_;  // null until first needed, or after a failed read
    std::vector<Stamp> stamps_;            // of the files the copy was read from
    bool failed_ = false;
    int restored_ = 0;
};
