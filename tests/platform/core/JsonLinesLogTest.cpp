// The call logs' one writer: lines written in large pieces, at scene loads and before the
// store commits, rotation at the limit by frames whenever the writes happen, keeping one
// previous file, and a link under the log's name never written through.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/JsonLinesLog.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, the same as an empty file, so tests that care about the
// difference ask fs::exists.
std::string ReadAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

eng::EngineOptions WithData(const fs::path& dir) {
    eng::EngineOptions o;
    o.headless = true;
    o.dataDir = dir;
    return o;
}

// The line of frame f, number k: lengths vary so that frames fill the limit unevenly.
std::string Line(int f, int k) {
    return "{\"f\":" + std::to_string(f) + ",\"p\":\"" + std::string(static_cast<size_t>((f * 7 + k * 13) % 40), 'a') +
           "\"}";
}
int LinesOf(int f) { return f % 4; }  // 0 to 3 lines a frame

// What the two files hold after `frames` frames: a frame's lines start a new file when
// they would grow a non-empty one past the limit.
std::pair<std::string, std::string> Expected(int frames, uint64_t limit) {
    std::string previous, current;
    for (int f = 0; f < frames; ++f) {
        std::string batch;
        for (int k = 0; k < LinesOf(f); ++k) batch += Line(f, k) + "\n";
        // The whole frame is measured before it is added, so its lines never split across two
        // files. Reaching exactly the limit does not rotate, and each rotation drops the older
        // previous text.
        if (!current.empty() && current.size() + batch.size() > limit) previous = std::exchange(current, {});
        current += batch;
    }
    return {previous, current};
}

