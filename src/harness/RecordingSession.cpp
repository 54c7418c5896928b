/*
 * Writes what a later replay needs to repeat a session, then the digests it is judged by. Begin
 * lists the data directory, creates the file and appends the Start record, the option files and
 * the data files, in that order. Attach then hangs a tap on the engine that shares the same
 * writer, and Finish closes with the end digests. The order of calls matters: SetAdNetwork does
 * nothing before Attach, and RecordWindowInput needs the tap that Attach makes. Secrets among the
 * settings are masked before they reach the writer.
 */
#include "harness/RecordingSession.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include "harness/RecordedOptions.h"
#include "platform/base/SecretMask.h"
#include "platform/core/Engine.h"
#include "platform/core/RecordingFormat.h"
#include "platform/store/BuildSettings.h"
#include "platform/ui/InputSystem.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace eng::recording;

namespace {

// The settings the environment overrides (ZINDLE_SETTING_*) enter the session too.
constexpr std::string_view kSettingPrefix = "ZINDLE_SETTING_";

bool AppendFile(eng::RecordingWriter& w, FileRole role, const std::string& path, const std::string& bytes,
                std::string* error) {
    // Tested before compressing, so an oversized file costs no work; the packed record has its own
    // limit below.
    if (bytes.size() > kMaxFileBytes) {
        if (error) *error = "The file " + path + " is too large for a recording.";
        return false;
    }
    // compressBound gives the worst case for this input, so compress2 cannot run out of room. On
    // return `packed` holds the length really used, and the second resize cuts the rest off.
    uLongf packed = compressBound(static_cast<uLong>(bytes.size()));
    std::string out;
    PutU8(out, static_cast<uint8_t>(role));
    PutBytes(out, path);
    PutVarint(out, bytes.size());
    // The deflated bytes go straight after the header in the same string, which saves a second
    // copy.
    const size_t head = out.size();
    out.resize(head + packed);
    if (compress2(reinterpret_cast<Bytef*>(out.data() + head), &packed, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), 6) != Z_OK) {
        if (error) *error = "Cannot compress " + path + " for the recording.";
        return false;
    }
    out.resize(head + packed);
    if (out.size() > kMaxRecordSize) {
        if (error) *error = "The file " + path + " is too large for a recording.";
        return false;
    }
    w.Append(RecordType::File, out);
    return true;
}

// A data file deflated as it is read, so that only its deflated bytes are ever held.
bool AppendDataFile(eng::RecordingWriter& w, const std::string& path, const fs::path& source, uint64_t& size,
                    std::string* error) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        if (error) *error = "Cannot read " + source.string() + " for the recording.";
        return false;
    }
    // Zeroed fields make zlib use its default allocator.
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) {
        if (error) *error = "Cannot compress " + path + " for the recording.";
        return false;
    }
    // Input is taken 256 KiB at a time, output grows by 64 KiB at a time.
    std::string packed, piece(256 << 10, '\0');
    size = 0;
    int rc = Z_OK;
    bool ok = true;
    while (ok && rc != Z_STREAM_END) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const auto n = static_cast<size_t>(in.gcount());
        size += n;
        if (size > kMaxFileBytes) ok = false;
        // A read that comes up short clears `in`, and that makes this the last piece. A file of
        // exactly 256 KiB fills the first read, so a second pass with no bytes finishes the
        // stream; an empty file finishes in its first pass.
        const int flush = in ? Z_NO_FLUSH : Z_FINISH;
        z.next_in = reinterpret_cast<Bytef*>(piece.data());
        z.avail_in = static_cast<uInt>(n);
        // A full output buffer means deflate may hold more, so it is called again with fresh room.
        // If 10 KiB of the 64 stay unused, avail_out is 10 KiB, the string shrinks by that much
        // and the loop ends.
        do {
            const size_t used = packed.size();
            packed.resize(used + (64 << 10));
            z.next_out = reinterpret_cast<Bytef*>(packed.data() + used);
            z.avail_out = 64 << 10;
            rc = deflate(&z, flush);
            packed.resize(packed.size() - z.avail_out);
        } while (ok && z.avail_out == 0 && rc == Z_OK);
        // Z_BUF_ERROR only says that no progress was possible, as when the last call had filled
        // the buffer exactly and nothing was left to give.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) ok = false;
        if (packed.size() > kMaxRecordSize) ok = false;
    }
    // Reached on failure too, since the loops leave through `ok` and never return, so zlib's
    // memory is freed on both ways out.
    deflateEnd(&z);
    // A read error also clears `in` and lets the stream end normally; only bad() tells it from the
    // end of the file.
    if (!ok || in.bad()) {
        if (error)
            *error = size > kMaxFileBytes || packed.size() > kMaxRecordSize
                         ? "The file " + path + " is too large for a recording."
                         : "Cannot read " + source.string() + " for the recording.";
        return false;
    }
    // The header holds the full size, which is known only after the whole file was read, so it is
    // built last and the deflated bytes are appended to it.
    std::string out;
    PutU8(out, static_cast<uint8_t>(FileRole::DataDir));
    PutBytes(out, path);
    PutVarint(out, size);
    out += packed;
    w.Append(RecordType::File, out);
    return true;
}

