/*
 * Plays a recorded session again and tells whether it came out the same. Load checks the start
 * options and the claimed sizes without writing anything; Prepare rebuilds the data directory, the
 * option files and the environment; ApplyClock and Attach fit the engine to the recording; the
 * frame loop feeds it the recorded inputs and frame times, and Finish compares what is left. Each
 * step leans on earlier ones: Prepare reads start_, which Load parsed, and Attach uses the
 * dataDir_ that Prepare sets. Content of the recording is checked before it becomes a path, a
 * variable or an allocation.
 */
#include "harness/ReplaySession.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <ostream>

#include <zlib.h>

#include "harness/RecordedOptions.h"
#include "platform/base/SecretMask.h"
#include "platform/core/Engine.h"
#include "platform/core/RecordingFormat.h"
#include "platform/store/BuildSettings.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/UiSystem.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace eng::recording;

namespace {

// Has to equal the prefix RecordingSession.cpp filters by, or SettingVariable refuses the
// overrides it recorded.
constexpr std::string_view kSettingPrefix = "ZINDLE_SETTING_";

// A path from the recording names a file inside the directory being rebuilt, nothing
// else: no absolute path, no step out or aside, no control characters, not the replay's
// own scratch folder.
bool SafeRelative(std::string_view p) {
    // An empty name would mean the directory itself, and a leading slash would replace it when the
    // paths are joined.
    if (p.empty() || p.size() > 1024 || p.front() == '/') return false;
    for (const char c : p)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7f) return false;
    // "a/b/c" reaches depth 3 and passes, "a/../b" stops at "..", and "a/" ends in an empty part
    // and is refused. More than 16 parts are refused too.
    int depth = 0;
    for (const auto& part : fs::path(std::string(p))) {
        if (part == ".." || part == "." || part.empty() || ++depth > 16) return false;
        // Only the top level is reserved; a deeper folder may have the same name.
        if (depth == 1 && part == SessionDigest::kScratchDir) return false;
    }
    return true;
}

// A variable a recording may set for its replay: one of the game's own settings.
bool SettingVariable(std::string_view name) {
    // The bare prefix with nothing after it does not count as a setting.
    if (name.size() <= kSettingPrefix.size() || name.substr(0, kSettingPrefix.size()) != kSettingPrefix) return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// The option files a recording can hold, and the most any of them may inflate to.
constexpr std::string_view kOptionFiles[] = {"--settings", "--javaside", "--ads"};
// 4 << 20 is 4,194,304 bytes, or 4 MiB. These files are inflated in memory, unlike data files,
// which go to disk piece by piece.
constexpr uint64_t kMaxOptionFileBytes = 4u << 20;

bool IsOptionFile(std::string_view option) {
    for (const auto o : kOptionFiles)
        if (o == option) return true;
    return false;
}

bool WriteFile(const fs::path& p, const std::string& bytes) {
    std::error_code ec;
    // The error is not looked at: without the folder the stream does not open, and the result is
    // false anyway.
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The recorded settings file without its secrets (a recording holds them as masks), with
// the secrets of the user's own settings file instead, if there is one.
bool SettingsForReplay(const std::string& recorded, const fs::path& own, std::string& out, std::string* error) {
    // With {a: 1, s: mask} recorded and {a: 2, s: x} in the user's file, where s is a secret, the
    // result is {a: 1, s: x}. The user's ordinary settings are ignored, because they would change
    // the run.
    eng::BuildSettings settings, mine;
    if (!settings.LoadText(recorded, "--settings of the recording", error)) return false;
    // An empty path means the user has no settings file; `mine` then stays empty and the replay
    // runs without secrets.
    if (!own.empty() && !mine.LoadFile(own, error)) return false;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : settings.all())
        if (!eng::BuildSettings::IsSecret(k)) j[k] = v;
    for (const auto& [k, v] : mine.all())
        if (eng::BuildSettings::IsSecret(k)) j[k] = v;
    out = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return true;
}

// Gives a clause without capital or full stop, for use inside a longer sentence. The last case is
// a file that reads well as far as it goes but has no End record.
std::string Where(const eng::RecordingReader& r) {
    return r.status() == eng::RecordingReader::Status::Truncated
               ? "it is cut short at byte " + std::to_string(r.fileBytes())
           : r.status() == eng::RecordingReader::Status::Damaged
               ? "it is damaged at byte " + std::to_string(r.goodBytes())
               : "it has no end record, as a session that did not end normally leaves it";
}

fs::path MakeTempDir(const char* prefix) {
    // mkdtemp replaces the six X's in place, so it needs a writable string of our own; the name it
    // made is then returned. An empty path reports failure.
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) return {};
    return tmpl;
}

}  // namespace

