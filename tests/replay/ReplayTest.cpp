// zindle --record / --replay end to end: sessions in the window and headless replay
// identical, and a recording that cannot be trusted (cut, damaged, another version,
// other assets) says so in one sentence with exit code 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Random.h"
#include "platform/core/RecordingFormat.h"
#include "platform/core/RecordingPlayback.h"
#include "platform/core/RecordingReader.h"
#include "platform/core/RecordingWriter.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// The directory comes from the ZINDLE_TEST_BINARY_DIR macro, so the build decides which zindle the
// tests start, whatever the working directory is.
std::string Binary() { return std::string(ZINDLE_TEST_BINARY_DIR) + "/zindle"; }

// What one finished run left behind. exitCode stays -1 unless the run ended normally, and no test
// here expects -1, so an abnormal end cannot pass as a result.
struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Runs zindle with `env` ("NAME=value" entries) in front, stdout and stderr kept apart.
Outcome Zindle(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    TempDir tmp("zindle-replay-run");
    std::string cmd = "env";
    for (const auto& e : env) cmd += " '" + e + "'";
    // Every word goes in single quotes so that the shell hands spaces and special characters on
    // untouched. Arguments and `env` entries must therefore hold no single quote themselves.
    cmd += " '" + Binary() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >'" + (tmp / "out").string() + "' 2>'" + (tmp / "err").string() + "'";
    Outcome r;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code, and WEXITSTATUS means something only
    // when WIFEXITED holds.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(tmp / "out");
    r.err = ReadAll(tmp / "err");
    return r;
}

// Makes the summaries of two runs comparable: the real time a run took differs each time, so that
// key is dropped before the text is built again. Parsing runs with exceptions off, so a bad line
// comes back marked and shows up in the failure message instead of throwing.
std::string WithoutWallTime(const std::string& summaryLine) {
    auto j = nlohmann::json::parse(summaryLine, nullptr, false);
    if (j.is_discarded()) return "unparsable: " + summaryLine;
    j.erase("wall_seconds");
    return j.dump();
}

// Only the presence of the variable counts: set to an empty value or to 0, it still skips the long
// runs.
bool LongRunsSkipped() { return std::getenv("ZINDLE_SKIP_LONG_RUNS") != nullptr; }

// The number right after `before` in `text`, or -1.
long long NumberAfter(const std::string& text, const std::string& before) {
    const size_t at = text.find(before);
    if (at == std::string::npos) return -1;
    size_t end = at + before.size();
    long long n = 0;
    bool any = false;
    // Only digits directly after `before` count. "frame 912 differs" with "frame " gives 912,
    // while a space or a minus sign in that place leaves `any` false and gives -1, so callers can
    // test for a missing phrase and a missing number with one check.
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end, any = true) n = n * 10 + (text[end] - '0');
    return any ? n : -1;
}

// Counts newline characters, so a last line without one is not counted. A refusal in one sentence
// has to end in a newline to give 1.
int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// The frames a recording holds, read as a replay reads them.
std::vector<eng::recording::RecordingFrame> FramesOf(const fs::path& file) {
    eng::RecordingReader reader;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // has to return one.
    EXPECT_TRUE(reader.Load(file)) << reader.problem();
    eng::RecordingPlayback playback(reader);
    // Next() ends the loop with a null pointer. Each frame is copied, so the result outlives the
    // playback and the reader, which go with this function.
    std::vector<eng::recording::RecordingFrame> frames;
    while (const auto* f = playback.Next()) frames.push_back(*f);
    return frames;
}

