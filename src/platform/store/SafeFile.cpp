/*
 * Tests names for files in the data directory, and replaces or opens such files through POSIX
 * calls. WriteAtomically fills a temporary file and gives it the wanted name only as its last
 * step, so a reader finds either the old contents or the new. It tests the name with IsPlainName
 * but not with IsGameFile, which is left to the caller. OpenForAppend tests no name, and its
 * caller must close the descriptor.
 */
#include "platform/store/SafeFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {

bool SafeFile::IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A NUL is refused because the C calls end a path there and would act on a shorter name.
    for (const char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

bool SafeFile::IsGameFile(std::string_view name) {
    for (const std::string_view own :
         {"prefs.db", "prefs.db-wal", "prefs.db-shm", "prefs.db-journal", "log.txt", "log.old.txt", "java-calls.jsonl",
          "java-calls.jsonl.1", "ads-calls.jsonl", "ads-calls.jsonl.1", "javaside.json"})
        if (name == own) return true;
    return false;
}

bool SafeFile::WriteAtomically(const std::filesystem::path& dir, std::string_view name, std::string_view contents,
                               std::string* error) {
    // Reads errno when it is called, so it must directly follow the failed call or have errno put
    // back first.
    const auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    if (!IsPlainName(name)) {
        if (error) *error = "\"" + std::string(name) + "\" is not a plain file name";
        return false;
    }
    const std::filesystem::path target = dir / std::string(name);
    // The temporary file lies in the same directory because rename cannot cross file systems.
    // mkstemp overwrites the six X's in place, so `pattern` then holds the real name for unlink
    // and rename.
    std::string pattern = (dir / (std::string(name) + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return fail("Cannot create a temporary file beside " + target.string());
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from `done`; empty contents skip
    // it and give an empty file.
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // close and unlink may change errno, so the cause is saved and put back for the
            // message.
            const int err = errno;
            ::close(fd);
            ::unlink(pattern.c_str());
            errno = err;
            return fail("Cannot write " + pattern);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(pattern.c_str());
        errno = err;
        return fail("Cannot write " + pattern);
    }
    // Comes after the sync, so the target name never moves to contents that were not yet flushed.
    if (std::rename(pattern.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(pattern.c_str());
        errno = err;
        return fail("Cannot replace " + target.string());
    }
    return true;
}

int SafeFile::OpenForAppend(const std::filesystem::path& file, std::string* error) {
    // O_NOFOLLOW concerns only the last component of the path; links in the directories above it
    // are still followed.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && error)
        *error = "Cannot open " + file.string() +
                 (errno == ELOOP ? ": it is a symbolic link" : std::string(": ") + std::strerror(errno));
    return fd;
}

}  // namespace eng
