/*
 * Turns three environment variables into the folder for the player's data, carrying an older
 * folder's contents over on the way. Resolve ties the steps together: it works out the new and old
 * paths, and only when the old one holds a prefs.db and the new one is absent does it take the
 * lock and call Move. Move reports failure through its return value and error text, and Resolve
 * then answers with the old path.
 */
#include "harness/DefaultDataDir.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/base/DataDirLock.h"

namespace fs = std::filesystem;

namespace {

// An unset variable and one set to nothing both come back empty, so the path choices below treat
// them alike and go on to the next candidate.
std::string Variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Looks at the entry itself, not at what a link points to, so a dangling link at the new path
// still counts as present and holds the move back.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

DefaultDataDir::Env DefaultDataDir::FromEnvironment() {
    return {Variable("XDG_STATE_HOME"), Variable("XDG_DATA_HOME"), Variable("HOME")};
}

fs::path DefaultDataDir::Path(const Env& env) {
    if (!env.xdgStateHome.empty()) return fs::path(env.xdgStateHome) / "zindle";
    if (!env.home.empty()) return fs::path(env.home) / ".local/state/zindle";
    return fs::current_path() / "zindle-data";
}

fs::path DefaultDataDir::OldPath(const Env& env) {
    if (!env.xdgDataHome.empty()) return fs::path(env.xdgDataHome) / "zindle";
    if (!env.home.empty()) return fs::path(env.home) / ".local/share/zindle";
    return {};
}

// Compares whole names, and Move asks only about direct entries of the old folder, so a player's
// subfolder that contains something called levels moves with all its contents.
bool DefaultDataDir::IsInstalledFile(const std::string& name) {
    // What the install puts into share/zindle (the assets folder and the Java classes).
    static constexpr std::array<std::string_view, 5> kInstalled{"levels", "JsonFile", "settings.json",
                                                                "settings.README.md", "zindle-java.jar"};
    for (std::string_view n : kInstalled)
        if (name == n) return true;
    return false;
}

bool DefaultDataDir::Move(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    std::vector<fs::path> moved;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        const std::string name = entry.path().filename().string();
        if (!IsInstalledFile(name)) moved.push_back(entry.path());
    }
    // A folder that cannot be opened makes the loop run zero times; ec is what tells it from an
    // empty one.
    if (ec) {
        *error = from.string() + " cannot be read: " + ec.message();
        return false;
    }
    // The suffix joins the last name: /s/zindle gives /s/zindle.moving, a sibling, so the later
    // rename stays within one parent folder.
    fs::path scratch = to;
    scratch += ".moving";
    fs::remove_all(scratch, ec);  // left by a move that was cut short: the old folder still has it all
    ec.clear();
    fs::create_directories(scratch, ec);
    const auto fail = [&](const std::string& what) {
        *error = what;
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
        return false;
    };
    if (ec) return fail(scratch.string() + " cannot be created: " + ec.message());
    for (const fs::path& p : moved) {
        fs::copy(p, scratch / p.filename(), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) return fail(p.string() + " cannot be copied: " + ec.message());
    }
    fs::rename(scratch, to, ec);
    if (ec) return fail(scratch.string() + " cannot be renamed to " + to.string() + ": " + ec.message());
    // The copy is in place: the originals go (what cannot be removed merely stays behind).
    for (const fs::path& p : moved) fs::remove_all(p, ec);
    // Installed files, or originals that could not be removed, leave the old folder non-empty, and
    // then it stays.
    if (fs::is_empty(from, ec) && !ec) fs::remove(from, ec);
    return true;
}

fs::path DefaultDataDir::Resolve(const Env& env, std::string* note) {
    const fs::path to = Path(env);
    const fs::path from = OldPath(env);
    // With both XDG variables set to /d, both paths are /d/zindle, so an existing folder ends the
    // matter here.
    if (from.empty() || Exists(to) || !Exists(from / "prefs.db")) return to;
    std::error_code ec;
    if (fs::equivalent(from, to, ec)) return to;
    std::string error, warning;
    {
        // Never from under a game running on the old folder.
        const auto lock = eng::DataDirLock::Acquire(from, &error, &warning);
        // The lock is held until this block ends, so it covers the whole move; without it Move
        // does not run.
        if (lock && Move(from, to, &error)) {
            if (note)
                *note = "zindle: the player's data moved from " + from.string() + " to " + to.string() +
                        " (a folder apart from the installed files)";
            return to;
        }
    }
    if (note)
        *note = "zindle: the player's data in " + from.string() + " could not be moved to " + to.string() + " (" +
                error + "); it is used where it is";
    return from;
}