// A settings file as a recording keeps it: its values, the secrets as masks.
bool MaskedSettings(const fs::path& file, std::string& out, std::string* error) {
    eng::BuildSettings settings;
    if (!settings.LoadFile(file, error)) return false;
    nlohmann::json j = nlohmann::json::object();
    // Secret keys stay in the file with a mask as value; SettingsForReplay in the replay drops
    // them again.
    for (const auto& [k, v] : settings.all()) j[k] = eng::BuildSettings::IsSecret(k) ? eng::SecretMask::Mask(v) : v;
    out = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return true;
}

}  // namespace

RecordingStart::RecordingStart(int argc, char** argv, const eng::EngineOptions& options, fs::path assets)
    : seed(options.seed),
      clockStartTicks(options.clockStart.Ticks()),
      utcOffset(options.utcOffsetSeconds),
      systemClock(options.systemClock),
      headless(options.headless),
      assetsRoot(std::move(assets)) {
    // optionFiles stays empty here; the caller fills it before Begin.
    args = RecordedOptions::Keep(argc, argv);
}

std::unique_ptr<RecordingSession> RecordingSession::Begin(const fs::path& file, const RecordingStart& start,
                                                          const fs::path& dataDir, std::string* error) {
    std::error_code ec;
    // With the data directory /d, a recording at /d/a.rec is "a.rec" relative to it and is
    // refused, while /x/a.rec is "../x/a.rec" and passes. Resolving both paths first keeps a
    // symlink or a ".." from hiding that the file is inside.
    const auto rel = fs::weakly_canonical(file, ec).lexically_normal().lexically_relative(
        fs::weakly_canonical(dataDir, ec).lexically_normal());
    if (!rel.empty() && *rel.begin() != "..") {
        if (error)
            *error = "The recording " + file.string() + " cannot be kept inside the data directory " +
                     dataDir.string() + ".";
        return nullptr;
    }
    // The data directory as this session finds it, read before anything opens the store.
    std::vector<std::string> files;
    // Listed before the recording file is created, and the same list gives both the count in the
    // Start record and the files appended below.
    if (!SessionDigest::List(dataDir, files, error)) return nullptr;
    // The constructor is private, so make_unique cannot be used.
    std::unique_ptr<RecordingSession> s(new RecordingSession());
    s->writer_ = eng::RecordingWriter::Create(file, error);
    if (!s->writer_) return nullptr;
    s->dataDir_ = dataDir;
    s->systemClock_ = start.systemClock;
    s->headless_ = start.headless;

    // The settings overrides of the environment; a secret only as its mask, which a replay
    // never applies.
    nlohmann::json env = nlohmann::json::object(), masked = nlohmann::json::object();
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const size_t eq = entry.find('=');
        // An entry without the prefix or without "=" is passed over. The name keeps its prefix,
        // which the replay checks for.
        if (entry.substr(0, kSettingPrefix.size()) != kSettingPrefix || eq == std::string_view::npos) continue;
        const std::string name(entry.substr(0, eq));
        if (eng::BuildSettings::IsSecret(name))
            masked[name] = eng::SecretMask::Mask(entry.substr(eq + 1));
        else
            env[name] = std::string(entry.substr(eq + 1));
    }
    // The replay checks the types of most of these fields in ReplaySession::Load, so a changed
    // name or type has to change there too. "data_files" lets it notice a recording that was cut
    // off inside the start state.
    const nlohmann::json j = {
        {"args", start.args},
        {"seed", start.seed},
        {"clock_start_ticks", start.clockStartTicks},
        {"utc_offset", start.utcOffset},
        {"system_clock", start.systemClock},
        {"headless", start.headless},
        {"assets", Hex64(SessionDigest::AssetsDigest(start.assetsRoot))},
        {"environment", env},
        {"secret_environment", masked},
        {"data_files", files.size()},
    };
    // Arguments and environment values may hold bytes that are not UTF-8; the replace handler
    // writes a substitute where dump would otherwise throw.
    s->writer_->Append(RecordType::Start, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    for (const auto& [option, path] : start.optionFiles) {
        // Only --settings is parsed and masked; other option files go in byte for byte.
        std::string bytes;
        if (option == "--settings") {
            if (!MaskedSettings(path, bytes, error)) return nullptr;
        } else {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                if (error) *error = "Cannot read " + path.string() + " (" + option + ") for the recording.";
                return nullptr;
            }
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (!AppendFile(*s->writer_, FileRole::Option, option, bytes, error)) return nullptr;
    }
    uint64_t total = 0;
    for (const auto& path : files) {
        uint64_t size = 0;
        if (!AppendDataFile(*s->writer_, path, dataDir / path, size, error)) return nullptr;
        // Counts full sizes, not deflated ones, against the same limit the replay applies to the
        // claimed sizes.
        total += size;
        if (total > kMaxStartStateBytes) {
            if (error) *error = "The data directory " + dataDir.string() + " is too large for a recording.";
            return nullptr;
        }
    }
    // Flushed and checked now, so a disk that is already full stops the session before it starts.
    s->writer_->Flush();
    if (s->writer_->failed()) {
        if (error) *error = s->writer_->error();
        return nullptr;
    }
    return s;
}