ReplaySession::ReplaySession() = default;

ReplaySession::~ReplaySession() {
    // The error code form of remove_all does not throw for a file it cannot delete, which matters
    // in a destructor.
    std::error_code ec;
    for (const auto& p : scratch_) fs::remove_all(p, ec);
}

bool ReplaySession::Load(const fs::path& file, std::string* error) {
    if (!reader_.Load(file)) {
        if (error) *error = reader_.problem();
        return false;
    }
    // Callers pass a clause; the opening words and the full stop are added here.
    const auto refuse = [&](const std::string& why) {
        if (error) *error = "The recording " + file.string() + " cannot be replayed: " + why + ".";
        return false;
    };
    eng::RecordingReader::Record first;
    if (!reader_.Next(first)) return refuse(Where(reader_) + ", before its start options");
    if (first.type != RecordType::Start) return refuse("it does not begin with its start options");
    // With exceptions off, bad JSON gives a discarded value, which the is_object test below turns
    // into a refusal.
    start_ = nlohmann::json::parse(first.payload, nullptr, false);
    // Every field of the right type, so that reading one later cannot fail.
    const auto typed = [&](const char* key, auto check) { return start_.contains(key) && check(start_[key]); };
    const auto isBool = [](const nlohmann::json& j) { return j.is_boolean(); };
    const auto isInt = [](const nlohmann::json& j) { return j.is_number_integer(); };
    // is_object comes first, as the other tests look up keys. A negative "data_files" fails
    // because the number must be unsigned.
    if (!start_.is_object() || !typed("args", [](const nlohmann::json& j) { return j.is_array(); }) ||
        !typed("assets", [](const nlohmann::json& j) { return j.is_string(); }) || !typed("headless", isBool) ||
        !typed("system_clock", isBool) || !typed("clock_start_ticks", isInt) || !typed("utc_offset", isInt) ||
        !typed("data_files", [](const nlohmann::json& j) { return j.is_number_unsigned(); }))
        return refuse("its start options are not readable");
    recordedHeadless_ = start_.value("headless", true);
    for (const auto& a : start_["args"]) {
        if (!a.is_string()) return refuse("its start options are not readable");
        args_.push_back(a.get<std::string>());
    }
    // Only the simulation's own inputs are taken from a recording, never a path to write
    // to or a variable that would change what runs.
    std::string why;
    // Also takes the harmless options of older recordings out of args_.
    if (!RecordedOptions::Check(args_, &why)) return refuse(why);
    if (start_.contains("environment")) {
        const auto& env = start_["environment"];
        if (!env.is_object()) return refuse("its start options are not readable");
        // All names and values are checked here, so Prepare can set them without checking again.
        // The masked secrets lie under "secret_environment", which is not read.
        for (const auto& [k, v] : env.items()) {
            if (!SettingVariable(k))
                return refuse("its environment holds " + k.substr(0, 64) + ", which is not a setting of the game");
            if (!v.is_string()) return refuse("its start options are not readable");
        }
    }
    // The start state is whole only when every data file arrived before the first frame.
    const size_t expected = start_.value("data_files", size_t{0});
    size_t files = 0;
    bool launch = false;
    uint64_t claimed = 0;  // by the data files together, known before any is written
    eng::RecordingReader::Record r;
    // Stops at the first Frames record, or where the reader can go no further.
    while (reader_.Next(r)) {
        if (r.type == RecordType::File) {
            uint8_t role = 0;
            std::string_view path;
            uint64_t size = 0;
            Cursor c(r.payload);
            // Only data files count, as "data_files" does not include the option files. One whose
            // header cannot be read is not counted, so the total comes out short and the recording
            // is refused below.
            if (c.U8(role) && c.Bytes(path) && c.Varint(size) && role == static_cast<uint8_t>(FileRole::DataDir)) {
                ++files;
                if (size > kMaxFileBytes)
                    return refuse("a file of its start state claims " + std::to_string(size) +
                                  " bytes, more than the " + std::to_string(kMaxFileBytes) + " a replay takes");
                // Each size has passed the limit for one file, and the sum is tested after every
                // addition.
                claimed += size;
                if (claimed > kMaxStartStateBytes)
                    return refuse("its start state claims more than the " + std::to_string(kMaxStartStateBytes) +
                                  " bytes a replay takes");
            }
        }
        if (r.type == RecordType::Launch) launch = true;
        if (r.type == RecordType::Frames) break;
    }
    // Where explains why reading stopped: with 5 files promised and the recording cut off in the
    // fourth, 3 were counted and the message gives the byte.
    if (files < expected || !launch)
        return refuse(Where(reader_) + ", before the state the session started from is complete");
    playback_ = std::make_unique<eng::RecordingPlayback>(reader_);
    return true;
}

