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
    // The assets directory: $ZINDLE_ASSETS, else ./assets beside the executable's
    // working directory, else the source tree's assets.
    static std::filesystem::path DefaultRoot();

private:
    std::filesystem::path root_;
};

}  // namespace eng
