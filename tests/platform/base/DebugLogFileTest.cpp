#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/base/DebugLog.h"
#include "support/TempDir.h"

using eng::DebugLog;
using testsupport::ReadAll;
using testsupport::TempDir;

TEST(DebugLogFile, RepeatsAreCountedAndWarningsReachTheFileAtOnce) {
    TempDir dir;
    const auto file = dir / "log.txt";
    double now = 1.0;
    DebugLog log;
    log.SetTimeSource(&now);
    log.OpenFile(file);
    for (int i = 0; i < 500; ++i) {
        log.Debug("Vibrate 30 ms");
        now += 0.5;
    }
    log.Info("between");
    log.Debug("Vibrate 30 ms");
    log.Debug("Vibrate 30 ms");  // one repeat: written as itself, shorter than a count
    log.Debug("Vibrate 120 ms");
    // Debug and info lines wait in the buffer; a warning takes them all to the file.
    EXPECT_EQ(ReadAll(file), "");
    log.Warning("disk trouble");
    const std::string text = ReadAll(file);
    EXPECT_EQ(text,
              "[     1.000] D Vibrate 30 ms\n"
              "[   250.500] D last line repeated 499 more times\n"
              "[   251.000] I between\n"
              "[   251.000] D Vibrate 30 ms\n"
              "[   251.000] D Vibrate 30 ms\n"
              "[   251.000] D Vibrate 120 ms\n"
              "[   251.000] W disk trouble\n");
    // The ring of recent lines still holds every line as written.
    EXPECT_TRUE(log.Contains("Vibrate 120 ms"));
    EXPECT_EQ(log.recent().size(), DebugLog::kRecentLines);
}

TEST(DebugLogFile, FlushWritesWhatIsBufferedAndClosingEndsACountedRun) {
    TempDir dir;
    const auto file = dir / "log.txt";
    {
        DebugLog log;
        log.OpenFile(file);
        log.Info("scene loaded");
        log.Debug("tap");
        log.Debug("tap");
        log.Debug("tap");
        log.Flush();
        EXPECT_EQ(ReadAll(file), "I scene loaded\nD tap\n");  // the count is not a line yet
    }
    EXPECT_EQ(ReadAll(file), "I scene loaded\nD tap\nD last line repeated 2 more times\n");
}

TEST(DebugLogFile, RotatesAtTheLimitKeepingOnePreviousFile) {
    TempDir dir;
    const auto file = dir / "log.txt";
    const auto old = DebugLog::PreviousFile(file);
    EXPECT_EQ(old.filename(), "log.old.txt");
    testsupport::WriteAll(old, "the oldest log\n");
    {
        DebugLog log;
        log.OpenFile(file);
        // Distinct lines, so none is counted away: well past twice the limit in all.
        const std::string pad(200, 'x');
        const size_t lines = 2 * DebugLog::kRotateBytes / 200 + 100;
        for (size_t i = 0; i < lines; ++i) log.Info(std::to_string(i) + pad);
        log.Error("last");
    }
    const auto size = std::filesystem::file_size(file);
    const auto oldSize = std::filesystem::file_size(old);
    EXPECT_LE(size, DebugLog::kRotateBytes);
    EXPECT_LE(oldSize, DebugLog::kRotateBytes);
    EXPECT_GT(oldSize, DebugLog::kRotateBytes / 2);
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("E last\n"), std::string::npos);
    EXPECT_EQ(ReadAll(old).find("the oldest log"), std::string::npos);  // replaced, not kept forever
    // Each file starts with a whole line.
    EXPECT_EQ(text.substr(0, 2), "I ");
}

// A message carrying line breaks or other control characters (an SQLite error text, a
// file name) is still one entry: the characters are written escaped.
TEST(DebugLogFile, ControlCharactersInAMessageAreEscapedSoEachEntryIsOneLine) {
    struct Case {
        const char* message;
        const char* written;
    };
    const Case cases[] = {
        {"books damaged: \"database disk image is malformed\nat page 3\"",
         "books damaged: \"database disk image is malformed\\nat page 3\""},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {"bell\x07 esc\x1b del\x7f", "bell\\x07 esc\\x1B del\\x7F"},
        {"plain \\ back-slash and UTF-8 \xc3\xa9", "plain \\ back-slash and UTF-8 \xc3\xa9"},
        // Long runs, read eight bytes at a time: a control character at either end of a
        // word, the edges of the plain range, high bytes beside them.
        {"0123456\x1f"
         "89abcdef",
         "0123456\\x1F89abcdef"},
        {"01234567\x01"
         "9abcdef\x7f",
         "01234567\\x019abcdef\\x7F"},
        {"\xff\xfe\x80\x81 ~~~ \x7e\x20 \xc3\xa9\xe2\x82\xac\n",
         "\xff\xfe\x80\x81 ~~~ \x7e\x20 \xc3\xa9\xe2\x82\xac\\n"},
        {"\x9f\xa0\xa1\xff\xff\xff\xff\x7f\xe0\xff\xff\xff\xff\xff\xff\x1f",
         "\x9f\xa0\xa1\xff\xff\xff\xff\\x7F\xe0\xff\xff\xff\xff\xff\xff\\x1F"},
        {"a sixteen-byte!!a sixteen-byte!!", "a sixteen-byte!!a sixteen-byte!!"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir / "log.txt";
        {
            DebugLog log;
            log.OpenFile(file);
            log.Error(c.message);
            log.Debug(c.message);
            log.Debug(c.message);  // a repeat of an escaped line is still counted as one
            log.Info("next");
        }
        const std::string line = std::string("E ") + c.written + "\n";
        EXPECT_EQ(ReadAll(file), line + "D " + c.written + "\nD " + c.written + "\nI next\n") << c.message;
        DebugLog memory;
        memory.Warning(c.message);
        EXPECT_TRUE(memory.Contains(c.written)) << c.message;
    }
}

TEST(DebugLogFile, TheTimeStampIsWhatPrintfWrites) {
    // Half-way values on either side of a rounding step, tiny, long and negative times.
    const double times[] = {0.0,     0.0005,       0.0015,     0.0025,        1.0005,       2.675,      0.1 + 0.2,
                            59.9995, 1234567.8915, 99999.9999, 12345678901.5, -0.0004,      -3.25,      1e-12,
                            1e300,   0.000499999,  7.0625,     1.0 / 3.0,     123456.78949, 86399.99951};
    for (const double t : times) {
        SCOPED_TRACE(t);
        double now = t;
        DebugLog log;
        log.SetTimeSource(&now);
        log.Info("x");
        char expected[400];
        std::snprintf(expected, sizeof expected, "[%10.3f] I x", t);
        ASSERT_EQ(log.recent().size(), 1u);
        EXPECT_EQ(*log.recent().begin(), expected);
    }
}