bool ReplaySession::Prepare(const fs::path& assetsRoot, const fs::path& dir, bool headlessPlayback, std::string* error,
                            const fs::path& ownSettings) {
    headlessPlayback_ = headlessPlayback;
    // The recording's version goes into this digest, as it does in Attach and Compare.
    const std::string have = Hex64(SessionDigest::AssetsDigest(assetsRoot, reader_.version()));
    const std::string want = start_.value("assets", std::string());
    if (have != want) {
        if (error)
            *error = "The recording was made with other assets (digest " + want + "; the assets in " +
                     assetsRoot.string() + " have " + have + "), so its replay cannot be trusted.";
        return false;
    }
    fs::path dataDir = dir;
    // With no directory given, a temporary one is made and deleted whole by the destructor.
    if (dataDir.empty()) {
        dataDir = MakeTempDir("zindle-replay");
        if (dataDir.empty()) {
            if (error) *error = "Cannot create a temporary directory for the replay.";
            return false;
        }
        scratch_.push_back(dataDir);
    }
    std::error_code ec;
    // A directory that does not exist yet is fine. Files already in it would mix with the recorded
    // state and show up as differences in Compare.
    if (fs::exists(dataDir, ec) && !fs::is_empty(dataDir, ec)) {
        if (error) *error = "The replay directory " + dataDir.string() + " is not empty; a replay needs a fresh one.";
        return false;
    }
    // The option files go inside the replay directory too, in a folder the digests leave out.
    const fs::path optionsDir = dataDir / SessionDigest::kScratchDir;
    // Creates the replay directory itself as well, since it is the parent of this folder.
    fs::create_directories(optionsDir, ec);
    if (ec) {
        if (error) *error = "Cannot create the replay directory " + dataDir.string() + ": " + ec.message() + ".";
        return false;
    }
    // A directory the caller chose is kept with its results; only the options folder in it is
    // deleted.
    if (!dir.empty()) scratch_.push_back(optionsDir);
    dataDir_ = dataDir;
    uint64_t budget = kMaxStartStateBytes;
    eng::RecordingReader::Record r;
    // Load has already read past these records.
    reader_.Rewind();
    while (reader_.Next(r)) {
        if (r.type == RecordType::Frames) break;
        if (r.type != RecordType::File) continue;
        Cursor c(r.payload);
        uint8_t role = 0;
        std::string_view path;
        uint64_t size = 0;
        // Reads role, path and size in the order AppendFile and AppendDataFile write them; what is
        // left in the cursor is the deflated content.
        const bool parsed = c.U8(role) && c.Bytes(path) && c.Varint(size);
        const bool option = parsed && role == static_cast<uint8_t>(FileRole::Option);
        const std::string where = " (at byte " + std::to_string(r.offset) + ")";
        const auto refuse = [&](const std::string& why) {
            if (error) *error = "The recording cannot be replayed: " + why + where + ".";
            return false;
        };
        // Option is taken as the highest role known here; a role numbered above it is refused.
        if (!parsed || role > static_cast<uint8_t>(FileRole::Option))
            return refuse("a file of its start state is not readable");
        // An option must be one of kOptionFiles and may come only once; any other file needs a
        // path that SafeRelative accepts.
        if (option ? !IsOptionFile(path) || optionFiles_.count(std::string(path)) : !SafeRelative(path))
            return refuse("a file of its start state names a place outside the replay directory");
        // Bounded before anything is inflated, and again while inflating.
        const uint64_t limit = option ? kMaxOptionFileBytes : std::min(kMaxFileBytes, budget);
        if (size > limit)
            return refuse("a file of its start state claims " + std::to_string(size) + " bytes, more than the " +
                          std::to_string(limit) + " a replay takes");
        // For a data file the size is at most the limit, and the limit at most the budget, so this
        // cannot wrap below zero. With 10 bytes of budget left, a file of 12 was already refused.
        // Option files have their own limit and use none of it.
        budget -= option ? 0 : size;
        // An option file is named by its number, "option0", then "option1", so no text from the
        // recording enters its path. The map grows only after the file is written, so the number
        // is still free here.
        const fs::path target =
            option ? optionsDir / ("option" + std::to_string(optionFiles_.size())) : dataDir / std::string(path);
        bool written = true;
        if (option) {
            // Held in memory because --settings has to be rewritten before it reaches the disk.
            std::string bytes, text, why;
            if (!InflateExactly(c.Rest(), size, [&](std::string_view piece) {
                    bytes.append(piece);
                    return true;
                }))
                return refuse("a file of its start state is not readable");
            if (path == "--settings") {
                // `why` comes from the settings parser and is passed on without the byte position,
                // as the cause may be the user's own file.
                if (!SettingsForReplay(bytes, ownSettings, text, &why)) {
                    if (error) *error = "The recording cannot be replayed: " + why;
                    return false;
                }
                bytes = std::move(text);
            }
            written = WriteFile(target, bytes);
            optionFiles_[std::string(path)] = target;
        } else {
            fs::create_directories(target.parent_path(), ec);
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            bool wrote = static_cast<bool>(out);
            // The callback stores the stream's state in `wrote` and returns it, so a failed write
            // ends the inflating early. Afterwards `wrote` tells the two failures apart: still
            // true means the data was bad, false means the disk was.
            const bool inflated = wrote && InflateExactly(c.Rest(), size, [&](std::string_view piece) {
                                      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                                      return wrote = static_cast<bool>(out);
                                  });
            if (!inflated && wrote) {
                // Closed first, so that the half-written file is not deleted while still open.
                out.close();
                fs::remove(target, ec);
                return refuse("a file of its start state is not readable");
            }
            written = inflated;
        }
        if (!written) {
            if (error) *error = "Cannot write " + target.string() + " for the replay.";
            return false;
        }
    }
    // The user's own setting overrides go, but for the secrets: a recording holds none in
    // clear, so the replay uses the user's. The session's other overrides come back.
    std::vector<std::string> drop;
    // The names are collected first, because unsetenv changes the very array this loop walks.
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const std::string name(entry.substr(0, entry.find('=')));
        if (entry.substr(0, kSettingPrefix.size()) == kSettingPrefix && !eng::BuildSettings::IsSecret(name))
            drop.push_back(name);
    }
    for (const auto& name : drop) unsetenv(name.c_str());
    // These changes apply to the whole process and are not undone by the destructor. They have to
    // be made before anything reads the settings.
    if (start_.contains("environment"))
        for (const auto& [k, v] : start_["environment"].items())
            if (!eng::BuildSettings::IsSecret(k)) setenv(k.c_str(), v.get<std::string>().c_str(), 1);
    // A windowed session played with no window keeps its windowed services, without sound.
    if (headlessPlayback && !recordedHeadless()) setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

