#pragma once
// Where the player's data lives when no --data-dir is given: $XDG_STATE_HOME/zindle, else
// ~/.local/state/zindle, else ./zindle-data, a folder of its own that never holds the
// installed files (installed under a prefix of ~/.local, the assets are in
// ~/.local/share/zindle, the default of earlier versions).
//
// The data of an earlier version ($XDG_DATA_HOME/zindle or ~/.local/share/zindle with a
// prefs.db) is moved over once, when the new folder does not exist yet: the player's
// files are copied into a scratch folder beside the new one, which is then renamed into
// place, and only then are the old files removed (installed files, if the old folder is
// also the assets' folder, stay). If the move cannot be made, or a game is running on the
// old folder, nothing is lost: the old folder serves this run and the move is tried again
// at the next start.
#include <filesystem>
#include <string>

class DefaultDataDir {
public:
    struct Env {
        std::string xdgStateHome, xdgDataHome, home;
    };
    static Env FromEnvironment();

    static std::filesystem::path Path(const Env& env);
    static std::filesystem::path OldPath(const Env& env);  // empty when there is none

    // The folder to use, after moving the old one's data over when that is due; `note`
    // gets one sentence for the terminal when something was moved or could not be.
    static std::filesystem::path Resolve(const Env& env, std::string* note);
    // The move itself, from `from` to `to` (which must not exist); false, with `from`
    // untouched and *error saying why, when it cannot be made.
    static bool Move(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);
    // Names in an old data folder that are installed files, not the player's.
    static bool IsInstalledFile(const std::string& name);
};
