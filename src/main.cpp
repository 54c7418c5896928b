// Command line of the game: a windowed run, or a headless run with simulated time.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <limits>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/GameMain.h"
#include "platform/base/BuildInfo.h"
#include "platform/core/Engine.h"
#include "platform/base/DataDirLock.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/Resources.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/java/standins/JavaSide.h"
#ifdef ZINDLE_JNI
#include "platform/java/jni/JniJavaBackend.h"
#endif
#include "platform/render/DisplayCheck.h"
#include "platform/render/Window.h"
#include "harness/HeadlessProgress.h"
#include "platform/ui/StoreNotice.h"
#include "harness/RecordingSession.h"
#include "harness/ReplaySession.h"
#include "harness/DefaultDataDir.h"
#include "harness/EconomyLauncher.h"
#include "harness/LaunchObserver.h"
#include "harness/OptionChecks.h"
#include "harness/SessionRunner.h"
#include "harness/RunSummary.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"
#include "harness/TowerBot.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/store/WebPersistence.h"
#endif

namespace {

// The data directory without --data-dir (an earlier version's is moved over first).
std::filesystem::path DefaultDataDirPath() {
    std::string note;
    // Resolve fills note only through the pointer passed in. An empty note means there is nothing
    // to tell the user.
    auto dir = DefaultDataDir::Resolve(DefaultDataDir::FromEnvironment(), &note);
    // The note goes to stderr because stdout carries program output, such as the JSON object that
    // prefs prints.
    if (!note.empty()) std::cerr << note << "\n";
    return dir;
}

// Dumps the store as one line of JSON. A missing prefs.db counts as an empty store: it prints {}
// and returns 0, while a file that will not open gives 1. No directory lock is taken here, unlike
// in set-aside-store.
int PrintPrefs(const std::filesystem::path& dataDir) {
    const auto file = dataDir / "prefs.db";
    if (!std::filesystem::exists(file)) {
        std::cout << "{}\n";
        return 0;
    }
    std::string err;
    auto store = eng::KeyValueStore::Open(file, &err);
    if (!store) {
        std::cerr << "zindle: " << err << "\n";
        return 1;
    }
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [k, v] : store->All()) {
        // Whatever is not an int32_t is read as a string, and std::get throws if the variant holds
        // anything else, so a new value type in the store needs its own branch here.
        if (const auto* i = std::get_if<int32_t>(&v))
            out[k] = *i;
        else
            out[k] = std::get<std::string>(v);
    }
    std::cout << out.dump() << "\n";
    return 0;
}

// The longest a run, a wait or a clock jump may be: 31 years of seconds, as far as any
// session goes and well inside what the frame counter and the clocks hold.
constexpr double kLongestSeconds = 1e9;
constexpr double kLongestAdSeconds = 365.0 * 86400.0;  // as in an ad options file

// "SECONDS@AT" of --device-clock-jump.
bool ParseClockJump(const std::string& v, double* jump, double* at) {
    // Results are collected in locals so that a rejected text leaves the caller's variables
    // untouched. For example, "-3600@120" gives jump -3600 and at 120, while "-3600@-1" is refused
    // because the moment lies before the start.
    double j = 0, a = 0;
    const size_t sep = v.find('@');
    // The missing '@' has to be tested first: sep + 1 would wrap from npos to 0, and the whole
    // text would then be read as the time.
    if (sep == std::string::npos || !OptionChecks::ParseNumber(v.substr(0, sep), j) ||
        !OptionChecks::ParseNumber(v.substr(sep + 1), a) || a < 0 || a > kLongestSeconds ||
        std::fabs(j) > kLongestSeconds)
        return false;
    // Either pointer may be null, which lets the option check below validate a text without
    // wanting its numbers.
    if (jump) *jump = j;
    if (at) *at = a;
    return true;
}