void ReplaySession::ApplyClock(eng::EngineOptions& options) const {
    // Load checked the types of these three fields, so get cannot throw here.
    options.clockStart = eng::DateTime::FromTicks(start_["clock_start_ticks"].get<int64_t>());
    options.utcOffsetSeconds = start_["utc_offset"].get<int>();
    // Set before the launch clock is chosen below, since that line reads it back.
    options.systemClock = start_["system_clock"].get<bool>();
    // The trusted clock anchors on the recorded launch, not on this machine's boot.
    options.launchClock = options.systemClock ? playback_->launch() : std::nullopt;
}

fs::path ReplaySession::optionFile(const std::string& option) const {
    // Filled by Prepare; an empty path means the recording held no file for this option.
    const auto it = optionFiles_.find(option);
    return it == optionFiles_.end() ? fs::path() : it->second;
}

void ReplaySession::Attach(eng::Engine& engine) {
    digest_ = std::make_unique<SessionDigest>(engine, dataDir_, reader_.version());
    // The same two digest calls the recording's tap made, so checks are compared like for like.
    // The callbacks hold a bare pointer to digest_.
    playback_->Attach(
        engine, [d = digest_.get()] { return d->FrameCheck(); },
        [d = digest_.get()](uint64_t frame) { return d->CheckpointAfter(frame); });
}