// A headless session recorded over a data directory that an earlier session filled, so
// the start state is not empty. Made once: several tests read it.
class Recorded : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir("zindle-replay");
        const std::string data = (*dir_ / "data").string();
        Outcome first = Zindle({"--headless", "--autoplay", "--seconds", "200", "--seed", "4", "--data-dir", data,
                                "--clock", "2026-03-01T10:00:00"});
        ASSERT_EQ(first.exitCode, 0) << first.err;
        // The same --data-dir as the first run, so this session starts from the files the first
        // one left, and those become the start state in the recording.
        Outcome second = Zindle({"--headless", "--autoplay", "--seconds", "300", "--seed", "5", "--data-dir", data,
                                 "--record", file().string()});
        ASSERT_EQ(second.exitCode, 0) << second.err;
        summary_ = new std::string(second.out);
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete summary_;
        // Cleared so that nothing keeps a dangling pointer after the suite, for instance when the
        // tests are repeated in one process.
        dir_ = nullptr;
        summary_ = nullptr;
    }
    // Goes through dir_, so it may be called only between SetUpTestSuite and TearDownTestSuite.
    static fs::path file() { return *dir_ / "session.zrec"; }
    static TempDir* dir_;
    static std::string* summary_;
};
TempDir* Recorded::dir_ = nullptr;
std::string* Recorded::summary_ = nullptr;

}  // namespace

TEST_F(Recorded, AHeadlessSessionReplaysIdenticalInAFreshDirectory) {
    TempDir replayDir("zindle-replay-dir");
    // A path inside the temporary directory that does not exist yet. The first replay creates and
    // fills it, which is what makes the second replay below meet a directory in use.
    const fs::path target = replayDir / "fresh";
    Outcome r = Zindle({"--replay", file().string(), "--headless", "--replay-dir", target.string()});
    // The exit codes these tests rely on: 0 for a replay that agrees, 1 for one that ran and
    // differed, 2 for a recording or a request that is refused or cut short.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("replay identical"), std::string::npos) << r.out << r.err;
    // The replay started from the state the session found (the first session's store).
    ASSERT_TRUE(fs::exists(target / "prefs.db"));
    EXPECT_NE(ReadAll(target / "java-calls.jsonl").find("\"t\":"), std::string::npos);

    // A directory that is not fresh is refused.
    Outcome again = Zindle({"--replay", file().string(), "--headless", "--replay-dir", target.string()});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("not empty"), std::string::npos) << again.err;
}

TEST(ReplayTest, RecordingLeavesAHeadlessRunAsItWas) {
    // Two directories, because a second run in the first one's directory would start from its
    // saved files and differ for that reason alone.
    TempDir a("zindle-replay-a"), b("zindle-replay-b");
    const std::vector<std::string> args{"--headless", "--autoplay", "--seconds", "240",
                                        "--seed",     "8",          "--clock",   "2026-03-01T22:00:00"};
    auto plain = args, recorded = args;
    plain.insert(plain.end(), {"--data-dir", (a / "d").string()});
    recorded.insert(recorded.end(), {"--data-dir", (b / "d").string(), "--record", (b / "r.zrec").string()});
    Outcome p = Zindle(plain), r = Zindle(recorded);
    ASSERT_EQ(p.exitCode, 0);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(WithoutWallTime(r.out), WithoutWallTime(p.out));
    for (const char* name : {"java-calls.jsonl", "ads-calls.jsonl", "kestro-cash.json"})
        EXPECT_EQ(ReadAll(b / "d" / name), ReadAll(a / "d" / name)) << name;
}

