#pragma once
// Writing files in the data directory without leaving it: a name is one path component
// (no separators, no ".."), a temporary file is created exclusively under a fresh random
// name and renamed over the target, and an existing file is opened without following a
// symbolic link. A link planted under a name the program uses (a `.tmp` name, a log) is
// never written through.
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class SafeFile {
public:
    // A plain file name: not empty, not "." or "..", no '/', '\\' or NUL.
    static bool IsPlainName(std::string_view name);
    // One of the game's own files in the data directory, which no option may name for
    // anything else: the store (prefs.db and its -wal, -shm and -journal), the debug log
    // (log.txt, log.old.txt), the call logs (java-calls.jsonl, ads-calls.jsonl and their
    // previous files) and the stand-in Java side's options (javaside.json).
    static bool IsGameFile(std::string_view name);

    // Writes `contents` to dir/name: a new temporary file in `dir` (mkstemp: O_EXCL, mode
    // 0600), synced, then renamed over dir/name (a link at dir/name is replaced, not
    // followed). False with *error set on any failure; the target is then left as it was.
    static bool WriteAtomically(const std::filesystem::path& dir, std::string_view name, std::string_view contents,
                                std::string* error);

    // Opens dir/name for appending, creating it (0644) if absent; refuses a symbolic link.
    // Returns a file descriptor or -1 with *error set.
    static int OpenForAppend(const std::filesystem::path& file, std::string* error);
};

}  // namespace eng