TEST(JsonLinesLogTest, RotationDependsOnTheFramesNotOnWhenTheBufferIsWritten) {
    const uint64_t limit = 300;
    const int frames = 150;
    const auto [previous, current] = Expected(frames, limit);
    // Makes sure the chosen frames and limit really cause a rotation; otherwise the comparisons
    // below would prove little.
    ASSERT_FALSE(previous.empty());
    struct Case {
        const char* name;
        int loadEvery;  // a scene load every n frames writes the buffer (0: never)
    };
    // The same frames run with three write schedules and must leave the same two files. With a
    // load every seventh frame the last one comes at frame 147, so frame 149's line is left for
    // closing. Without loads, what waits spans many rotations, yet must be split as if written
    // frame by frame.
    for (const Case c : {Case{"written at every frame end", 1}, Case{"every seventh", 7}, Case{"only at the end", 0}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir("zindle-jsonl");
        const auto file = dir.path() / "x.jsonl";
        {
            // The log is declared after the engine it refers to, so it is destroyed first and can
            // still write its remaining lines while the engine exists.
            eng::Engine e{WithData(dir.path())};
            e.scenes().Register("s", [](eng::Engine&) {});
            eng::JsonLinesLog log(e, "x.jsonl", "test log", limit);
            for (int f = 0; f < frames; ++f) {
                for (int k = 0; k < LinesOf(f); ++k) log.Append(Line(f, k));
                if (c.loadEvery > 0 && f % c.loadEvery == 0) e.scenes().LoadSceneNow("s");
                e.Frame(1.0f / 60);
                // A frame has at most three lines of at most 56 bytes, 168 in all, so no single
                // frame can exceed the limit of 300 by itself. With no lines in frame 0 the file
                // may not exist yet.
                if (fs::exists(file)) {
                    EXPECT_LE(fs::file_size(file), limit);
                }
            }
            EXPECT_FALSE(fs::exists(dir.path() / "x.jsonl.2"));
            if (c.loadEvery == 1) {
                EXPECT_EQ(ReadAll(file), current) << "written whole at each load";
            }
        }  // the rest is written when the log closes
        EXPECT_EQ(ReadAll(dir.path() / "x.jsonl.1"), previous);
        EXPECT_EQ(ReadAll(file), current);
    }
}

TEST(JsonLinesLogTest, FramesAreWrittenInLargePiecesAndWholeAtEverySceneLoad) {
    testsupport::TempDir dir("zindle-jsonl");
    const auto file = dir.path() / "x.jsonl";
    eng::Engine e{WithData(dir.path())};
    e.scenes().Register("s", [](eng::Engine&) {});
    eng::JsonLinesLog log(e, "x.jsonl", "test log");
    const std::string line = "{\"n\":\"" + std::string(1000, 'b') + "\"}";  // 1010 bytes with "\n"
    std::string all;
    const auto logFrame = [&] {
        log.Append(std::string(line));
        all += line + "\n";
        e.Frame(1.0f / 60);
    };
    logFrame();
    EXPECT_EQ(ReadAll(file), all) << "the file starts with the first frame's lines";
    // The first frame with lines is written at once although it is far below the size that
    // triggers a write; later frames wait.
    EXPECT_EQ(log.writeCount(), 1u);
    const std::string first = all;
    for (int f = 0; f < 50; ++f) logFrame();
    EXPECT_EQ(log.writeCount(), 1u) << "51 kB wait";
    EXPECT_EQ(ReadAll(file), first);
    e.scenes().LoadSceneNow("s");
    e.Frame(1.0f / 60);
    EXPECT_EQ(log.writeCount(), 2u);
    EXPECT_EQ(ReadAll(file), all) << "a scene load writes what waits";
    // The scene load emptied the buffer, so counting starts from zero: 64 frames of 1009 bytes
    // make 64,576, still under 65,536, and the next frame makes 65,585.
    for (int f = 0; f < 64; ++f) logFrame();
    EXPECT_EQ(log.writeCount(), 2u) << "64.6 kB wait";
    logFrame();
    EXPECT_EQ(log.writeCount(), 3u) << "past 64 KiB: one write";
    EXPECT_EQ(ReadAll(file), all);
    log.Append(std::string(line));
    all += line + "\n";
    // Flush writes the waiting line without a frame end or a full buffer.
    log.Flush();
    EXPECT_EQ(log.writeCount(), 4u);
    EXPECT_EQ(ReadAll(file), all);
    e.Frame(1.0f / 60);
    EXPECT_EQ(log.writeCount(), 4u) << "nothing logged, nothing written";
}

// Frames that log nothing leave the lines waiting as they were, however many pass; a scene
// loaded in one of them still writes what waits, and so does the 64 KiB mark reached after.
TEST(JsonLinesLogTest, QuietFramesKeepTheLinesWaitingTillALoadOrTheMark) {
    testsupport::TempDir dir("zindle-jsonl");
    const auto file = dir.path() / "q.jsonl";
    eng::Engine e{WithData(dir.path())};
    e.scenes().Register("s", [](eng::Engine&) {});
    eng::JsonLinesLog log(e, "q.jsonl", "test log");
    const std::string line = "{\"n\":\"" + std::string(1000, 'c') + "\"}";
    std::string all;
    const auto append = [&] {
        log.Append(std::string(line));
        all += line + "\n";
    };
    append();
    e.Frame(1.0f / 60);
    const std::string first = all;
    EXPECT_EQ(ReadAll(file), first);
    append();
    e.Frame(1.0f / 60);
    for (int f = 0; f < 20; ++f) e.Frame(1.0f / 60);
    EXPECT_EQ(log.writeCount(), 1u);
    EXPECT_EQ(ReadAll(file), first) << "quiet frames write nothing";
    e.scenes().LoadSceneNow("s");
    e.Frame(1.0f / 60);
    EXPECT_EQ(log.writeCount(), 2u);
    EXPECT_EQ(ReadAll(file), all) << "a load in a quiet frame writes what waits";
    for (int f = 0; f < 5; ++f) e.Frame(1.0f / 60);
    EXPECT_EQ(log.writeCount(), 2u) << "the frames after a load have nothing to write";
    for (int k = 0; k < 65; ++k) append();  // 65.7 kB in one frame: written at its end
    e.Frame(1.0f / 60);
    EXPECT_EQ(log.writeCount(), 3u);
    EXPECT_EQ(ReadAll(file), all);
    append();
    e.Frame(1.0f / 60);
    e.scenes().LoadSceneNow("s");
    e.scenes().LoadSceneNow("s");
    for (int f = 0; f < 3; ++f) e.Frame(1.0f / 60);
    EXPECT_EQ(log.writeCount(), 4u) << "two loads in one quiet frame: one write";
    EXPECT_EQ(ReadAll(file), all);
}

TEST(JsonLinesLogTest, TheLogIsOnDiskBeforeTheStoreCommitsWhatTheFramesSet) {
    testsupport::TempDir dir("zindle-jsonl");
    const auto file = dir.path() / "x.jsonl";
    eng::Engine e{WithData(dir.path())};
    eng::JsonLinesLog log(e, "x.jsonl", "test log");
    log.Append("{\"first\":1}");
    e.Frame(1.0f / 60);  // opens the file
    e.Frame(1.0f / 60);  // settles the store's frame checkpoint
    // Taken after the two settling frames, so the next change in the count belongs to the key set
    // below.
    const uint64_t commits = e.store().commitCount();
    sqlite3* other = nullptr;
    // A separate connection sees only committed data, so it tells what is on disk, whereas the
    // engine's own store could already answer with the value still pending.
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.db").c_str(), &other), SQLITE_OK);
    const auto onDisk = [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(other, "SELECT value FROM kv WHERE key = 'won'", -1, &st, nullptr);
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        // The statement is finalized on each call; left open, it would keep its read transaction
        // and could show an old state or stand in the way of the commit.
        sqlite3_finalize(st);
        return found;
    };
    // The game sets its keys during a frame.
    bool win = true;
    e.AddHook(eng::EnginePhase::AfterUpdate, [&] {
        // The exchange lets the hook act in the first frame only, so the wait is counted from a
        // single change.
        if (!std::exchange(win, false)) return;
        log.Append("{\"won\":1}");
        e.store().SetInt("won", 1);
    });
    int frames = 1;
    // The first frame runs in the loop's initializer, so the counter equals the frames run so far,
    // including the one that commits. The bound of 2000 ends the loop if no commit comes.
    for (e.Frame(1.0f / 60); e.store().commitCount() == commits && frames < 2000; ++frames) {
        EXPECT_FALSE(onDisk());
        EXPECT_EQ(ReadAll(file).find("won"), std::string::npos) << "frame " << frames;
        e.Frame(1.0f / 60);
    }
    EXPECT_EQ(frames, eng::KeyValueStore::kMaxDeferredFrames);
    EXPECT_TRUE(onDisk());
    EXPECT_NE(ReadAll(file).find("won"), std::string::npos) << "the line came with the commit";
    sqlite3_close(other);
}

// An engine's logs share its hooks: each still writes its own lines to its own file before
// every commit, and one that goes leaves the others as they were.
TEST(JsonLinesLogTest, SeveralLogsOfOneEngineEachKeepTheirLinesAheadOfTheStore) {
    testsupport::TempDir dir("zindle-jsonl");
    eng::Engine e{WithData(dir.path())};
    eng::JsonLinesLog a(e, "a.jsonl", "log a");
    auto b = std::make_unique<eng::JsonLinesLog>(e, "b.jsonl", "log b");
    eng::JsonLinesLog c(e, "c.jsonl", "log c");
    a.Append("{\"a\":1}");
    b->Append("{\"b\":1}");
    e.Frame(1.0f / 60);  // the first frame's lines are written when the files open
    EXPECT_EQ(ReadAll(dir.path() / "a.jsonl"), "{\"a\":1}\n");
    EXPECT_EQ(ReadAll(dir.path() / "b.jsonl"), "{\"b\":1}\n");
    EXPECT_FALSE(fs::exists(dir.path() / "c.jsonl")) << "nothing logged, no file";
    a.Append("{\"a\":2}");
    c.Append("{\"c\":2}");
    b->Append("{\"b\":2}");
    e.Frame(1.0f / 60);
    EXPECT_EQ(ReadAll(dir.path() / "a.jsonl"), "{\"a\":1}\n") << "waits for a commit point";
    b.reset();  // writes the rest as it goes
    EXPECT_EQ(ReadAll(dir.path() / "b.jsonl"), "{\"b\":1}\n{\"b\":2}\n");
    a.Append("{\"a\":3}");
    e.store().SetInt("k", 1);  // a set between frames commits at once, the logs first
    EXPECT_EQ(ReadAll(dir.path() / "a.jsonl"), "{\"a\":1}\n{\"a\":2}\n{\"a\":3}\n");
    EXPECT_EQ(ReadAll(dir.path() / "c.jsonl"), "{\"c\":2}\n");
    EXPECT_EQ(a.lineCount(), 3u);
    EXPECT_EQ(c.lineCount(), 1u);
}

// Not only the frame-end commit: every commit made in the middle of a frame (the day
// check's flush and its group, the rating panel's flush, a grant written ahead) finds
// the lines logged before it already in the file.
TEST(JsonLinesLogTest, EveryCommitInTheMiddleOfAFrameFindsTheLinesBeforeItOnDisk) {
    struct Case {
        const char* name;
        std::function<void(eng::KeyValueStore&)> commit;
    };
    const Case cases[] = {
        {"Flush", [](eng::KeyValueStore& s) { s.Flush(); }},
        {"a group's end",
         [](eng::KeyValueStore& s) {
             const eng::KeyValueStore::Transaction group(s);
             s.SetInt("inGroup", 1);
         }},
        {"Commit", [](eng::KeyValueStore& s) { s.Commit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir("zindle-jsonl");
        const auto file = dir.path() / "x.jsonl";
        eng::Engine e{WithData(dir.path())};
        eng::JsonLinesLog log(e, "x.jsonl", "test log");
        log.Append("{\"first\":1}");
        e.Frame(1.0f / 60);  // opens the file
        e.Frame(1.0f / 60);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() / "prefs.db").c_str(), &other), SQLITE_OK);
        bool committed = false, logged = false, ran = false;
        e.AddHook(eng::EnginePhase::AfterUpdate, [&] {
            if (std::exchange(ran, true)) return;
            log.Append("{\"won\":2}");
            e.store().SetInt("won", 2);
            c.commit(e.store());
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(other, "SELECT value FROM kv WHERE key = 'won'", -1, &st, nullptr);
            committed = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            logged = ReadAll(file).find("\"won\":2") != std::string::npos;
        });
        e.Frame(1.0f / 60);
        EXPECT_TRUE(committed) << "the commit reached the file in the middle of the frame";
        EXPECT_TRUE(logged) << "the line logged before the commit was written before it";
        sqlite3_close(other);
        e.Frame(1.0f / 60);
        EXPECT_EQ(ReadAll(file), "{\"first\":1}\n{\"won\":2}\n") << "each line once";
    }
}

