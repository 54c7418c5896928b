#pragma once
// A small file system of its own (tmpfs) under a temporary directory, to fill up on
// purpose: a full disk without filling the machine's. Needs the right to mount (root, as
// on CI); ok() is false, with why(), where the machine does not allow it.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/TempDir.h"

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(size_t bytes) : dir_("zindle-disk") {
        const std::string opts = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, opts.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) + ")";
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }

    // Takes all the space that is left, in a filler file; Free() gives it back.
    void Fill() {
        std::ofstream out(filler(), std::ios::binary | std::ios::app);
        const std::string block(4096, '\0');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    void Free() {
        std::error_code ec;
        std::filesystem::remove(filler(), ec);
    }
    // Takes all but `bytes` of the space left.
    void LeaveFree(size_t bytes) {
        Fill();
        std::error_code ec;
        const auto size = std::filesystem::file_size(filler(), ec);
        std::filesystem::resize_file(filler(), size > bytes ? size - bytes : 0, ec);
    }

private:
    std::filesystem::path filler() const { return dir_.path() / "filler.bin"; }
    TempDir dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace testsupport