void RecordingSession::ApplyClock(eng::EngineOptions& options) {
    if (options.systemClock) options.launchClock = eng::DeviceClock::ReadLaunch();
}

void RecordingSession::Attach(eng::Engine& engine) {
    // The callbacks below hold a bare pointer to this digest, so it has to outlive the tap.
    digest_ = std::make_unique<SessionDigest>(engine, dataDir_);
    eng::RecordingTapOptions o;
    o.systemClock = systemClock_;
    // A windowed session loses at most a quarter of a second to a kill; a headless one
    // its last quarter of a second of wall time (hours of simulated time written in a few
    // writes instead of one every few seconds).
    o.framesPerBlock = headless_ ? o.checkpointEvery : 16;
    o.flushSeconds = headless_ ? 0.25 : 0;
    o.frameCheck = [d = digest_.get()] { return d->FrameCheck(); };
    o.checkpoint = [d = digest_.get()](uint64_t frame) { return d->CheckpointAfter(frame); };
    tap_ = std::make_unique<eng::RecordingTap>(engine, *writer_, std::move(o));
    tap_->Attach();
}

void RecordingSession::SetAdNetwork(std::shared_ptr<eng::SimulatedAdNetwork> network) {
    if (digest_) digest_->SetAdNetwork(std::move(network));
}

void RecordingSession::RecordWindowInput(eng::Engine& engine) {
    // The lambda holds the tap's bare pointer, so Attach must have run, and Finish unhooks it
    // before the tap goes.
    engine.Get<eng::InputSystem>().SetExternalTap([t = tap_.get()](const eng::RecordedInput& in) { t->AddInput(in); });
}

void RecordingSession::Finish(eng::Engine& engine, const nlohmann::json& summary) {
    // Without Attach, or on a second call, there is nothing to finish.
    if (!tap_) return;
    if (auto* input = engine.Find<eng::InputSystem>()) input->SetExternalTap(nullptr);
    // The same function yields the replay's side of the comparison, so both sides have the same
    // form.
    nlohmann::json end = SessionDigest::Outputs(dataDir_, engine.store());
    end["frames"] = tap_->frames();
    end["summary"] = SessionDigest::SummaryText(summary);
    tap_->Finish(end.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    tap_.reset();
}
