// The session recording's format, its reader's distrust of a cut or damaged file, and the
// engine side of recording and replaying frames (times, input calls, clock readings).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <zlib.h>

#include "platform/base/ClockAnchor.h"
#include "platform/base/Random.h"
#include "platform/core/Engine.h"
#include "platform/core/RecordingFormat.h"
#include "platform/core/RecordingPlayback.h"
#include "platform/core/RecordingReader.h"
#include "platform/core/RecordingTap.h"
#include "platform/core/RecordingWriter.h"
#include "platform/store/KeyValueStore.h"
#include "support/TempDir.h"

using namespace eng;
using namespace eng::recording;

namespace {

RecordingFrame Frame(float dt, uint8_t check = 0) {
    RecordingFrame f;
    f.dt = dt;
    f.check = check;
    return f;
}

// Compares the bits because == would call 0.0 and -0.0 equal and NaN unequal to itself, and a
// replay needs the exact value.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameFrames(const std::vector<RecordingFrame>& want, const std::vector<RecordingFrame>& got) {
    // The sizes are asserted first because the loop indexes both lists with one counter. ASSERT
    // returns from this helper only, so the calling test goes on.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_TRUE(SameBits(want[i].dt, got[i].dt)) << want[i].dt << " vs " << got[i].dt;
        EXPECT_EQ(want[i].inputs, got[i].inputs);
        EXPECT_EQ(want[i].hasClock, got[i].hasClock);
        if (want[i].hasClock) {
            EXPECT_EQ(want[i].utcTicks, got[i].utcTicks);
            EXPECT_EQ(want[i].utcOffset, got[i].utcOffset);
            EXPECT_EQ(want[i].bootTicks, got[i].bootTicks);
        }
        EXPECT_EQ(want[i].check, got[i].check);
    }
}

}  // namespace

TEST(RecordingFormatTest, FramesSurviveEncodingAcrossBlocks) {
    // Runs of plain frames longer than a run byte holds, times that change by one bit,
    // input of every kind, clock readings going backwards, an offset change, check bytes.
    std::vector<RecordingFrame> frames;
    for (int i = 0; i < 300; ++i) frames.push_back(Frame(1.0f / 60.0f, 7));
    float odd = 1.0f / 60.0f;
    uint32_t bits;
    std::memcpy(&bits, &odd, 4);
    // One more in the bit pattern gives the next larger float. A format that matched times by a
    // tolerance would take this frame for another repeat and lose the difference.
    ++bits;
    std::memcpy(&odd, &bits, 4);
    frames.push_back(Frame(odd, 7));
    RecordingFrame withInput = Frame(0.031f, 200);
    // Relies on FocusLost being the last kind. k % 3 - 1 cycles through -1, 0 and 1, so negative
    // values pass through the encoding too; the last field is negative for k above 0.
    for (int k = 0; k <= static_cast<int>(RecordedInputKind::FocusLost); ++k)
        withInput.inputs.push_back({static_cast<RecordedInputKind>(k), k % 3 - 1, 12.5f * k, -3.25f * k});
    frames.push_back(withInput);
    int64_t ticks = 639'000'000'000'000'000LL;
    int64_t boot = 52'000'000'000LL;
    for (int i = 0; i < 50; ++i) {
        RecordingFrame f = Frame(0.016f + 0.0001f * i, static_cast<uint8_t>(i));
        f.hasClock = true;
        ticks += (i == 20) ? -36'000'000'000LL : 166'666;  // the player set the clock back an hour
        boot += (i == 40) ? -boot + 3 : 166'667;           // and a new boot's clock starts again
        f.utcTicks = ticks;
        f.bootTicks = boot;
        f.utcOffset = i < 30 ? 3600 : -18000;
        frames.push_back(f);
    }
    for (int i = 0; i < 10; ++i) frames.push_back(Frame(0.3333f, 9));

    // Written in blocks of 37 frames, read back block by block.
    RecordingFrame writePrev, readPrev;
    std::vector<RecordingFrame> decoded;
    // There are 362 frames, so nine full blocks and a last one of 29, for which std::min limits
    // the range. writePrev and readPrev live outside the loop because a block is coded against the
    // last frame of the block before; writer and reader must pass through the blocks in the same
    // order.
    for (size_t first = 0; first < frames.size(); first += 37) {
        const std::vector<RecordingFrame> block(
            frames.begin() + static_cast<long>(first),
            frames.begin() + static_cast<long>(std::min(frames.size(), first + 37)));
        std::string payload;
        EncodeFrames(payload, first, block, writePrev);
        uint64_t gotFirst = 0;
        ASSERT_TRUE(DecodeFrames(payload, gotFirst, decoded, readPrev));
        EXPECT_EQ(gotFirst, first);
    }
    ExpectSameFrames(frames, decoded);
}

