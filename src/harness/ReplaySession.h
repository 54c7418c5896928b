#pragma once
// `zindle --replay FILE`: reads a session recording, refuses one that cannot be trusted
// (another format version, a damaged start, other assets), rebuilds the data directory
// the session started from, plays its frames again (headless as fast as the machine can,
// or in the window at the recorded pace) and compares what the replay left with the
// recording's digests.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness/SessionDigest.h"
#include "platform/core/RecordingPlayback.h"
#include "platform/core/RecordingReader.h"

namespace eng {
class Engine;
struct EngineOptions;
class SimulatedAdNetwork;
struct UiElementView;
}  // namespace eng

class ReplaySession {
public:
    ReplaySession();
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Reads the recording. False and one sentence when nothing of it can be replayed.
    bool Load(const std::filesystem::path& file, std::string* error);
    // The recorded command line (without the program and --record).
    const std::vector<std::string>& args() const { return args_; }
    const nlohmann::json& start() const { return start_; }
    bool recordedHeadless() const { return recordedHeadless_; }

    // Checks the assets against the recording's digest, writes the data directory (`dir`,
    // which must be absent or empty; empty: a temporary one) and the option files (in a
    // folder of it that the digests leave out), every file bounded in size before and while
    // it is inflated, and sets the environment's setting overrides as they were. Secrets are
    // the user's own: the environment's, and those of `ownSettings` if given. A windowed
    // session played with no window gets the dummy audio driver. False and one sentence
    // otherwise. Scratch files are removed with the session (so: make it before the engine).
    bool Prepare(const std::filesystem::path& assetsRoot, const std::filesystem::path& dir, bool headlessPlayback,
                 std::string* error, const std::filesystem::path& ownSettings = {});
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // The clocks as the session had them: its launch's "now", the machine's clock and its
    // launch reading (boot id, boot-time and wall clocks) that the trusted clock anchors on.
    void ApplyClock(eng::EngineOptions& options) const;
    // Where Prepare put the file given to an option ("--settings"...), or empty.
    std::filesystem::path optionFile(const std::string& option) const;

    // Right after the engine is made (as a recording attaches).
    void Attach(eng::Engine& engine);
    void SetAdNetwork(std::shared_ptr<eng::SimulatedAdNetwork> network);
    // Every recorded frame, one after the other, as fast as possible.
    void RunHeadless(eng::Engine& engine);
    // The next frame's input calls made and its time in dt; false when none is left.
    bool NextFrame(eng::Engine& engine, float& dt);
    double progress() const;

    // Compares and reports on `out` ("replay identical", or the first difference) and
    // `err` (why a cut or damaged recording could not be compared in full). Returns the
    // exit code: 0 identical, 1 different, 2 not to be trusted.
    int Finish(eng::Engine& engine, const nlohmann::json& summary, std::ostream& out, std::ostream& err);
    // "1 frame", "2 frames": a count and its noun, as the messages above say it.
    static std::string Count(uint64_t n, std::string_view noun);

private:
    void AfterFrame(eng::Engine& engine);
    int Compare(eng::Engine& engine, const nlohmann::json& end, const nlohmann::json& summary,
                const std::string& frameNote, std::ostream& out);

    eng::RecordingReader reader_;
    std::unique_ptr<eng::RecordingPlayback> playback_;
    nlohmann::json start_;
    std::vector<std::string> args_;
    std::map<std::string, std::filesystem::path> optionFiles_;
    std::filesystem::path dataDir_;
    std::vector<std::filesystem::path> scratch_;  // removed with the session
    std::unique_ptr<SessionDigest> digest_;
    std::vector<eng::UiElementView> views_;
    bool headlessPlayback_ = true;
    bool recordedHeadless_ = true;
    bool quitEarly_ = false;
};
