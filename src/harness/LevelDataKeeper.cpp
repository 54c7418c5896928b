/*
 * Keeps one parsed copy of the level data and assigns it over the data the process already holds.
 * CanKeep comes first: it compares file stamps, reads the copy when there is none or the files
 * changed, and says whether Restore may be used. Restore then relies on that answer and does not
 * look at the files again.
 */
#include "harness/LevelDataKeeper.h"

#include <string_view>
#include <system_error>

#include "gameplay/LevelAssets.h"
#include "gameplay/LevelDataLoader.h"
#include "platform/store/Resources.h"

struct LevelDataCopy {
    LevelDatabase database;
    ProjectData tuning;
};

namespace {

constexpr std::string_view kFiles[] = {LevelDataLoader::kLevelsPath, LevelDataLoader::kTemplatesPath,
                                       LevelDataLoader::kPresetsPath, LevelDataLoader::kProjectDataPath};

}  // namespace

LevelDataKeeper::LevelDataKeeper(std::filesystem::path assetsRoot) : root_(std::move(assetsRoot)) {}
// Defined here, where LevelDataCopy is complete, because the unique_ptr must be able to delete it.
LevelDataKeeper::~LevelDataKeeper() = default;

std::vector<LevelDataKeeper::Stamp> LevelDataKeeper::Stamps() const {
    const eng::Resources resources(root_);
    std::vector<Stamp> out;
    for (const auto path : kFiles) {
        Stamp s;
        s.file = resources.Resolve(path);
        std::error_code ec;
        if (!s.file.empty()) {
            s.size = std::filesystem::file_size(s.file, ec);
            if (!ec) s.time = std::filesystem::last_write_time(s.file, ec);
        }
        // All or nothing: one missing or unreadable file empties the whole result, which CanKeep
        // takes as a no.
        if (s.file.empty() || ec) return {};
        out.push_back(std::move(s));
    }
    return out;
}

bool LevelDataKeeper::CanKeep() {
    if (failed_ || !LevelAssets::IsLoaded()) return false;
    // Taken before the read, so that comparing with fresh stamps afterwards shows a change in
    // between. Such a change does not set failed_, so the next call tries again, whereas a failed
    // load stops this keeper for good.
    auto now = Stamps();
    if (now.empty()) return false;
    if (copy_ && now != stamps_) copy_.reset();  // read again, from the files as they are now
    if (!copy_) {
        const eng::Resources resources(root_);
        auto copy = std::make_unique<LevelDataCopy>();
        std::string error;
        if (!LevelDataLoader::LoadDatabase(resources, copy->database, &error) ||
            !LevelDataLoader::LoadProjectData(resources, copy->tuning, &error)) {
            failed_ = true;  // the launches load, and report, it themselves
            return false;
        }
        // Changed while it was read: not a copy of any one state of the files.
        if (Stamps() != now) return false;
        copy_ = std::move(copy);
        stamps_ = std::move(now);
    }
    return true;
}

void LevelDataKeeper::Restore() {
    // Without a copy or loaded data this does nothing, and the launch is not counted.
    if (!copy_ || !LevelAssets::IsLoaded()) return;
    *LevelAssets::Database() = copy_->database;
    *LevelAssets::Tuning() = copy_->tuning;
    ++restored_;
}
