/*
 * Finds a text file under a root directory and reads it whole. LoadText relies on Resolve for the
 * path and answers nullopt both when no file matches and when opening or reading fails. FindRoot
 * picks the root purely from its arguments and the file system, while DefaultRoot supplies them
 * from the environment and the running executable's link.
 */
#include "platform/store/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

fs::path Resources::Resolve(std::string_view path) const {
    // Resource paths are relative to the root, whatever slashes they start with.
    while (!path.empty() && (path.front() == '/' || path.front() == '\\')) path.remove_prefix(1);
    if (path.empty()) return {};
    // Joining an absolute path would discard root_, so the leading slashes must be gone by now.
    const fs::path base = root_ / fs::path(std::string(path));
    std::error_code ec;
    if (fs::is_regular_file(base, ec)) return base;
    // A name with an extension gets no second try: "a.csv" is not looked up as "a.csv.json".
    if (base.has_extension()) return {};
    for (const char* ext : {".json", ".txt"}) {
        fs::path candidate = base;
        candidate += ext;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    const fs::path file = Resolve(path);
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

fs::path Resources::FindRoot(const char* envValue, const fs::path& exeDir) {
    // A non-empty value wins without a check that the directory exists.
    if (envValue && *envValue) return fs::path(envValue);
    std::error_code ec;
    const fs::path installed = (exeDir / ".." / "share" / "zindle").lexically_normal();
    for (const fs::path& dir : {exeDir / "assets", installed}) {
        if (!exeDir.empty() && fs::is_directory(dir, ec)) return dir;
    }
    if (fs::is_directory("assets", ec)) {
        const fs::path abs = fs::absolute("assets", ec);
        return ec ? fs::path("assets") : abs;
    }
    // Nothing found: name where an install would have put them, so the error says so.
    return exeDir.empty() ? fs::path("assets") : installed;
}

fs::path Resources::DefaultRoot() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return FindRoot(std::getenv("ZINDLE_ASSETS"), ec ? fs::path() : exe.parent_path());
}

}  // namespace eng