TEST(RecordingFormatTest, PlainFramesCostAByteForUpToAHundredAndTwentyEight) {
    std::vector<RecordingFrame> frames(1280, Frame(1.0f / 60.0f, 3));
    // prev equals the frames, so even the first one counts as a repeat. 1280 frames at 128 a byte
    // are ten run bytes; the varints take one byte for 0 and two for 1280, within the four
    // allowed.
    RecordingFrame prev = Frame(1.0f / 60.0f, 3);
    std::string payload;
    EncodeFrames(payload, 0, frames, prev);
    EXPECT_LE(payload.size(), 4u + 10u);  // first and count varints, then ten run bytes
}

TEST(RecordingFormatTest, MalformedFramePayloadsAreRejected) {
    std::vector<RecordingFrame> frames{Frame(0.016f, 1)};
    frames[0].inputs.push_back({RecordedInputKind::MouseDown, 0, 1, 2});
    RecordingFrame prev;
    std::string payload;
    EncodeFrames(payload, 0, frames, prev);
    // The cut stops one short of the full size, since the whole payload is valid. Each try gets a
    // new list and a new previous frame, so nothing carries over from a failed one.
    for (size_t cut = 0; cut < payload.size(); ++cut) {
        std::vector<RecordingFrame> out;
        RecordingFrame p;
        uint64_t first;
        EXPECT_FALSE(DecodeFrames(std::string_view(payload).substr(0, cut), first, out, p)) << "cut at " << cut;
    }
    std::string extra = payload + "x";
    std::vector<RecordingFrame> out;
    RecordingFrame p;
    uint64_t first;
    EXPECT_FALSE(DecodeFrames(extra, first, out, p));
}

namespace {

// A small recording file: a start record, a file record, frames and an end record.
std::string SmallRecording(const testsupport::TempDir& dir, std::vector<uint64_t>& recordEnds) {
    const auto path = dir / "small.zrec";
    std::string err;
    auto w = RecordingWriter::Create(path, &err);
    EXPECT_TRUE(w) << err;
    // Entry 0 is the end of the header and entry i the end of the i-th record, so record i runs
    // from ends[i - 1] to ends[i]. The tests below work out their offsets from this: record 1 is
    // Start, 2 the File record, 3 to 7 the frames and 8 the End record.
    recordEnds.push_back(w->bytesWritten());
    w->Append(RecordType::Start, R"({"args":[]})");
    recordEnds.push_back(w->bytesWritten());
    w->Append(RecordType::File, std::string(300, 'f'));
    recordEnds.push_back(w->bytesWritten());
    for (int b = 0; b < 5; ++b) {
        std::string payload;
        RecordingFrame prev;
        EncodeFrames(payload, b * 4, std::vector<RecordingFrame>(4, Frame(0.02f * (b + 1))), prev);
        w->Append(RecordType::Frames, payload);
        recordEnds.push_back(w->bytesWritten());
    }
    w->Append(RecordType::End, "{}");
    recordEnds.push_back(w->bytesWritten());
    // The writer is still open when the file is read back, so what it holds in memory must be
    // written out first.
    w->Flush();
    return testsupport::ReadAll(path);
}

}  // namespace