TEST(JsonLinesLogTest, NothingIsWrittenUntilAFrameEndsAndNothingThroughALink) {
    testsupport::TempDir dir("zindle-jsonl");
    const auto outside = dir.path() / "outside.txt";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the link is made.
    std::ofstream(outside) << "untouched";
    const auto data = dir.path() / "data";
    fs::create_directories(data);
    fs::create_symlink(outside, data / "calls.jsonl");
    {
        eng::Engine e{WithData(data)};
        eng::JsonLinesLog log(e, "calls.jsonl", "test log");
        log.Append("{\"a\":1}");
        e.Frame(1.0f / 60);
        EXPECT_EQ(log.recent().back(), "{\"a\":1}");  // kept in memory all the same
    }
    EXPECT_EQ(ReadAll(outside), "untouched");
    EXPECT_NE(ReadAll(data / "log.txt").find("Cannot open the test log"), std::string::npos);

    // Removes the link itself and not its target, so the second log can create a regular file
    // under the same name.
    fs::remove(data / "calls.jsonl");
    eng::Engine e{WithData(data)};
    eng::JsonLinesLog log(e, "calls.jsonl", "test log");
    e.Frame(1.0f / 60);
    EXPECT_FALSE(fs::exists(data / "calls.jsonl")) << "no lines, no file";
    log.Append("{\"b\":2}");
    EXPECT_FALSE(fs::exists(data / "calls.jsonl")) << "buffered until the frame ends";
    e.Frame(1.0f / 60);
    EXPECT_EQ(ReadAll(data / "calls.jsonl"), "{\"b\":2}\n") << "the first frame's lines come with the file";
}

}  // namespace
