#pragma once
// One running copy of the program per data directory: an exclusive flock(2) on the
// directory itself, taken before anything in it is opened and held until the process
// ends (the kernel lets it go however the process ends, a kill included). The directory
// is locked rather than a lock file inside it so that nothing is left behind. Engines of
// one process share the lock (tests build one engine after another on a directory).
// Readers such as `zindle prefs` do not take it.
#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class DataDirLock {
public:
    // The lock on `dir` (which must exist). Null when another process holds it, with
    // *error the sentence to print. A file system without flock gives a lock that holds
    // nothing and a warning in *warning: the program runs as it did before.
    static std::shared_ptr<DataDirLock> Acquire(const std::filesystem::path& dir, std::string* error,
                                                std::string* warning);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    DataDirLock() = default;
    int fd_ = -1;
    std::string key_;
};

}  // namespace eng