void ReplaySession::SetAdNetwork(std::shared_ptr<eng::SimulatedAdNetwork> network) {
    // Without a digest, that is before Attach, the network is dropped.
    if (digest_) digest_->SetAdNetwork(std::move(network));
}

bool ReplaySession::NextFrame(eng::Engine& engine, float& dt) {
    // A quit once all frames have been played is no difference; one with frames still to come is
    // reported by Compare.
    if (engine.quitRequested()) {
        quitEarly_ = playback_->framesPlayed() < playback_->totalFrames();
        return false;
    }
    // Null when no frame is left; `dt` then keeps its old value.
    const auto* f = playback_->Next();
    if (!f) return false;
    // The window's event pump made the input system before every frame of the session.
    if (!recordedHeadless() || !f->inputs.empty()) {
        auto& input = engine.Get<eng::InputSystem>();
        // Applied in recorded order, before the caller runs the frame they belong to.
        for (const auto& in : f->inputs) input.Apply(in);
    }
    dt = f->dt;
    return true;
}

void ReplaySession::AfterFrame(eng::Engine& engine) {
    // The window's renderer lays out the UI after every frame (grids place their cells):
    // a headless replay of a windowed session does the same.
    if (!recordedHeadless() && headlessPlayback_)
        if (auto* ui = engine.Find<eng::UiSystem>()) ui->BuildDrawList(views_);
}

void ReplaySession::RunHeadless(eng::Engine& engine) {
    float dt = 0;
    // A loop with a window has to keep this order too: inputs, frame, then the layout that can
    // affect the next frame.
    while (NextFrame(engine, dt)) {
        engine.Frame(dt);
        AfterFrame(engine);
    }
}

double ReplaySession::progress() const {
    const uint64_t total = playback_->totalFrames();
    // 150 of 600 frames give 0.25. A recording with no frames counts as done, which avoids
    // dividing by zero.
    return total ? static_cast<double>(playback_->framesPlayed()) / static_cast<double>(total) : 1.0;
}

