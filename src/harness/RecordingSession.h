#pragma once
// `zindle --record FILE`: the program's side of a session recording. Begin runs before
// the engine exists (it copies the data directory as the session finds it); the engine
// side is a RecordingTap; Finish writes the digests of what the session left.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness/SessionDigest.h"
#include "platform/core/RecordingTap.h"
#include "platform/core/RecordingWriter.h"

namespace eng {
class Engine;
struct EngineOptions;
class SimulatedAdNetwork;
}  // namespace eng

struct RecordingStart {
    RecordingStart() = default;
    // The command line's options that shape the simulation (RecordedOptions; not those that
    // name this machine's files or outputs, nor the option files, which the caller adds to
    // optionFiles); the clocks and the mode from the engine's options.
    RecordingStart(int argc, char** argv, const eng::EngineOptions& options, std::filesystem::path assets);

    std::vector<std::string> args;
    uint64_t seed = 1;
    int64_t clockStartTicks = 0;  // the clocks' local start
    int utcOffset = 0;
    bool systemClock = false;
    bool headless = true;
    std::filesystem::path assetsRoot;
    // Files named by options (--settings...), kept whole: option name -> path.
    std::vector<std::pair<std::string, std::filesystem::path>> optionFiles;
};

class RecordingSession {
public:
    // Creates the file and writes the start options, the assets digest, the environment's
    // setting overrides, the option files and every file of the data directory; secret
    // settings (BuildSettings::IsSecret) only as masks. Null and
    // *error (one sentence) when the file cannot be made, a file cannot be read, or the
    // file would be inside the data directory (part of the state it records).
    static std::unique_ptr<RecordingSession> Begin(const std::filesystem::path& file, const RecordingStart& start,
                                                   const std::filesystem::path& dataDir, std::string* error);
    // Just before the engine is made: a session on the machine's clock reads its launch
    // (boot id, boot-time and wall clocks) here, for the engine to anchor its trusted clock
    // on and the recording to keep.
    static void ApplyClock(eng::EngineOptions& options);
    // Right after the engine is made, before anything reads its clock.
    void Attach(eng::Engine& engine);
    void SetAdNetwork(std::shared_ptr<eng::SimulatedAdNetwork> network);
    // Before a windowed loop: the window's input calls are recorded from here on.
    void RecordWindowInput(eng::Engine& engine);
    // After the last frame, the engine still up: the End record with the output digests.
    void Finish(eng::Engine& engine, const nlohmann::json& summary);
    // A write failure (disk full...) met while recording, or empty.
    std::string error() const { return writer_->failed() ? writer_->error() : std::string(); }
    uint64_t bytes() const { return writer_->bytesWritten(); }

private:
    RecordingSession() = default;
    std::unique_ptr<eng::RecordingWriter> writer_;
    std::filesystem::path dataDir_;
    bool systemClock_ = false;
    bool headless_ = true;
    std::unique_ptr<SessionDigest> digest_;
    std::unique_ptr<eng::RecordingTap> tap_;
};