TEST(ReplayTest, AWindowedBotSessionOfAMinuteReplaysHeadlessIdentical) {
    // A minute of real time in the window (offscreen driver: GL without a display).
    if (LongRunsSkipped()) GTEST_SKIP() << "ZINDLE_SKIP_LONG_RUNS is set";
    TempDir dir("zindle-replay-window");
    const fs::path file = dir / "window.zrec";
    Outcome w =
        Zindle({"--autoplay", "--seconds", "60", "--data-dir", (dir / "data").string(), "--record", file.string()},
               {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    // It was a windowed session: real, uneven frame times and a clock reading each frame.
    const auto frames = FramesOf(file);
    // A low bound on purpose: the frame rate in a window depends on the machine, so only more than
    // one frame per second on average is required.
    ASSERT_GT(frames.size(), 60u);
    // Collects the distinct frame times. A fixed step would leave a single value here, so more
    // than ten shows that the times were measured.
    std::set<float> times;
    size_t readings = 0;
    double played = 0;
    for (const auto& f : frames) {
        times.insert(f.dt);
        // The bool adds 0 or 1, so the sum equals the number of frames only if every frame carries
        // a clock reading.
        readings += f.hasClock;
        played += f.dt;
    }
    EXPECT_GT(times.size(), 10u);
    EXPECT_EQ(readings, frames.size());
    // Slightly under 60, since a sum of measured float times need not land exactly on the
    // requested length.
    EXPECT_GE(played, 59.9);

    Outcome r = Zindle({"--replay", file.string(), "--headless"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The count read through FramesOf must be the one the replay reports, so a replay that stopped
    // early could not pass.
    EXPECT_NE(r.out.find("replay identical (" + std::to_string(frames.size()) + " frames"), std::string::npos)
        << r.out << r.err;
}

TEST(ReplayTest, TwentyFiveHoursRecordedReplayIdentical) {
    if (LongRunsSkipped()) GTEST_SKIP() << "ZINDLE_SKIP_LONG_RUNS is set";
    TempDir dir("zindle-replay-long");
    const fs::path file = dir / "day.zrec";
    Outcome rec = Zindle({"--headless", "--autoplay", "--seconds", "90000", "--clock", "2026-03-01T23:00:00",
                          "--data-dir", (dir / "data").string(), "--record", file.string()});
    ASSERT_EQ(rec.exitCode, 0) << rec.err;
    // 90000 s are 25 hours: from 23:00 on 1 March the clock reaches midnight at the start of 3
    // March, so the session touches three calendar days. At 60 frames per simulated second it also
    // gives the 5400000 frames expected below.
    EXPECT_EQ(nlohmann::json::parse(rec.out, nullptr, false).value("login_days", 0), 3);
    Outcome r = Zindle({"--replay", file.string(), "--headless"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("replay identical (5400000 frames"), std::string::npos) << r.out << r.err;
}

TEST_F(Recorded, ACutRecordingReplaysItsPrefixAndSaysWhereItEnded) {
    const std::string bytes = ReadAll(file());
    eng::RecordingReader reader;
    ASSERT_TRUE(reader.Load(file()));
    // The offset of the first Frames record divides the file: a cut before it loses part of the
    // start state and leaves nothing to replay, a cut after it leaves a prefix that can run.
    uint64_t framesStart = 0;
    eng::RecordingReader::Record rec;
    while (reader.Next(rec))
        if (rec.type == eng::recording::RecordType::Frames) {
            framesStart = rec.offset;
            break;
        }
    ASSERT_GT(framesStart, 0u);
    // Cuts at seeded random bytes of the frames and one inside the start state.
    eng::Random random(19);
    std::vector<size_t> cuts{static_cast<size_t>(framesStart) / 2};
    for (int i = 0; i < 5; ++i)
        cuts.push_back(
            static_cast<size_t>(random.Range(static_cast<int>(framesStart) + 1, static_cast<int>(bytes.size()))));
    // A cut right at a record's start leaves a whole shorter recording, not a cut one.
    std::vector<uint64_t> starts;
    // The search above stopped at the first Frames record, so reading has to begin again to
    // collect the offsets of all records.
    reader.Rewind();
    while (reader.Next(rec)) starts.push_back(rec.offset);
    // The starts are in file order, so a cut moved on by one byte is still compared with the later
    // starts.
    for (auto& cut : cuts)
        for (const uint64_t start : starts)
            if (cut == start) ++cut;
    // Ascending order is what lets the loop demand that the number of replayed frames never falls
    // from one cut to the next.
    std::sort(cuts.begin(), cuts.end());
    TempDir tmp("zindle-replay-cut");
    long long lastFrames = -1;
    for (const size_t cut : cuts) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        // `cut` is both the length kept and the offset of the first lost byte, so the message has
        // to name exactly this number.
        WriteAll(tmp / "cut.zrec", bytes.substr(0, cut));
        Outcome r = Zindle({"--replay", (tmp / "cut.zrec").string(), "--headless"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(Lines(r.err), 1) << r.err;  // one sentence
        EXPECT_NE(r.err.find("cut short at byte " + std::to_string(cut)), std::string::npos) << r.err;
        if (cut < framesStart) {
            EXPECT_NE(r.err.find("cannot be replayed"), std::string::npos) << r.err;
            continue;
        }
        ASSERT_NE(r.err.find(" replayed"), std::string::npos) << r.err;
        const long long frames = NumberAfter(r.err, "): its ");
        // NumberAfter gives -1 when the phrase is absent, so this also checks the wording before
        // the count is used.
        ASSERT_GE(frames, 0) << r.err;
        EXPECT_GE(frames, lastFrames);  // a longer prefix replays no fewer frames
        lastFrames = frames;
        EXPECT_NE(r.err.find("as recorded"), std::string::npos) << r.err;  // the prefix itself agreed
    }
    // Without this, a replay that reported 0 frames for every cut would satisfy the checks in the
    // loop.
    EXPECT_GT(lastFrames, 0);
}

TEST_F(Recorded, UntrustedRecordingsAreRefusedInOneSentence) {
    const std::string bytes = ReadAll(file());
    struct Case {
        const char* name;
        std::string content;
        const char* says;
    };
    std::string otherVersion = bytes;
    // This index falls on the format version in the header, which is why the refusal is expected
    // to name version 7.
    otherVersion[8] = 7;
    std::string damagedStart = bytes;
    // Flipping a bit changes the byte whatever it held, while assigning a fixed value might write
    // the one already there.
    damagedStart[eng::recording::kHeaderSize + 20] ^= 0x40;  // inside the start options
    const Case cases[] = {
        {"another format version", otherVersion, "format version 7"},
        {"a damaged start", damagedStart, "damaged at byte"},
        {"not a recording", "{\"levels\": []}\n", "not a Zindle recording"},
        {"an empty file", "", "not a Zindle recording"},
    };
    TempDir tmp("zindle-replay-bad");
    {
        // Whole records with good checksums, but start options of the wrong types.
        std::string err;
        auto w = eng::RecordingWriter::Create(tmp / "typed.zrec", &err);
        ASSERT_TRUE(w) << err;
        // Valid JSON in a record with a good checksum, but "args" is text instead of a list and
        // "headless" text instead of a bool. Only a check of the types can refuse it.
        w->Append(eng::recording::RecordType::Start, R"({"args":"--headless","assets":7,"headless":"yes"})");
        w->Flush();
    }
    Outcome typed = Zindle({"--replay", (tmp / "typed.zrec").string(), "--headless"});
    EXPECT_EQ(typed.exitCode, 2);
    EXPECT_NE(typed.err.find("start options are not readable"), std::string::npos) << typed.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(tmp / "bad.zrec", c.content);
        Outcome r = Zindle({"--replay", (tmp / "bad.zrec").string(), "--headless"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // A refused file must print no result at all, not even a partial summary.
        EXPECT_EQ(r.out, "");
    }
    Outcome missing = Zindle({"--replay", (tmp / "none.zrec").string(), "--headless"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Cannot read the recording"), std::string::npos) << missing.err;
}

TEST_F(Recorded, OtherAssetsAreRefusedWithTheReason) {
    TempDir tmp("zindle-replay-assets");
    const fs::path assets = fs::path(ZINDLE_TEST_BINARY_DIR) / "assets";
    // An unchanged copy at another path must be accepted, so it is the content of the assets that
    // counts and not where they lie.
    fs::copy(assets, tmp / "same", fs::copy_options::recursive);
    fs::copy(assets, tmp / "changed", fs::copy_options::recursive);
    const fs::path settings = tmp / "changed" / "settings.json";
    // A trailing newline is only whitespace to a JSON parser, so a refusal shows that the bytes
    // are compared and not the parsed settings.
    WriteAll(settings, ReadAll(settings) + "\n");  // one byte more, same meaning

    Outcome same = Zindle({"--replay", file().string(), "--headless"}, {"ZINDLE_ASSETS=" + (tmp / "same").string()});
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
    Outcome changed =
        Zindle({"--replay", file().string(), "--headless"}, {"ZINDLE_ASSETS=" + (tmp / "changed").string()});
    EXPECT_EQ(changed.exitCode, 2);
    EXPECT_EQ(Lines(changed.err), 1) << changed.err;
    EXPECT_NE(changed.err.find("made with other assets"), std::string::npos) << changed.err;
    EXPECT_NE(changed.err.find("cannot be trusted"), std::string::npos) << changed.err;
}

TEST_F(Recorded, AReplayThatGoesAnotherWayNamesTheFirstFrame) {
    // The recording rewritten with one frame 0.1 s long (frame 900): records and checksums
    // stay good, the session does not.
    using namespace eng::recording;
    eng::RecordingReader reader;
    ASSERT_TRUE(reader.Load(file()));
    TempDir tmp("zindle-replay-other");
    const fs::path changed = tmp / "changed.zrec";
    std::string err;
    auto w = eng::RecordingWriter::Create(changed, &err);
    ASSERT_TRUE(w) << err;
    // Carried from one Frames record to the next, so both live outside the loop. Reading and
    // writing need their own, because from the changed frame on the two sequences no longer agree.
    RecordingFrame readPrev, writePrev;
    eng::RecordingReader::Record rec;
    while (reader.Next(rec)) {
        // Everything except the frames is copied as it is, so what the recording holds to compare
        // with still describes the original session.
        if (rec.type != RecordType::Frames) {
            w->Append(rec.type, rec.payload);
            continue;
        }
        uint64_t first = 0;
        std::vector<RecordingFrame> frames;
        ASSERT_TRUE(DecodeFrames(rec.payload, first, frames, readPrev));
        // The test on the range also keeps the unsigned subtraction from wrapping. A record
        // starting at frame 840 with 120 frames covers 840 to 959, so its entry 60 would be
        // changed.
        if (first <= 900 && 900 < first + frames.size()) frames[900 - first].dt = 0.1f;
        std::string payload;
        EncodeFrames(payload, first, frames, writePrev);
        w->Append(RecordType::Frames, payload);
    }
    w->Flush();
    // The writer is flushed and destroyed before another process opens the file.
    w.reset();

    Outcome r = Zindle({"--replay", changed.string(), "--headless"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    const long long frame = NumberAfter(r.out, "replay differs: frame ");
    ASSERT_GE(frame, 0) << r.out;
    EXPECT_NE(r.out.find("differs first"), std::string::npos) << r.out;
    // Up to frame 899 the inputs are the recorded ones, so a difference named earlier would mean
    // the replay itself is not repeatable.
    EXPECT_GE(frame, 900);
    EXPECT_LT(frame, 900 + 600);  // within a checkpoint's span of the change
}

namespace {

// `from` rewritten frame by frame through `change` (frame index, frame), records and
// checksums good, the header's format version kept.
void Rewrite(const fs::path& from, const fs::path& to,
             const std::function<void(uint64_t, eng::recording::RecordingFrame&)>& change) {
    using namespace eng::recording;
    eng::RecordingReader reader;
    // A failed ASSERT leaves only this helper, not the test that called it. The caller notices
    // through the result of the replay that follows.
    ASSERT_TRUE(reader.Load(from)) << reader.problem();
    std::string err;
    auto w = eng::RecordingWriter::Create(to, &err);
    ASSERT_TRUE(w) << err;
    RecordingFrame readPrev, writePrev;
    eng::RecordingReader::Record rec;
    while (reader.Next(rec)) {
        if (rec.type != RecordType::Frames) {
            w->Append(rec.type, rec.payload);
            continue;
        }
        uint64_t first = 0;
        std::vector<RecordingFrame> frames;
        ASSERT_TRUE(DecodeFrames(rec.payload, first, frames, readPrev));
        // `change` gets the index within the whole session, not within the record, so a case can
        // name frame 900 without knowing how frames are grouped.
        for (size_t i = 0; i < frames.size(); ++i) change(first + i, frames[i]);
        std::string payload;
        EncodeFrames(payload, first, frames, writePrev);
        w->Append(RecordType::Frames, payload);
    }
    w->Flush();
    w.reset();
    std::string bytes = ReadAll(to), head = ReadAll(from).substr(0, kHeaderSize);
    // The writer put its own header on the new file. Putting back the source's header keeps the
    // older version number, and since both are kHeaderSize long, no record moves. It has to wait
    // until the writer is gone.
    bytes.replace(0, kHeaderSize, head);
    WriteAll(to, bytes);
}

}  // namespace

TEST(ReplayTest, ARecordingOfTheOlderFormatReplaysWithItsOwnChecks) {
    // Made by the build before the check values went word-wise (format version 2): a
    // headless session of 30 s over a data directory an earlier session filled. As it is,
    // it replays identical; with one frame's check byte or time changed, the replay names
    // the frame, so its checks are really computed the old way.
    const fs::path fixture = fs::path(ZINDLE_SOURCE_DIR) / "tests" / "replay" / "data" / "v2-session.zrec";
    eng::RecordingReader reader;
    ASSERT_TRUE(reader.Load(fixture)) << reader.problem();
    ASSERT_EQ(reader.version(), 2u);
    // If the fixture were ever replaced by one in the current format, the test would stop here
    // instead of passing without touching the older checks.
    ASSERT_LT(reader.version(), eng::recording::kFormatVersion);
    struct Case {
        const char* name;
        std::function<void(uint64_t, eng::recording::RecordingFrame&)> change;
        int exitCode;
        long long firstFrame;  // the frame named first, -1 none
    };
    // The first case goes through Rewrite without a change, which shows that rewriting alone does
    // no harm, so the differences in the other two come from the altered frame.
    const Case cases[] = {
        {"as recorded", [](uint64_t, eng::recording::RecordingFrame&) {}, 0, -1},
        {"a check byte changed",
         [](uint64_t i, eng::recording::RecordingFrame& f) {
             // Only the stored check value changes. The simulation runs as recorded, so the
             // difference can come from the comparison alone.
             if (i == 100) f.check ^= 0x21;
         },
         1, 100},
        {"a frame's time changed",
         [](uint64_t i, eng::recording::RecordingFrame& f) {
             if (i == 900) f.dt = 0.1f;
         },
         1, 900},
    };
    TempDir tmp("zindle-replay-v2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = tmp / "v2.zrec";
        Rewrite(fixture, file, c.change);
        Outcome r = Zindle({"--replay", file.string(), "--headless"});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        if (c.exitCode == 0) {
            // 30 s at 60 frames per second are 1800 frames, and one checkpoint per 600 frames
            // makes 3.
            EXPECT_NE(r.out.find("replay identical (1800 frames, 3 checkpoints"), std::string::npos) << r.out;
            continue;
        }
        const long long frame = NumberAfter(r.out, "replay differs: frame ");
        // The named frame may come later than the altered one, but by less than 600 frames: for a
        // change at frame 100, anything from 100 to 699 passes.
        EXPECT_GE(frame, c.firstFrame) << r.out;
        EXPECT_LT(frame, c.firstFrame + 600) << r.out;
    }
}