std::string ReplaySession::Count(uint64_t n, std::string_view noun) {
    // 1 gives "1 frame"; 0 and 2 give "0 frames" and "2 frames".
    return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

// Returns 0 when the replay is identical, 1 when it differs and 2 when the outputs cannot be
// compared. A comparison goes to `out`, the reason for a 2 to `err`.
int ReplaySession::Finish(eng::Engine& engine, const nlohmann::json& summary, std::ostream& out, std::ostream& err) {
    const uint64_t played = playback_->framesPlayed();
    std::string frameNote;
    if (auto f = playback_->firstDifferentFrame())
        frameNote = "frame " + std::to_string(*f) + " differs first: " + playback_->firstDifference();

    // Without an End record only the checks made during play can be reported, so the result is 2
    // even if all of them matched.
    if (!playback_->hasEnd()) {
        std::string sentence =
            "The recording ends after frame " + std::to_string(played) + " (" +
            (playback_->framesDamaged() ? std::string("a frame record is malformed") : Where(reader_)) + "): its " +
            Count(played, "frame") + (played == 1 ? " was" : " were") + " replayed";
        if (!frameNote.empty())
            sentence += ", and " + frameNote;
        else
            sentence +=
                " with every frame check and " + Count(playback_->checkpointsCompared(), "checkpoint") + " as recorded";
        sentence += "; with no end digests, the outputs cannot be compared.";
        err << "zindle: " << sentence << "\n";
        return 2;
    }

    const nlohmann::json end = nlohmann::json::parse(playback_->endJson(), nullptr, false);
    // value() and get() throw on a field of the wrong type. Compare prints only after its last
    // JSON read, so an exception leaves nothing half-written in `out`.
    try {
        if (end.is_object()) return Compare(engine, end, summary, frameNote, out);
    } catch (const nlohmann::json::exception&) {
        // A field of the wrong type: the record is as unreadable as one that does not parse.
    }
    err << "zindle: The recording's end record is not readable: the outputs cannot be compared.\n";
    return 2;
}

int ReplaySession::Compare(eng::Engine& engine, const nlohmann::json& end, const nlohmann::json& summary,
                           const std::string& frameNote, std::ostream& out) {
    const uint64_t played = playback_->framesPlayed();
    std::vector<std::string> diffs;
    // Goes first, as the earliest frame that differs is usually the cause of what follows.
    if (!frameNote.empty()) diffs.push_back(frameNote);
    // A missing count reads as 0, which shows up as a difference once any frame was played.
    const uint64_t frames = end.value("frames", uint64_t{0});
    if (quitEarly_ || played != frames)
        diffs.push_back("the replay ran " + Count(played, "frame") + ", the session " + std::to_string(frames));
    const nlohmann::json now = SessionDigest::Outputs(dataDir_, engine.store(), reader_.version());
    // A missing "store" becomes an empty object, so the replay's keys then count as new. Binding
    // the returned value to a const reference keeps it alive to the end of the function.
    const auto& rec = end.value("store", nlohmann::json::object());
    const auto& got = now["store"];
    // Stops at the first key that is missing or changed, to keep the report short.
    for (const auto& [k, v] : rec.items())
        if (!got.contains(k) || got[k] != v) {
            diffs.push_back("store key " + k + " is " + (got.contains(k) ? got[k].dump() : std::string("missing")) +
                            ", recorded " + v.dump());
            break;
        }
    // The other direction: a key only the replay has would go unseen in the loop above.
    for (const auto& [k, v] : got.items())
        if (!rec.contains(k)) {
            diffs.push_back("store key " + k + " is " + v.dump() + ", not in the recording");
            break;
        }
    const auto& recFiles = end.value("files", nlohmann::json::object());
    // Unlike store keys, files that differ are all listed.
    for (const auto& [name, digest] : recFiles.items())
        if (!now["files"].contains(name))
            diffs.push_back(name + " is missing");
        else if (now["files"][name] != digest)
            diffs.push_back(name + " differs (size:digest " + now["files"][name].get<std::string>() + ", recorded " +
                            digest.get<std::string>() + ")");
    // Finds files that only the replay left behind.
    for (const auto& [name, digest] : now["files"].items())
        if (!recFiles.contains(name)) diffs.push_back(name + " was not in the recording");
    // Recording and replay turn the summary into text with the same function, so comparing the
    // strings is enough.
    const std::string text = SessionDigest::SummaryText(summary);
    if (text != end.value("summary", std::string()))
        diffs.push_back("the summary is " + text + ", recorded " + end.value("summary", std::string()));

    if (diffs.empty()) {
        out << "replay identical (" << Count(played, "frame") << ", "
            << Count(playback_->checkpointsCompared(), "checkpoint") << ", " << Count(recFiles.size(), "data file")
            << ", the store and the summary)\n";
        return 0;
    }
    out << "replay differs: ";
    // One line in all, with the differences separated by semicolons.
    for (size_t i = 0; i < diffs.size(); ++i) out << (i ? "; " : "") << diffs[i];
    out << "\n";
    return 1;
}
