#include "harness/ReplaySession.h"

#include <stdlib.h>

#include <fstream>
#include <ostream>

#include <zlib.h>

#include "platform/core/Engine.h"
#include "platform/core/RecordingFormat.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/UiSystem.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace eng::recording;

namespace {

constexpr std::string_view kSettingPrefix = "ZINDLE_SETTING_";

// A path from the recording names a file inside the directory being rebuilt, nothing else.
bool SafeRelative(const std::string& p) {
    if (p.empty() || p.front() == '/') return false;
    for (const auto& part : fs::path(p))
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

bool Inflate(std::string_view packed, uint64_t size, std::string& out) {
    if (size > kMaxRecordSize * 2ull) return false;  // no data file of ours is near it
    out.assign(size, '\0');
    uLongf n = static_cast<uLongf>(size);
    if (size == 0) return true;
    return uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(packed.data()),
                      static_cast<uLong>(packed.size())) == Z_OK &&
           n == size;
}

bool WriteFile(const fs::path& p, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string Where(const eng::RecordingReader& r) {
    return r.status() == eng::RecordingReader::Status::Truncated
               ? "it is cut short at byte " + std::to_string(r.fileBytes())
           : r.status() == eng::RecordingReader::Status::Damaged
               ? "it is damaged at byte " + std::to_string(r.goodBytes())
               : "it has no end record, as a session that did not end normally leaves it";
}

fs::path MakeTempDir(const char* prefix) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) return {};
    return tmpl;
}

}  // namespace

ReplaySession::ReplaySession() = default;

ReplaySession::~ReplaySession() {
    std::error_code ec;
    for (const auto& p : scratch_) fs::remove_all(p, ec);
}

bool ReplaySession::Load(const fs::path& file, std::string* error) {
    if (!reader_.Load(file)) {
        if (error) *error = reader_.problem();
        return false;
    }
    const auto& records = reader_.records();
    if (records.empty() || records.front().type != RecordType::Start) {
        if (error)
            *error = "The recording " + file.string() + " cannot be replayed: " +
                     (records.empty() ? Where(reader_) + ", before its start options."
                                      : "it does not begin with its start options.");
        return false;
    }
    start_ = nlohmann::json::parse(records.front().payload, nullptr, false);
    // Every field of the right type, so that reading one later cannot fail.
    const auto typed = [&](const char* key, auto check) { return start_.contains(key) && check(start_[key]); };
    const auto isBool = [](const nlohmann::json& j) { return j.is_boolean(); };
    const auto isInt = [](const nlohmann::json& j) { return j.is_number_integer(); };
    if (!start_.is_object() || !typed("args", [](const nlohmann::json& j) { return j.is_array(); }) ||
        !typed("assets", [](const nlohmann::json& j) { return j.is_string(); }) || !typed("headless", isBool) ||
        !typed("system_clock", isBool) || !typed("clock_start_ticks", isInt) || !typed("utc_offset", isInt) ||
        !typed("data_files", [](const nlohmann::json& j) { return j.is_number_unsigned(); })) {
        if (error)
            *error = "The recording " + file.string() + " cannot be replayed: its start options are not readable.";
        return false;
    }
    recordedHeadless_ = start_.value("headless", true);
    for (const auto& a : start_["args"])
        if (a.is_string()) args_.push_back(a.get<std::string>());
    // The start state is whole only when every data file arrived before the first frame.
    const size_t expected = start_.value("data_files", size_t{0});
    size_t files = 0;
    bool launch = false;
    for (const auto& r : records) {
        if (r.type == RecordType::File) {
            uint8_t role = 0;
            Cursor c(r.payload);
            if (c.U8(role) && role == static_cast<uint8_t>(FileRole::DataDir)) ++files;
        }
        if (r.type == RecordType::Launch) launch = true;
        if (r.type == RecordType::Frames) break;
    }
    if (files < expected || !launch) {
        if (error)
            *error = "The recording " + file.string() + " cannot be replayed: " + Where(reader_) +
                     ", before the state the session started from is complete.";
        return false;
    }
    playback_ = std::make_unique<eng::RecordingPlayback>(reader_);
    return true;
}