TEST(RecordingReaderTest, ACutAtAnyByteKeepsTheRecordsBeforeIt) {
    testsupport::TempDir dir;
    std::vector<uint64_t> ends;
    const std::string bytes = SmallRecording(dir, ends);
    RecordingReader whole;
    ASSERT_TRUE(whole.LoadBytes(bytes));
    EXPECT_EQ(whole.status(), RecordingReader::Status::Complete);
    EXPECT_EQ(whole.recordCount(), ends.size() - 1);

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        RecordingReader r;
        const bool usable = r.LoadBytes(bytes.substr(0, cut));
        // Below this size not even the header is whole, so nothing can be said about records. The
        // header is eight bytes of magic and four of version.
        if (cut < kHeaderSize) {
            EXPECT_FALSE(usable);
            EXPECT_EQ(r.status(), RecordingReader::Status::Unreadable);
            continue;
        }
        // The records kept are exactly those that end at or before the cut.
        size_t complete = 0;
        while (complete + 1 < ends.size() && ends[complete + 1] <= cut) ++complete;
        EXPECT_EQ(r.recordCount(), complete);
        EXPECT_EQ(r.goodBytes(), ends[complete]);
        // A cut that falls exactly on a record's end can't be told from a finished file, so it
        // reads as Complete even without an End record. With cut == ends[0] that is a bare header
        // and no records.
        EXPECT_EQ(r.status(),
                  cut == ends[complete] ? RecordingReader::Status::Complete : RecordingReader::Status::Truncated);
        if (r.status() == RecordingReader::Status::Truncated) {
            EXPECT_NE(r.problem().find("cut short at byte " + std::to_string(cut)), std::string::npos) << r.problem();
        }
    }
}

