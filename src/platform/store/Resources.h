#pragma once
// Text resources by path under the assets directory. A path without an extension also
// matches "<path>.json" and "<path>.txt", as an engine's resource lookup does.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Resources {
public:
    explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> LoadText(std::string_view path) const;
    std::filesystem::path Resolve(std::string_view path) const;  // empty when not found
    const std::filesystem::path& root() const { return root_; }
    // The assets directory: $ZINDLE_ASSETS, else the program's own (assets/ beside the
    // executable, as in a build tree, or ../share/zindle, as installed), else ./assets.
    static std::filesystem::path DefaultRoot();
    // The same search from a given environment value (null: unset) and executable folder.
    static std::filesystem::path FindRoot(const char* envValue, const std::filesystem::path& exeDir);

private:
    std::filesystem::path root_;
};

}  // namespace eng