bool ReplaySession::Prepare(const fs::path& assetsRoot, const fs::path& dir, bool headlessPlayback,
                            std::string* error) {
    headlessPlayback_ = headlessPlayback;
    const std::string have = Hex64(SessionDigest::AssetsDigest(assetsRoot));
    const std::string want = start_.value("assets", std::string());
    if (have != want) {
        if (error)
            *error = "The recording was made with other assets (digest " + want + "; the assets in " +
                     assetsRoot.string() + " have " + have + "), so its replay cannot be trusted.";
        return false;
    }
    fs::path dataDir = dir;
    const fs::path optionsDir = MakeTempDir("zindle-replay-options");
    if (!optionsDir.empty()) scratch_.push_back(optionsDir);
    if (dataDir.empty()) {
        dataDir = MakeTempDir("zindle-replay");
        if (!dataDir.empty()) scratch_.push_back(dataDir);
    }
    if (dataDir.empty() || optionsDir.empty()) {
        if (error) *error = "Cannot create a temporary directory for the replay.";
        return false;
    }
    std::error_code ec;
    if (fs::exists(dataDir, ec) && !fs::is_empty(dataDir, ec)) {
        if (error) *error = "The replay directory " + dataDir.string() + " is not empty; a replay needs a fresh one.";
        return false;
    }
    fs::create_directories(dataDir, ec);
    if (ec) {
        if (error) *error = "Cannot create the replay directory " + dataDir.string() + ": " + ec.message() + ".";
        return false;
    }
    dataDir_ = dataDir;
    for (const auto& r : reader_.records()) {
        if (r.type == RecordType::Frames) break;
        if (r.type != RecordType::File) continue;
        Cursor c(r.payload);
        uint8_t role = 0;
        std::string_view path;
        uint64_t size = 0;
        std::string bytes;
        const bool parsed = c.U8(role) && c.Bytes(path) && c.Varint(size);
        if (!parsed || role > static_cast<uint8_t>(FileRole::Option) ||
            (role == static_cast<uint8_t>(FileRole::DataDir) && !SafeRelative(std::string(path))) ||
            !Inflate(c.Rest(), size, bytes)) {
            if (error)
                *error = "The recording cannot be replayed: a file of its start state (at byte " +
                         std::to_string(r.offset) + ") is not readable.";
            return false;
        }
        const fs::path target =
            role == 0 ? dataDir / std::string(path) : optionsDir / ("option" + std::to_string(optionFiles_.size()));
        if (!WriteFile(target, bytes)) {
            if (error) *error = "Cannot write " + target.string() + " for the replay.";
            return false;
        }
        if (role == 1) optionFiles_[std::string(path)] = target;
    }
    // The build settings the environment overrode, as they were.
    std::vector<std::string> drop;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        if (entry.substr(0, kSettingPrefix.size()) == kSettingPrefix)
            drop.emplace_back(entry.substr(0, entry.find('=')));
    }
    for (const auto& name : drop) unsetenv(name.c_str());
    if (start_.contains("environment") && start_["environment"].is_object())
        for (const auto& [k, v] : start_["environment"].items())
            if (v.is_string()) setenv(k.c_str(), v.get<std::string>().c_str(), 1);
    // A windowed session played with no window keeps its windowed services, without sound.
    if (headlessPlayback && !recordedHeadless()) setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

void ReplaySession::ApplyClock(eng::EngineOptions& options) const {
    options.clockStart = eng::DateTime::FromTicks(start_["clock_start_ticks"].get<int64_t>());
    options.utcOffsetSeconds = start_["utc_offset"].get<int>();
    options.systemClock = start_["system_clock"].get<bool>();
    // The trusted clock anchors on the recorded launch, not on this machine's boot.
    options.launchClock = options.systemClock ? playback_->launch() : std::nullopt;
}

fs::path ReplaySession::optionFile(const std::string& option) const {
    const auto it = optionFiles_.find(option);
    return it == optionFiles_.end() ? fs::path() : it->second;
}

void ReplaySession::Attach(eng::Engine& engine) {
    digest_ = std::make_unique<SessionDigest>(engine, dataDir_);
    playback_->Attach(
        engine, [d = digest_.get()] { return d->FrameCheck(); }, [d = digest_.get()] { return d->Checkpoint(); });
}

void ReplaySession::SetAdNetwork(std::shared_ptr<eng::SimulatedAdNetwork> network) {
    if (digest_) digest_->SetAdNetwork(std::move(network));
}

bool ReplaySession::NextFrame(eng::Engine& engine, float& dt) {
    if (engine.quitRequested()) {
        quitEarly_ = playback_->framesPlayed() < playback_->totalFrames();
        return false;
    }
    const auto* f = playback_->Next();
    if (!f) return false;
    // The window's event pump made the input system before every frame of the session.
    if (!recordedHeadless() || !f->inputs.empty()) {
        auto& input = engine.Get<eng::InputSystem>();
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
    while (NextFrame(engine, dt)) {
        engine.Frame(dt);
        AfterFrame(engine);
    }
}

double ReplaySession::progress() const {
    const uint64_t total = playback_->totalFrames();
    return total ? static_cast<double>(playback_->framesPlayed()) / static_cast<double>(total) : 1.0;
}

std::string ReplaySession::Count(uint64_t n, std::string_view noun) {
    return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

int ReplaySession::Finish(eng::Engine& engine, const nlohmann::json& summary, std::ostream& out, std::ostream& err) {
    const uint64_t played = playback_->framesPlayed();
    std::string frameNote;
    if (auto f = playback_->firstDifferentFrame())
        frameNote = "frame " + std::to_string(*f) + " differs first: " + playback_->firstDifference();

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
    if (!frameNote.empty()) diffs.push_back(frameNote);
    const uint64_t frames = end.value("frames", uint64_t{0});
    if (quitEarly_ || played != frames)
        diffs.push_back("the replay ran " + Count(played, "frame") + ", the session " + std::to_string(frames));
    const nlohmann::json now = SessionDigest::Outputs(dataDir_, engine.store());
    const auto& rec = end.value("store", nlohmann::json::object());
    const auto& got = now["store"];
    for (const auto& [k, v] : rec.items())
        if (!got.contains(k) || got[k] != v) {
            diffs.push_back("store key " + k + " is " + (got.contains(k) ? got[k].dump() : std::string("missing")) +
                            ", recorded " + v.dump());
            break;
        }
    for (const auto& [k, v] : got.items())
        if (!rec.contains(k)) {
            diffs.push_back("store key " + k + " is " + v.dump() + ", not in the recording");
            break;
        }
    const auto& recFiles = end.value("files", nlohmann::json::object());
    for (const auto& [name, digest] : recFiles.items())
        if (!now["files"].contains(name))
            diffs.push_back(name + " is missing");
        else if (now["files"][name] != digest)
            diffs.push_back(name + " differs (size:digest " + now["files"][name].get<std::string>() + ", recorded " +
                            digest.get<std::string>() + ")");
    for (const auto& [name, digest] : now["files"].items())
        if (!recFiles.contains(name)) diffs.push_back(name + " was not in the recording");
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
    for (size_t i = 0; i < diffs.size(); ++i) out << (i ? "; " : "") << diffs[i];
    out << "\n";
    return 1;
}