TEST(RecordingReaderTest, DamageAndForeignFilesAreNamed) {
    testsupport::TempDir dir;
    std::vector<uint64_t> ends;
    const std::string bytes = SmallRecording(dir, ends);
    struct Case {
        const char* name;
        size_t at;
        char value;
        RecordingReader::Status status;
        const char* says;
        size_t recordsKept;
    };
    // A record starts with four length bytes and a type byte. So ends[1] + 40 lies among the 300
    // letters of the File record and leaves one record before it; ends[4] - 1 is the last byte of
    // the fourth record and leaves three; ends[2] + 4 is the type byte of the third and leaves
    // two.
    const Case cases[] = {
        {"magic", 0, 'X', RecordingReader::Status::Unreadable, "not a Zindle recording", 0},
        {"version", 8, 9, RecordingReader::Status::Unreadable, "format version 9", 0},
        {"a payload byte of the file record", static_cast<size_t>(ends[1]) + 40, 'g', RecordingReader::Status::Damaged,
         "damaged at byte", 1},
        {"a checksum byte of a frames record", static_cast<size_t>(ends[4]) - 1, 0, RecordingReader::Status::Damaged,
         "damaged at byte", 3},
        {"a record type", static_cast<size_t>(ends[2]) + 4, 99, RecordingReader::Status::Damaged, "damaged at byte", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string b = bytes;
        // A byte that happens to hold the value already, as a checksum byte may, gets the next
        // value, so the file is changed in each case.
        b[c.at] = b[c.at] == c.value ? static_cast<char>(c.value + 1) : c.value;
        RecordingReader r;
        r.LoadBytes(b);
        EXPECT_EQ(r.status(), c.status);
        EXPECT_NE(r.problem().find(c.says), std::string::npos) << r.problem();
        EXPECT_EQ(r.recordCount(), c.recordsKept);
    }
}

TEST(RecordingReaderTest, DevicesHugeFilesAndHugeClaimsAreRefusedBeforeAnythingIsAllocated) {
    testsupport::TempDir dir;
    std::string header(kMagic);
    PutU32(header, kFormatVersion);
    // A record's length field claiming 1 GiB of a File record, in a file of 7.6 KB.
    std::string claim = header;
    PutU32(claim, 1u << 30);
    PutU8(claim, static_cast<uint8_t>(RecordType::File));
    claim += std::string(7600, 'x');
    testsupport::WriteAll(dir / "claim.zrec", claim);
    // One that fits the File limit but not the file: cut short, nothing read for it.
    std::string cut = header;
    PutU32(cut, 60u << 20);
    PutU8(cut, static_cast<uint8_t>(RecordType::File));
    cut += std::string(7600, 'x');
    testsupport::WriteAll(dir / "cut.zrec", cut);
    // A Checkpoint record far over its own type's limit.
    std::string checkpoint = header;
    // The file does hold the 4096 bytes claimed, so only the limit for this type can refuse the
    // record.
    PutU32(checkpoint, 4096);
    PutU8(checkpoint, static_cast<uint8_t>(RecordType::Checkpoint));
    checkpoint += std::string(4100, 'x');
    testsupport::WriteAll(dir / "checkpoint.zrec", checkpoint);
    // Sparse files of 3 GB: only zeros, and a good header before the zeros.
    for (const char* name : {"sparse.zrec", "sparse-header.zrec"}) {
        testsupport::WriteAll(dir / name, std::string(name) == "sparse.zrec" ? std::string() : header);
        // resize_file fills the added part with zeros, which take no disk blocks on a file system
        // with sparse files. After a good header they read as a record head of length 0 and type
        // 0, which must be refused.
        std::filesystem::resize_file(dir / name, 3ull << 30);
    }
    struct Case {
        std::filesystem::path file;
        RecordingReader::Status status;
        const char* says;
    };
    // Byte 12 is the first one after the header, so these records are refused at their head.
    // /dev/zero would never end, which is why the reader must check the kind of file before it
    // reads.
    const Case cases[] = {
        {"/dev/zero", RecordingReader::Status::Unreadable, "not a regular file"},
        {dir.path(), RecordingReader::Status::Unreadable, "not a regular file"},
        {dir / "sparse.zrec", RecordingReader::Status::Unreadable, "not a Zindle recording"},
        {dir / "sparse-header.zrec", RecordingReader::Status::Damaged, "damaged at byte 12"},
        {dir / "claim.zrec", RecordingReader::Status::Damaged, "damaged at byte 12"},
        {dir / "cut.zrec", RecordingReader::Status::Truncated, "cut short at byte 7617"},
        {dir / "checkpoint.zrec", RecordingReader::Status::Damaged, "damaged at byte 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        RecordingReader r;
        r.Load(c.file);
        EXPECT_EQ(r.status(), c.status);
        EXPECT_NE(r.problem().find(c.says), std::string::npos) << r.problem();
        EXPECT_EQ(r.recordCount(), 0u);
        RecordingReader::Record rec;
        EXPECT_FALSE(r.Next(rec));
    }
}

TEST(RecordingReaderTest, ASecondPassReadsTheSameRecordsAndAFileChangedMeanwhileAsDamaged) {
    testsupport::TempDir dir;
    std::vector<uint64_t> ends;
    const std::string bytes = SmallRecording(dir, ends);
    testsupport::WriteAll(dir / "s.zrec", bytes);
    RecordingReader r;
    ASSERT_TRUE(r.Load(dir / "s.zrec"));
    std::vector<std::pair<RecordType, std::string>> first, second;
    RecordingReader::Record rec;
    while (r.Next(rec)) first.emplace_back(rec.type, std::string(rec.payload));
    EXPECT_EQ(first.size(), r.recordCount());
    ASSERT_TRUE(r.Rewind());
    while (r.Next(rec)) second.emplace_back(rec.type, std::string(rec.payload));
    EXPECT_EQ(first, second);

    // The file grows and changes after the check: the pass stops where the change is.
    std::string changed = bytes;
    // The third record starts at ends[2] and its head takes five bytes, so this flips a bit in the
    // second byte of its payload. Start and File come before it, hence the count of 2.
    changed[static_cast<size_t>(ends[2]) + 6] ^= 0x20;
    // The added records are intact copies, yet the pass must not skip ahead to them.
    testsupport::WriteAll(dir / "s.zrec", changed + bytes.substr(kHeaderSize));
    ASSERT_TRUE(r.Rewind());
    size_t n = 0;
    while (r.Next(rec)) ++n;
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(r.status(), RecordingReader::Status::Damaged);
}

TEST(RecordingFormatTest, InflatingStopsAtTheClaimedSize) {
    const auto deflate = [](const std::string& bytes) {
        // compressBound gives the most space the packed bytes can need; compress2 then puts the
        // real size in n, and resize cuts the string to it.
        uLongf n = compressBound(static_cast<uLong>(bytes.size()));
        std::string out(n, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), 9);
        out.resize(n);
        return out;
    };
    const std::string zeros = deflate(std::string(4u << 20, '\0'));
    const std::string text = deflate("a session's file");
    struct Case {
        const char* name;
        std::string packed;
        uint64_t claimed;
        bool ok;
        uint64_t mostSeen;  // bytes the sink may have been given
    };
    // The text is 16 bytes long, so a claim of 17 fails only once the stream has ended, and the
    // sink may have had all 16 by then. With 1000 claimed for 4 MiB the sink gets nothing, so a
    // piece is checked against the claim before it is handed on. What a sink has received
    // therefore counts only once the call returns true.
    const Case cases[] = {
        {"as claimed", text, 16, true, 16},
        {"an empty file", deflate(""), 0, true, 0},
        {"4 MiB claimed as 1000 bytes", zeros, 1000, false, 0},
        {"4 MiB claimed as a byte less", zeros, (4u << 20) - 1, false, 4u << 20},
        {"fewer than claimed", text, 17, false, 16},
        {"cut short", text.substr(0, text.size() - 3), 16, false, 16},
        {"bytes after the stream", text + "x", 16, false, 16},
        {"not deflated", "plain text", 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t seen = 0;
        EXPECT_EQ(InflateExactly(c.packed, c.claimed,
                                 [&](std::string_view piece) {
                                     seen += piece.size();
                                     return true;
                                 }),
                  c.ok);
        EXPECT_LE(seen, c.mostSeen);
        EXPECT_LE(seen, c.claimed);
    }
}

// --- the engine side ---

namespace {

struct Observed {
    std::vector<float> frameTimes;
    std::vector<int64_t> clockInFrame;  // device clock read twice per frame, must agree
    bool clockSteady = true;
};

// The second hook compares with the entry the first one added in the same frame, so the two belong
// together. They keep references, so e and o must outlive the frames run.
void Observe(Engine& e, Observed& o) {
    e.AddHook(EnginePhase::BeforeUpdate, [&e, &o] {
        o.frameTimes.push_back(e.time().unscaledDeltaTime());
        const int64_t a = e.clock().UnixMillis();
        o.clockInFrame.push_back(a);
    });
    e.AddHook(EnginePhase::AfterUpdate, [&e, &o] {
        if (e.clock().UnixMillis() != o.clockInFrame.back()) o.clockSteady = false;
    });
}

}  // namespace

TEST(RecordingTapTest, AWindowedSessionOnTheMachineClockPlaysBackAsRecorded) {
    testsupport::TempDir dir;
    const auto file = dir / "s.zrec";
    const std::vector<float> times{1.0f / 60, 0.0171f, 0.0159f, 0.25f, 0.5f /* over the cap */, 0.0166f};
    Observed recorded;
    {
        EngineOptions opt;
        opt.systemClock = true;
        opt.launchClock = DeviceClock::ReadLaunch();  // as a recording session takes it
        Engine e(opt);
        std::string err;
        auto w = RecordingWriter::Create(file, &err);
        ASSERT_TRUE(w) << err;
        w->Append(RecordType::Start, "{}");
        RecordingTapOptions to;
        to.systemClock = true;
        // Six frames in blocks of four make one full block and one of two, so the last block must
        // reach the file although it is not full. A checkpoint every third frame gives the two
        // compared at the end.
        to.framesPerBlock = 4;
        to.checkpointEvery = 3;
        // A check that changes each frame and a checkpoint of the objects made so far.
        to.frameCheck = [&e] { return static_cast<uint8_t>(e.objectCount() * 5 + e.time().frameCount()); };
        to.checkpoint = [&e](uint64_t) { return e.objectCount(); };
        RecordingTap tap(e, *w, to);
        tap.Attach();
        const int64_t atLaunch = e.clock().UnixMillis();
        EXPECT_EQ(atLaunch, e.clock().UnixMillis());  // held until the first frame
        Observe(e, recorded);
        for (size_t i = 0; i < times.size(); ++i) {
            if (i == 2) tap.AddInput({RecordedInputKind::MouseDown, 0, 270, 480});
            if (i == 3) tap.AddInput({RecordedInputKind::FocusLost, 0, 0, 0});
            e.Frame(times[i]);
            // An object made after each frame makes the check byte differ from frame to frame. The
            // replay must do the same at the same point, or its checks would not match.
            e.CreateGameObject("made");
        }
        tap.Finish("{\"end\":1}");
    }
    EXPECT_TRUE(recorded.clockSteady);

    RecordingReader reader;
    ASSERT_TRUE(reader.Load(file));
    ASSERT_EQ(reader.status(), RecordingReader::Status::Complete) << reader.problem();
    RecordingPlayback playback(reader);
    ASSERT_EQ(playback.totalFrames(), times.size());
    ASSERT_TRUE(playback.hasEnd());
    EXPECT_EQ(playback.endJson(), "{\"end\":1}");

    Observed replayed;
    EngineOptions opt;
    opt.systemClock = true;
    // The engine uses its launch reading while it is being built, before the playback is attached,
    // so the recorded one has to be handed over here.
    opt.launchClock = playback.launch();
    Engine e(opt);
    playback.Attach(
        e, [&e] { return static_cast<uint8_t>(e.objectCount() * 5 + e.time().frameCount()); },
        [&e](uint64_t) { return static_cast<uint64_t>(e.objectCount()); });
    Observe(e, replayed);
    std::vector<std::vector<RecordedInput>> inputs;
    while (const auto* f = playback.Next()) {
        inputs.push_back(f->inputs);
        e.Frame(f->dt);
        e.CreateGameObject("made");
    }
    EXPECT_EQ(replayed.frameTimes, recorded.frameTimes);
    EXPECT_EQ(replayed.clockInFrame, recorded.clockInFrame);
    ASSERT_EQ(inputs.size(), times.size());
    EXPECT_EQ(inputs[2], (std::vector<RecordedInput>{{RecordedInputKind::MouseDown, 0, 270, 480}}));
    EXPECT_EQ(inputs[3], (std::vector<RecordedInput>{{RecordedInputKind::FocusLost, 0, 0, 0}}));
    EXPECT_TRUE(inputs[0].empty() && inputs[4].empty());
    EXPECT_FALSE(playback.firstDifferentFrame().has_value()) << playback.firstDifference();
    EXPECT_EQ(playback.checkpointsCompared(), 2u);
}

TEST(RecordingTapTest, TheFirstFrameThatGoesAnotherWayIsNamed) {
    testsupport::TempDir dir;
    const auto file = dir / "s.zrec";
    {
        Engine e;
        std::string err;
        auto w = RecordingWriter::Create(file, &err);
        ASSERT_TRUE(w);
        RecordingTapOptions to;
        // The check itself draws from the engine's random numbers each time it is called, so one
        // extra draw shifts the numbers that follow it.
        to.frameCheck = [&e] { return static_cast<uint8_t>(e.random().Range(0, 256)); };
        RecordingTap tap(e, *w, to);
        tap.Attach();
        for (int i = 0; i < 100; ++i) e.Frame(1.0f / 60);
        tap.Finish("{}");
    }
    RecordingReader reader;
    ASSERT_TRUE(reader.Load(file));
    RecordingPlayback playback(reader);
    Engine e;
    playback.Attach(
        e, [&e] { return static_cast<uint8_t>(e.random().Range(0, 256)); }, nullptr);
    int frame = 0;
    while (const auto* f = playback.Next()) {
        // Frames 0 to 36 run as recorded. The extra draw comes before the 38th, index 37, so that
        // is the first whose check byte differs.
        if (frame++ == 37) e.random().NextU64();  // one draw the session did not make
        e.Frame(f->dt);
    }
    ASSERT_TRUE(playback.firstDifferentFrame().has_value());
    EXPECT_EQ(*playback.firstDifferentFrame(), 37u);
}

TEST(RecordingTapTest, TheTrustedClockReplaysItsAnchorAndBootClockNotTheMachines) {
    // A session anchored on a launch reading of another boot, whose boot-time clock then
    // runs on while the wall clock is wound an hour forward and back: a replay on this
    // machine (another boot id, another boot-time clock) must anchor and trust as recorded.
    const int64_t s = DateTime::kTicksPerSecond;
    DeviceClock::LaunchReading launch;
    launch.bootId = "0b5e55ed-boot-of-the-recording";
    // The last value puts the boot-time clock at three hours; the middle one is the offset from
    // UTC in seconds, two hours.
    launch.clock = {DateTime{2026, 5, 1, 9, 0, 0, 0}.Ticks(), 7200, 3 * 3600 * s};
    // If this machine had the same boot id, the replay could anchor on its own boot and the test
    // would prove nothing.
    ASSERT_NE(ClockAnchor::SystemBootId(), launch.bootId);
    const auto anchorText = [](Engine& e) { return e.store().GetString("TrustedClock.Anchor"); };
    const auto lastText = [](Engine& e) { return e.store().GetString("TrustedClock.LastUtcTicks"); };
    // The check byte and the checkpoint see the trusted time and what the store keeps of it.
    const auto check = [](Engine& e) { return static_cast<uint8_t>(e.trustedClock().UtcTicks() / 1000 % 251); };
    const auto checkpoint = [&](Engine& e) { return Fnv1a(anchorText(e) + "|" + lastText(e)); };
    struct Seen {
        std::vector<int64_t> trusted;
        std::vector<std::string> last;
    };
    const auto observe = [&](Engine& e, Seen& seen) {
        e.AddHook(EnginePhase::AfterUpdate, [&e, &seen, &lastText] {
            seen.trusted.push_back(e.trustedClock().UtcTicks());
            seen.last.push_back(lastText(e));
        });
    };
    constexpr int kFrames = 300;  // 75 s: the last trusted time is kept again within it
    // Each frame moves the trusted time by 0.25 s, or 2,500,000 ticks. Divided by 1000 that is
    // 2500, and 2500 % 251 is 241, so neighbouring frames get different check bytes.
    const float dt = 0.25f;

    testsupport::TempDir dir;
    const auto file = dir / "s.zrec";
    Seen recorded;
    std::string recordedAnchor;
    {
        EngineOptions opt;
        opt.systemClock = true;
        opt.launchClock = launch;
        Engine e(opt);
        // The engine has written its anchor by the time its constructor returns, from the launch
        // reading and not from the machine's clock.
        recordedAnchor = anchorText(e);
        EXPECT_EQ(recordedAnchor, launch.bootId + ";" + std::to_string(launch.clock.bootTicks) + ";" +
                                      std::to_string(launch.clock.utcTicks));
        std::string err;
        auto w = RecordingWriter::Create(file, &err);
        ASSERT_TRUE(w) << err;
        RecordingTapOptions to;
        to.systemClock = true;
        to.checkpointEvery = 50;
        to.frameCheck = [&] { return check(e); };
        to.checkpoint = [&](uint64_t) { return checkpoint(e); };
        // The counter stands for time: each call moves the clock a quarter of a second, so the
        // expected times below hold only while the tap reads it once a frame.
        int frame = 0;
        to.readClock = [&] {
            ++frame;
            DeviceClock::SystemReading r = launch.clock;
            r.bootTicks += frame * s / 4;
            // Readings 100 to 199 put the wall clock an hour ahead, and from 200 on it is back;
            // the boot-time clock runs on evenly. At reading 100 the trusted time must be 25 s
            // after launch, while the wall clock says an hour and 25 s.
            r.utcTicks += frame * s / 4 + (frame >= 100 && frame < 200 ? 3600 * s : 0);
            return r;
        };
        RecordingTap tap(e, *w, to);
        tap.Attach();
        observe(e, recorded);
        for (int i = 0; i < kFrames; ++i) e.Frame(dt);
        tap.Finish("{}");
    }
    ASSERT_EQ(recorded.trusted.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i)  // the boot-time clock's, the wall clock's jump ignored
        ASSERT_EQ(recorded.trusted[i], launch.clock.utcTicks + (i + 1) * s / 4) << "frame " << i;
    // The stored time must have changed during the run, or comparing it in the replay would prove
    // little.
    EXPECT_NE(recorded.last.front(), recorded.last.back());

    RecordingReader reader;
    ASSERT_TRUE(reader.Load(file));
    ASSERT_EQ(reader.status(), RecordingReader::Status::Complete) << reader.problem();
    RecordingPlayback playback(reader);
    ASSERT_TRUE(playback.launch().has_value());
    EXPECT_EQ(playback.launch()->bootId, launch.bootId);
    EXPECT_EQ(playback.launch()->clock.bootTicks, launch.clock.bootTicks);
    EXPECT_EQ(playback.launch()->clock.utcTicks, launch.clock.utcTicks);
    EXPECT_EQ(playback.launch()->clock.utcOffsetSeconds, launch.clock.utcOffsetSeconds);

    EngineOptions opt;
    opt.systemClock = true;
    opt.launchClock = playback.launch();
    Engine e(opt);
    // The anchor is compared before any frame has run, so it can only come from the launch reading
    // taken from the recording.
    EXPECT_EQ(anchorText(e), recordedAnchor);
    playback.Attach(
        e, [&] { return check(e); }, [&](uint64_t) { return checkpoint(e); });
    Seen replayed;
    observe(e, replayed);
    while (const auto* f = playback.Next()) e.Frame(f->dt);
    EXPECT_EQ(replayed.trusted, recorded.trusted);
    EXPECT_EQ(replayed.last, recorded.last);
    EXPECT_FALSE(playback.firstDifferentFrame().has_value()) << playback.firstDifference();
    EXPECT_EQ(playback.checkpointsCompared(), static_cast<size_t>(kFrames / 50));
}
