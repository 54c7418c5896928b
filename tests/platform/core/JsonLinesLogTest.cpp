// The call logs' one writer: a frame's lines written at its end, rotation at the limit
// keeping one previous file, and a link under the log's name never written through.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/JsonLinesLog.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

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

TEST(JsonLinesLogTest, RotatesAtTheLimitKeepingTheCurrentAndOnePreviousFile) {
    testsupport::TempDir dir("zindle-jsonl");
    eng::Engine e{WithData(dir.path())};
    const auto file = dir.path() / "x.jsonl", previous = dir.path() / "x.jsonl.1";
    eng::JsonLinesLog log(e, "x.jsonl", "test log", 100);
    const std::string line = "{\"n\":\"" + std::string(23, 'a') + "\"}";  // 32 bytes with "\n"
    int written = 0;
    for (int frame = 0; frame < 20; ++frame) {
        log.Append(std::string(line));
        ++written;
        e.Frame(1.0f / 60);
        EXPECT_LE(fs::file_size(file), 100u);
    }
    ASSERT_TRUE(fs::exists(previous));
    EXPECT_FALSE(fs::exists(dir.path() / "x.jsonl.2"));
    EXPECT_EQ(ReadAll(previous).size(), 96u);  // three whole lines: a fourth would pass 100
    // The newest lines survive whole: 20 = 6 rotations of 3, and 2 in the current file.
    EXPECT_EQ(ReadAll(file), line + "\n" + line + "\n");
    EXPECT_EQ(log.lineCount(), static_cast<size_t>(written));
}

TEST(JsonLinesLogTest, NothingIsWrittenUntilAFrameEndsAndNothingThroughALink) {
    testsupport::TempDir dir("zindle-jsonl");
    const auto outside = dir.path() / "outside.txt";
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

    fs::remove(data / "calls.jsonl");
    eng::Engine e{WithData(data)};
    eng::JsonLinesLog log(e, "calls.jsonl", "test log");
    e.Frame(1.0f / 60);
    EXPECT_FALSE(fs::exists(data / "calls.jsonl")) << "no lines, no file";
    log.Append("{\"b\":2}");
    EXPECT_FALSE(fs::exists(data / "calls.jsonl")) << "buffered until the frame ends";
    e.Frame(1.0f / 60);
    EXPECT_EQ(ReadAll(data / "calls.jsonl"), "{\"b\":2}\n");
}

}  // namespace