// The defaults describe a launch with no options at all. A replay also assigns a fresh Options
// before it parses the recorded command line, so nothing typed for the replay command leaks into
// the recorded session.
struct Options {
    bool headless = false;
    bool autoplay = false;
    double seconds = 10.0;
    int levels = 0;
    std::string dataDir;
    uint64_t seed = 1;
    std::string clock;
    std::string settingsFile;
    std::string javasideFile;
    std::string adsFile;
    // A value of -1 means the option was not given. The range checks admit nothing below 0, so a
    // real 0 can still be told apart from it.
    double adFillRate = -1, adLatency = -1, adDisplayTime = -1;
    bool adAlwaysFail = false;
    std::string screenshot;
    double screenshotAfter = 3.0;
    bool verbose = false;
    bool noSync = false;
    float skill = 0.9f;
    float reviveRate = 0.5f;
    std::string deviceClockJump;
    std::string java = "in-process";
    std::string record, replay, replayDir;
};

#ifdef __EMSCRIPTEN__
eng::Engine* s_pageEngine = nullptr;  // the running game, for the page's calls below
#endif

// The whole command line; `observer` (the session runner's) watches a headless run.
int RunProgram(int argc, char** argv, LaunchObserver* observer) {
    // Returned codes: 2 for a bad command line or input file, 3 when the lock, screen, window,
    // engine, Java backend or start scene fails, 1 when a store command or the recording fails.
    // The headless summary, a replay and the economy simulator supply their own.
    CLI::App app{
        "Zindle: smash the ball down a rotating tower of rings.\n"
        "With no options it opens the game window; --headless runs it in simulated time."};
    // The options below are bound to the fields of this object by reference, so it must outlive
    // every parse and may be refilled but not replaced by another variable.
    Options o;
    app.add_flag("--headless", o.headless, "Run with no window or audio, in simulated time, as fast as possible");
    app.add_flag("--autoplay", o.autoplay, "A bot plays (headless or in the window)");
    // The option's handle is kept because the value alone cannot show whether the user typed 10 or
    // left the default; the headless run asks its count() later.
    auto* secondsOpt = app.add_option("--seconds", o.seconds,
                                      "Simulated seconds of a headless run (default 10, or no limit with --levels); "
                                      "in the window, play time before it closes")
                           ->check(OptionChecks::Number(0, kLongestSeconds));
    auto* levelsOpt = app.add_option("--levels", o.levels,
                                     "End the run once this many levels have been won (0: no limit); "
                                     "with --seconds too, whichever comes first")
                          ->transform(OptionChecks::Whole(0, 1000000));
    app.add_option("--data-dir", o.dataDir,
                   "Directory of the store, stand-in service state and call logs "
                   "(default $XDG_STATE_HOME/zindle or ~/.local/state/zindle)");
    app.add_option("--seed", o.seed, "Seed of the random source (default 1)")
        ->transform(OptionChecks::Whole(0, std::numeric_limits<uint64_t>::max()));
    app.add_option("--clock", o.clock, "Local start time of the clocks, YYYY-MM-DDTHH:MM:SS (headless; default now)");
    app.add_option("--settings", o.settingsFile, "Build settings file over assets/settings.json")
        ->check(CLI::ExistingFile);
    app.add_option("--javaside", o.javasideFile,
                   "Behaviour of the stand-in Java services (JSON; default javaside.json in the data directory)")
        ->check(CLI::ExistingFile);
    app.add_option("--ads", o.adsFile, "Behaviour of the simulated ad network (JSON)")->check(CLI::ExistingFile);
    app.add_option("--ad-fill-rate", o.adFillRate, "Share of ad loads that fill, 0..1")
        ->check(OptionChecks::Number(0, 1));
    app.add_option("--ad-latency", o.adLatency, "Seconds from an ad load request to its answer")
        ->check(OptionChecks::Number(0, kLongestAdSeconds));
    app.add_option("--ad-display-time", o.adDisplayTime, "Seconds a shown ad stays up")
        ->check(OptionChecks::Number(0, kLongestAdSeconds));
    app.add_flag("--ad-always-fail", o.adAlwaysFail, "Every ad load fails");
    app.add_option("--screenshot", o.screenshot, "Save a PNG of the window after --screenshot-after seconds and exit");
    app.add_option("--screenshot-after", o.screenshotAfter, "Play time before the screenshot (default 3)")
        ->check(OptionChecks::Number(0, kLongestSeconds));
    app.add_option("--skill", o.skill, "The bot's chance of judging a dangerous ring right, 0..1 (default 0.9)")
        ->check(OptionChecks::Number(0, 1));
    app.add_option("--revive-rate", o.reviveRate,
                   "The bot's chance of watching the revive video when it dies, 0..1 (default 0.5)")
        ->check(OptionChecks::Number(0, 1));
    app.add_option("--device-clock-jump", o.deviceClockJump,
                   "Headless: move only the device clock by SECONDS (negative: back) at simulated second AT, "
                   "as a player setting the system clock would; given as SECONDS@AT")
        ->check([](const std::string& v) {
            // CLI11 takes an empty string as a pass and any other text as the error to show. The
            // numbers are thrown away here and parsed again once there is an engine to schedule
            // the jump on.
            return ParseClockJump(v, nullptr, nullptr)
                       ? std::string()
                       : "must be SECONDS@AT, each a number, SECONDS from -1000000000 to 1000000000 and AT from 0 "
                         "to 1000000000";
        });
    app.add_flag("--verbose", o.verbose, "Echo debug lines of the platform log to stderr");
    app.add_flag("--no-sync", o.noSync,
                 "Never sync the store to disk: for a scratch data directory that need not survive a power cut "
                 "(the economy simulator's players)");
    app.set_version_flag(
        "--version", std::string("zindle ") + eng::BuildInfo::version() + " (build " + eng::BuildInfo::build() + ")",
        "Print the version and build, then exit");
    app.add_option(
           "--java", o.java,
           "Java side: in-process (default, fast start) or jvm (the game's Java classes in a real JVM over JNI)")
        ->check(CLI::IsMember({"in-process", "jvm"}));
    app.add_option("--record", o.record,
                   "Record the session (window or headless) into FILE: its start state, every frame's time, "
                   "input and clock reading, and digests of what it left, for --replay");
    app.add_option("--replay", o.replay,
                   "Replay a recorded session in a fresh data directory and compare its outputs with the "
                   "recording (with --headless as fast as possible, else in the window at the recorded pace)");
    app.add_option("--replay-dir", o.replayDir,
                   "Fresh data directory of a replay (default: a temporary one, removed afterwards)");
    auto* prefs = app.add_subcommand("prefs", "Print the key-value store as one JSON object");
    std::string prefsDir;
    prefs->add_option("--data-dir", prefsDir, "Data directory");
    auto* setAside = app.add_subcommand("set-aside-store",
                                        "Rename an unreadable store (prefs.db) so the next launch starts a fresh one");
    std::string asideDir;
    setAside->add_option("--data-dir", asideDir, "Data directory");
    // Everything after "economy" belongs to the simulator, its --help included.
    auto* economy = app.add_subcommand("economy",
                                       "Simulate a cohort of players and report on the reward economy "
                                       "(zindle economy --help)");
    economy->prefix_command();
    // Without its own help flag the subcommand lets --help fall through to remaining(), which is
    // passed on to EconomyLauncher. Otherwise CLI11 would answer it with this program's text.
    economy->set_help_flag();
    // The simulator's long-lived player: launches read from stdin, played in this process.
    auto* runner = app.add_subcommand("session-runner", "")->group("");

    try {
        // Help and version requests also arrive as exceptions. Their types derive from ParseError,
        // so their handlers must stand before the general one, or asking for help would end with
        // code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // exit() is called here for the message it prints; its own code is dropped so that every
        // usage error gives 2.
        app.exit(e);
        return 2;
    }

    // Picks the directory for a subcommand: its own --data-dir first, then the one given before
    // the subcommand, then the default. So "--data-dir a set-aside-store --data-dir b" works on b.
    const auto dataDirOf = [&](const std::string& sub) {
        if (!sub.empty()) return std::filesystem::path(sub);
        return o.dataDir.empty() ? DefaultDataDirPath() : std::filesystem::path(o.dataDir);
    };
    if (*economy) return EconomyLauncher::Exec(economy->remaining());
    if (*runner) {
        if (observer) return 2;  // never a runner inside a runner
        return SessionRunner::Serve(std::cin, std::cout, [](const std::vector<std::string>& args, LaunchObserver& obs) {
            // Each launch read by the runner goes through RunProgram again, with a new parser, new
            // options and a new engine. The program name is put in front because the parser skips
            // argv[0]: three arguments give argc 4.
            std::vector<std::string> line{"zindle"};
            line.insert(line.end(), args.begin(), args.end());
            std::vector<char*> argv;
            // These pointers refer into the strings of line, so line must not grow or change after
            // this loop. The null added next ends the array, as main's argv does, and is not
            // counted in argc.
            for (auto& a : line) argv.push_back(a.data());
            argv.push_back(nullptr);
            return RunProgram(static_cast<int>(line.size()), argv.data(), &obs);
        });
    }
    if (*setAside) {
        std::string newName, err, warning;
        // Never from under a running game.
        const auto lock = eng::DataDirLock::Acquire(dataDirOf(asideDir), &err, &warning);
        // The lock is held until this block ends, so it covers both the readability test and the
        // move. A directory that cannot be locked ends the command with 3 before anything is
        // touched.
        if (!lock) {
            std::cerr << "zindle: " << err << "\n";
            return 3;
        }
        // Only a store that cannot be used is set aside: a readable one holds the player's progress.
        const auto storeFile = dataDirOf(asideDir) / "prefs.db";
        std::error_code noStore;
        // A missing file skips the Open attempt and goes on to MoveAside, whose error text then
        // explains the outcome. The error_code form of exists keeps a file system failure from
        // throwing.
        if (std::filesystem::exists(storeFile, noStore) && eng::KeyValueStore::Open(storeFile, &err)) {
            std::cerr << "zindle: The key-value store \"" << storeFile.string()
                      << "\" can be read; nothing was moved (set-aside-store is for a store that cannot be used).\n";
            return 1;
        }
        if (!eng::KeyValueStore::MoveAside(storeFile, &newName, &err)) {
            std::cerr << "zindle: " << err << "\n";
            return 1;
        }
        std::cout << "The store was moved to " << newName << "\n";
        return 0;
    }
    if (*prefs) {
        if (!prefsDir.empty()) return PrintPrefs(prefsDir);
        return PrintPrefs(o.dataDir.empty() ? DefaultDataDirPath() : std::filesystem::path(o.dataDir));
    }

    if (!o.record.empty() && !o.replay.empty()) {
        std::cerr << "zindle: --record and --replay cannot be combined.\n";
        return 2;
    }
    std::unique_ptr<ReplaySession> replay;  // made before the engine: its scratch goes after it
    bool replayHeadless = false;
    if (!o.replay.empty()) {
        // The recorded command line, parsed as it was; this command keeps only how to show it.
        replay = std::make_unique<ReplaySession>();
        std::string err;
        if (!replay->Load(o.replay, &err)) {
            std::cerr << "zindle: " << err << "\n";
            return 2;
        }
        // The copy keeps what was typed for this command, because o is about to be reset and
        // filled from the recording. Three things are taken from it afterwards: headless, verbose
        // and the replay directory, along with the settings file handed to Prepare.
        const Options asked = o;
        // Assigning in place keeps the parser's references to the fields valid for the second
        // parse.
        o = Options{};
        // CLI11 takes a vector of arguments last one first, hence the reversed copy: "--seed 7"
        // has to be handed over as "7", "--seed".
        std::vector<std::string> args(replay->args().rbegin(), replay->args().rend());
        try {
            // A second parse clears the results of the first, so the count() calls further down
            // speak of the recorded command line and not of the replay command.
            app.parse(args);
        } catch (const CLI::ParseError& e) {
            std::cerr << "zindle: The recording's start options are not valid for this build (" << e.what() << ").\n";
            return 2;
        }
        // From here on o.headless says how the session was recorded, and replayHeadless says how
        // it is shown now. The two may differ, and code below must choose the right one.
        replayHeadless = asked.headless;
        o.verbose = o.verbose || asked.verbose;
        if (!replay->Prepare(eng::Resources::DefaultRoot(), asked.replayDir, replayHeadless, &err,
                             asked.settingsFile)) {
            std::cerr << "zindle: " << err << "\n";
            return 2;
        }
        // The session is pointed at the replay's own directory and option files instead of the
        // recorded paths. This has to happen before the engine options are filled. An empty path
        // reads as an option that was not given.
        o.dataDir = replay->dataDir().string();
        o.settingsFile = replay->optionFile("--settings").string();
        o.javasideFile = replay->optionFile("--javaside").string();
        o.adsFile = replay->optionFile("--ads").string();
        o.screenshot.clear();
        o.record.clear();  // never taken from a recording (it is refused on loading)
    }

    eng::EngineOptions opt;
    // A windowed session replayed with --headless still passes false here, since the engine should
    // be set up as it was when recorded; the choice of frame loop is made separately below.
    opt.headless = o.headless;
    opt.dataDir = o.dataDir.empty() ? DefaultDataDirPath() : std::filesystem::path(o.dataDir);
    opt.seed = o.seed;
    opt.settingsFile = o.settingsFile;
    opt.syncStore = !o.noSync;
    if (!o.clock.empty()) {
        auto parsed = eng::DateTime::Parse(o.clock);
        if (!parsed) {
            std::cerr << "zindle: --clock must be YYYY-MM-DDTHH:MM:SS, got '" << o.clock << "'\n";
            return 2;
        }
        opt.clockStart = *parsed;
    } else {
        const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        localtime_r(&now, &tm);
        // std::tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1.
        // tm_gmtoff is local time minus UTC in seconds, for example 7200 at two hours ahead.
        opt.clockStart = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
        opt.utcOffsetSeconds = static_cast<int>(tm.tm_gmtoff);
    }
    // The machine's clock is followed only in a windowed session with no --clock. A headless
    // session, or a given start time, uses the simulated clock from clockStart.
    opt.systemClock = !o.headless && o.clock.empty();
    if (replay) replay->ApplyClock(opt);  // "now" was the session's launch

    // A window with no screen to show it on would play unseen: say so before anything loads.
    if (replay ? !replayHeadless : !o.headless) {
        std::string err;
        if (!eng::render::DisplayCheck::Usable(!o.screenshot.empty(), &err)) {
            std::cerr << "zindle: " << err << "\n";
            return 3;
        }
    }

    std::unique_ptr<RecordingSession> recording;
    if (!o.record.empty()) {
        RecordingStart start(argc, argv, opt, eng::Resources::DefaultRoot());
        if (!o.settingsFile.empty()) start.optionFiles.emplace_back("--settings", o.settingsFile);
        if (!o.javasideFile.empty()) start.optionFiles.emplace_back("--javaside", o.javasideFile);
        if (!o.adsFile.empty()) start.optionFiles.emplace_back("--ads", o.adsFile);
        std::string err;
        // The recording begins before the engine is constructed, while the data directory is still
        // in the state the session starts from.
        recording = RecordingSession::Begin(o.record, start, opt.dataDir, &err);
        if (!recording) {
            std::cerr << "zindle: " << err << "\n";
            return 2;
        }
    }

    // This changes opt, so it must come before the engine is built from it.
    if (recording) RecordingSession::ApplyClock(opt);
    // Timing starts ahead of the engine's construction, so the wall time in the summary includes
    // start-up and scene loading.
    const auto wallStart = std::chrono::steady_clock::now();
    // On the heap: in the browser the frame loop goes on after this function has unwound.
    const auto enginePtr = std::make_unique<eng::Engine>(opt);
    eng::Engine& engine = *enginePtr;
#ifdef __EMSCRIPTEN__
    s_pageEngine = &engine;
#endif
    if (recording) recording->Attach(engine);
    if (replay) replay->Attach(engine);
    engine.log().SetEcho(o.verbose);
    // The constructor reports failure through this text, so it has to be checked before anything
    // is installed on the engine.
    if (!engine.startupError().empty()) {
        std::cerr << "zindle: " << engine.startupError() << "\n";
        return 3;
    }

    if (o.java == "jvm") {
#ifdef ZINDLE_JNI
        std::string err;
        if (!eng::JniJavaBackend::Install(engine, eng::JniJavaBackend::ProgramOptions(), &err)) {
            std::cerr << "zindle: --java jvm cannot run: " << err << ".\n";
            return 3;
        }
#else
        std::cerr << "zindle: --java jvm cannot run: this build has no JNI backend (no JDK when it was built).\n";
        return 3;
#endif
    }
    // The maker's Java side and the ad network, as they would be on the phone.
    // An option file in the data directory is held to the same rules as one named here.
    std::error_code noFile;
    if (o.javasideFile.empty() && std::filesystem::exists(opt.dataDir / eng::JavaSide::kConfigFile, noFile))
        o.javasideFile = (opt.dataDir / eng::JavaSide::kConfigFile).string();
    if (!o.javasideFile.empty()) {
        eng::JavaSideConfig config;
        std::string err;
        if (!eng::JavaSideConfig::LoadFile(o.javasideFile, config, &err)) {
            std::cerr << "zindle: " << err << "\n";
            return 2;
        }
        eng::JavaSide::Install(engine, config);
    } else {
        eng::JavaSide::Install(engine);
    }
    // Settings are layered: the seed and overlay first, then the options file, then the single
    // flags. A file with a fill rate of 0.5 and --ad-fill-rate 0 ends at 0, as 0 passes the >= 0
    // test and an absent option's -1 does not.
    eng::SimulatedAdOptions ads;
    ads.seed = o.seed;
    ads.overlay = !o.headless;
    if (!o.adsFile.empty()) {
        std::string err;
        if (!eng::SimulatedAdOptions::LoadFile(o.adsFile, ads, &err)) {
            std::cerr << "zindle: " << err << "\n";
            return 2;
        }
    }
    if (o.adFillRate >= 0) ads.fillRate = o.adFillRate;
    if (o.adLatency >= 0) ads.loadLatency = o.adLatency;
    if (o.adDisplayTime >= 0) ads.displayTime = o.adDisplayTime;
    if (o.adAlwaysFail) ads.alwaysFail = true;
    const auto network = eng::SimulatedAdNetwork::Install(engine, ads);
    if (recording) recording->SetAdNetwork(network);
    if (replay) replay->SetAdNetwork(network);
    if (observer) observer->Started(engine);

    if (!o.deviceClockJump.empty()) {
        if (!o.headless) {
            std::cerr << "zindle: --device-clock-jump needs --headless\n";
            return 2;
        }
        double jump = 0, at = 0;
        // The result can be ignored because the option check has already accepted this text. Note
        // the swapped order in the next call: "-3600@120" schedules a jump of -3600 at second 120.
        ParseClockJump(o.deviceClockJump, &jump, &at);
        engine.ScheduleDeviceClockJump(at, jump);
    }
    RegisterStartScene(engine);
    RegisterGameScene(engine);
    if (o.autoplay) {
        TowerBotOptions bot;
        bot.skill = o.skill;
        bot.reviveRate = o.reviveRate;
        bot.seed = o.seed;
        TowerBot::Install(engine, bot);
    }
    // The scenes are looked up by name, so both registrations must come first.
    engine.scenes().LoadSceneNow(kStartSceneName);
    if (!GameMain::s_StartupError.empty()) {
        std::cerr << "zindle: " << GameMain::s_StartupError << "\n";
        return 3;
    }

    // The notice is part of a windowed session's scene, also when it is replayed with no window.
    if (!o.headless) eng::StoreNotice::Create(engine);
    const bool windowed = replay ? !replayHeadless : !o.headless;
    int result = 0;
    if (windowed) {
        eng::render::WindowOptions w;
        w.screenshotPath = o.screenshot;
        w.screenshotAfterSeconds = o.screenshotAfter;
        // The limit is set only when --seconds was typed; otherwise the default of 10 would close
        // an ordinary window after ten seconds. A replay's length is left to its recorded frames.
        if (!replay && app.count("--seconds") > 0) w.maxSeconds = o.seconds;
        if (recording) recording->RecordWindowInput(engine);
        if (replay) {
            w.title += " (replay)";
            // A replay takes each frame's step from the recording, through dt, so the game
            // advances by the recorded times.
            w.frameSource = [&](float& dt) { return replay->NextFrame(engine, dt); };
            w.progress = [&] { return replay->progress(); };
        }
        result = eng::render::RunWindowed(engine, w);
        if (result == 3)
            std::cerr << "zindle: No game window could be opened (the reason is in log.txt); run with --headless to "
                         "play without a window.\n";
        // A plain windowed run ends here without a summary. A recorded or replayed one goes on,
        // because its outputs still have to be written or compared.
        if (!recording && !replay) return result;
    } else if (replay) {
        replay->RunHeadless(engine);
    } else {
        // --levels alone runs until that many are won; with --seconds, whichever comes first.
        const bool byLevels = levelsOpt->count() > 0 && o.levels > 0;
        // With --levels 5 alone the time is unlimited, with --seconds 60 added it is 60, and with
        // neither it is the default 10. "--levels 0" sets no limit on levels, so the time limit
        // applies.
        const double seconds =
            byLevels && secondsOpt->count() == 0 ? std::numeric_limits<double>::infinity() : o.seconds;
        HeadlessProgress progress;
        // The callback returns true to keep running. With --levels 3, two wins go on and the third
        // stops the run; without a level limit only the time ends it.
        engine.RunHeadless(seconds, [&] {
            // The win count is read only when a limit or the progress line needs it.
            const bool show = progress.Due();
            if (!byLevels && !show) return true;
            const int won = LevelsWonThisRun(engine);
            if (show) progress.Show(engine.time().realtimeSinceStartup(), won);
            return !byLevels || won < o.levels;
        });
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (replay) return replay->Finish(engine, BuildRunSummary(engine, network.get(), wall), std::cout, std::cerr);
    if (recording) {
        recording->Finish(engine, BuildRunSummary(engine, network.get(), wall));
        if (const auto err = recording->error(); !err.empty()) {
            std::cerr << "zindle: " << err << "\n";
            // An earlier failure code, such as 3 for a window that did not open, is kept; a
            // recording error turns only a 0 into 1.
            result = result ? result : 1;
        }
    }
    if (!windowed) {
        // Prints the summary; exit 4 when progress could not all be saved.
        const int code = FinishHeadlessRun(engine, network.get(), wall);
        // The observer is told the same code that is returned. A recording failure takes
        // precedence over the summary's code: 1 with 4 gives 1.
        if (observer) observer->Finished(engine, result ? result : code);
        return result ? result : code;
    }
    return result;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The page's calls (index.html): its read-only test hook, the tab hidden or shown, and the
// page going away (what waits is committed and the browser's copy brought up to date).
extern "C" EMSCRIPTEN_KEEPALIVE const char* zindle_state() {
    // The string is static because the page reads the returned pointer after this function has
    // ended. Its text holds until the next call, which overwrites it.
    static std::string text;
    text = s_pageEngine ? BuildPageState(*s_pageEngine, eng::render::FramesDrawn()).dump() : "{}";
    return text.c_str();
}
// The frame times for the budget measurement (tests/web/budgets.js): logic and whole frame,
// mean and longest, in milliseconds.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zindle_frame_times() {
    static std::string text;
    const auto t = eng::render::PageFrameTimesSoFar();
    // Before the first frame the divisor is 1, so the means do not become NaN, which JSON cannot
    // represent.
    const double n = t.frames ? static_cast<double>(t.frames) : 1.0;
    text = nlohmann::json{{"frames", t.frames},
                          {"logic_mean_ms", t.logicSum / n},
                          {"logic_max_ms", t.logicMax},
                          {"frame_mean_ms", t.frameSum / n},
                          {"frame_max_ms", t.frameMax}}
               .dump();
    return text.c_str();
}
extern "C" EMSCRIPTEN_KEEPALIVE void zindle_page_hidden(int hidden) { eng::render::SetPageHidden(hidden != 0); }
extern "C" EMSCRIPTEN_KEEPALIVE void zindle_page_leaving() {
    // Committing comes before the sync so that the browser's copy includes the last writes. The
    // page may leave before an engine exists, and then only the sync is requested.
    if (s_pageEngine) s_pageEngine->store().Flush();
    eng::WebPersistence::SyncSoon();
}
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    eng::WebPersistence::Install();  // before any database opens
#endif
    // A null observer marks a launch from the real command line, the one place where
    // session-runner is accepted.
    return RunProgram(argc, argv, nullptr);
}
