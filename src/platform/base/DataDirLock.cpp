/*
 * Hands out one shared flock per directory. Acquire first looks in Held for a live lock under the
 * resolved path, and otherwise opens the directory, tries to lock it and registers the result.
 * When the last shared_ptr goes, the destructor closes the descriptor, which releases the flock,
 * and removes the entry.
 */
#include "platform/base/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace eng {

namespace {

std::map<std::string, std::weak_ptr<DataDirLock>>& Held() {
    static std::map<std::string, std::weak_ptr<DataDirLock>> held;
    return held;
}

}  // namespace

std::shared_ptr<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dir, std::string* error,
                                                  std::string* warning) {
    std::error_code ec;
    // Resolving the path lets two spellings of one directory find the same lock; a second open and
    // flock in this process would conflict with the first.
    std::string key = std::filesystem::weakly_canonical(dir, ec).string();
    if (ec || key.empty()) key = dir.string();
    if (auto held = Held()[key].lock()) return held;

    std::shared_ptr<DataDirLock> lock(new DataDirLock());
    lock->key_ = key;
    lock->fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock->fd_ < 0) {
        if (warning)
            *warning = "The data directory \"" + dir.string() + "\" cannot be locked (" + std::strerror(errno) +
                       "); a second copy of the program would not be stopped";
    } else if (::flock(lock->fd_, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            if (error)
                *error = "Another copy of Zindle is running on the data directory \"" + dir.string() +
                         "\"; close it first or choose another directory with --data-dir.";
            return nullptr;
        }
        if (warning)
            *warning = "The data directory \"" + dir.string() + "\" cannot be locked (" + std::strerror(why) +
                       "); a second copy of the program would not be stopped";
    }
    Held()[key] = lock;
    return lock;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
    auto& held = Held();
    // A refused Acquire also ends here, clearing the empty entry its lookup made; the expired test
    // spares a newer live lock.
    if (auto it = held.find(key_); it != held.end() && it->second.expired()) held.erase(it);
}

}  // namespace eng
