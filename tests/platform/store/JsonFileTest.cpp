// The one JSON reader, the option reader on top of it, and the safe file helper.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/store/JsonFile.h"
#include "platform/store/OptionReader.h"
#include "platform/store/SafeFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using eng::JsonFile;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, the same as an empty file.
std::string ReadAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(JsonFileTest, RefusesWithThePlaceAndTheFaultAndNeverTheText) {
    const std::string secret = "TopSecretValue1234";
    struct Case {
        std::string text;
        const char* message;  // the whole sentence after "src: "
    };
    // Columns count from 1 and point at the offending character. In the first case the text before
    // the secret takes 7 columns, the secret 18 and the backslash 1, so the bad "q" is at 27. In
    // the last case the object is level 1 and its array starts at column 20, so the 64th bracket
    // opens level 65 at column 83; the brackets inside the string are not counted.
    const Case cases[] = {
        {"{\"k\": \"" + secret + "\\q\"}",
         "line 1, column 27: not valid JSON (syntax error while parsing value - invalid string: forbidden character after backslash)"},
        {"{\"k\":\n \"" + secret + "\n}",
         "line 2, column 21: not valid JSON (syntax error while parsing value - invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n)"},
        {"{\"k\": \"" + secret + "\" \"j\": 1}",
         "line 1, column 30: not valid JSON (syntax error while parsing object - unexpected string literal; expected '}')"},
        {"[1, 2",
         "line 1, column 6: not valid JSON (syntax error while parsing array - unexpected end of input; expected ']')"},
        {"",
         "line 1, column 1: not valid JSON (syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal)"},
        {"{\"a\": 1} x",
         "line 1, column 10: not valid JSON (syntax error while parsing value - invalid literal; expected end of input)"},
        {"[1e999]", "line 1, column 6: a number is too large"},
        {"{\"s\": \"[[[[\", \"d\": " + std::string(64, '[') + std::string(64, ']') + "}",
         "line 1, column 83: values nest deeper than 64 levels; expected a flatter document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 50));
        std::string error;
        EXPECT_FALSE(JsonFile::Parse(c.text, "src", &error));
        EXPECT_EQ(error, std::string("src: ") + c.message);
        // Looking for just the first six characters also catches a message that quotes a shortened
        // piece of the input.
        EXPECT_EQ(error.find(secret.substr(0, 6)), std::string::npos);
    }
}

TEST(JsonFileTest, DepthAndSizeLimitsHoldAtTheirBoundaryAndBracketsInStringsDoNotCount) {
    // Gives n arrays inside each other, so nest(2) is "[[]]".
    const auto nest = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    std::string error;
    EXPECT_TRUE(JsonFile::Parse(nest(64), "s", &error)) << error;
    EXPECT_FALSE(JsonFile::Parse(nest(65), "s", &error));
    // The escaped quote does not end the string, so the brace after it is still text. A depth
    // count that missed the escape would go wrong here.
    EXPECT_TRUE(JsonFile::Parse("[\"" + std::string(1000, '[') + "\\\"{\"]", "s", &error)) << error;
    // A million levels are refused before any parsing, and quickly.
    EXPECT_FALSE(JsonFile::Parse(nest(1000000), "s", &error));
    // The depth message, rather than a syntax error, shows which check refused the text.
    EXPECT_NE(error.find("nest deeper than 64"), std::string::npos);

    eng::JsonLimits small;
    small.maxBytes = 10;
    // This text is 9 bytes and the next one 11, one on each side of the limit of 10.
    EXPECT_TRUE(JsonFile::Parse("[1,2,3,4]", "s", &error, small));
    EXPECT_FALSE(JsonFile::Parse("[1,2,3,4,5]", "s", &error, small));
    EXPECT_EQ(error, "s: the file is 11 bytes; files over 10 bytes are refused");

    testsupport::TempDir dir("zindle-json");
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // Read looks at it: two brackets and 20 spaces, 22 bytes.
    std::ofstream(dir.path() / "big.json") << "[" << std::string(20, ' ') << "]";
    EXPECT_FALSE(JsonFile::Read(dir.path() / "big.json", &error, small));
    EXPECT_EQ(error, (dir.path() / "big.json").string() + " is 22 bytes; files over 10 bytes are refused");
    EXPECT_FALSE(JsonFile::Read(dir.path() / "absent.json", &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    // A directory exists but is not a regular file, and it gets a message of its own, unlike the
    // absent file.
    EXPECT_FALSE(JsonFile::Read(dir.path(), &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos);
}

TEST(OptionReaderTest, TakesFieldsInRangeAndRefusesTheRestNamingFileAndField) {
    struct Case {
        const char* text;
        const char* error;  // empty: accepted
    };
    // Each refused text holds a single fault, so the expected message is exact. A value of the
    // wrong kind "must be" something, while a number of the right kind beyond the limits "is out
    // of range". 2.5 and 1.9e31 count as the wrong kind for a whole number. 18446744073709551615
    // is the largest unsigned 64-bit value and would turn into -1 if it were forced into a signed
    // one.
    const Case cases[] = {
        {R"({"rate": 0.5, "count": 3, "name": "a.json", "on": true, "sub": {"x": 1}})", ""},
        {R"({"rate": 1.5})", "f.json: \"rate\" is out of range; it must be a number from 0 to 1"},
        {R"({"rate": "x"})", "f.json: \"rate\" must be a number from 0 to 1"},
        {R"({"factor": 0})", "f.json: \"factor\" is out of range; it must be a number above 0 up to 10"},
        {R"({"count": 2.5})", "f.json: \"count\" must be a whole number from 1 to 9"},
        {R"({"count": 1.9e31})", "f.json: \"count\" must be a whole number from 1 to 9"},
        {R"({"count": 18446744073709551615})",
         "f.json: \"count\" is out of range; it must be a whole number from 1 to 9"},
        {R"({"count": -3})", "f.json: \"count\" is out of range; it must be a whole number from 1 to 9"},
        {R"({"name": "../x"})",
         "f.json: \"name\" must be the name of a file in the data directory (no '/', no '..', not absolute)"},
        {R"({"name": "/etc/passwd"})",
         "f.json: \"name\" must be the name of a file in the data directory (no '/', no '..', not absolute)"},
        {R"({"name": ".."})",
         "f.json: \"name\" must be the name of a file in the data directory (no '/', no '..', not absolute)"},
        {R"({"on": 1})", "f.json: \"on\" must be true or false"},
        {R"({"sub": {"y": 1}})", "f.json: unknown field \"sub.y\""},
        {R"({"sub": 3})", "f.json: \"sub\" must be an object of named fields"},
        {R"({"rat": 0.5})", "f.json: unknown field \"rat\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto j = eng::OptionReader::ParseText(c.text, "f.json", &error);
        ASSERT_TRUE(j) << error;
        // The variables start with defaults because a text may leave out any of the fields.
        double rate = 0.25, factor = 1;
        int32_t count = 5;
        std::string name = "kept";
        bool on = false;
        eng::OptionReader r(*j, "f.json");
        r.Number("rate", 0, 1, rate);
        // The last argument shuts out the lower limit itself, so a factor of 0 is refused although
        // the range is given as 0 to 10.
        r.Number("factor", 0, 10, factor, true);
        r.Integer("count", 1, 9, count);
        r.FileName("name", name);
        r.Bool("on", on);
        if (auto sub = r.Object("sub")) {
            int32_t x = 0;
            sub->Integer("x", 0, 1, x);
            // The nested reader finds its own unknown fields here, and Adopt then hands its error
            // to the outer reader. Without that step "sub.y" would not show up in the outer error.
            sub->Finish();
            r.Adopt(*sub);
        }
        // Finish comes after all the reads because a field counts as unknown when no read has
        // asked for it.
        EXPECT_EQ(r.Finish(), std::string(c.error).empty());
        EXPECT_EQ(r.error(), c.error);
    }
    std::string error;
    EXPECT_FALSE(eng::OptionReader::ParseText("[1]", "f.json", &error));
    // An array is valid JSON, so this refusal comes from the option reader's demand for an object
    // at the top.
    EXPECT_EQ(error, "f.json: the options must be one JSON object of named fields");
}

TEST(SafeFileTest, WritesByExclusiveTemporaryAndRenameAndNeverThroughALink) {
    testsupport::TempDir dir("zindle-safe");
    // The file lies one level above the data directory, where "../outside.txt" would reach it. Its
    // unchanged text is the proof that no write got out.
    const auto outside = dir.path() / "outside.txt";
    std::ofstream(outside) << "untouched";
    const auto data = dir.path() / "data";
    fs::create_directories(data);

    for (const char* bad : {"", ".", "..", "../x", "a/b", "/abs", "a\\b"})
        EXPECT_FALSE(eng::SafeFile::IsPlainName(bad)) << bad;
    EXPECT_TRUE(eng::SafeFile::IsPlainName("kestro-cash.json"));
    std::string error;
    EXPECT_FALSE(eng::SafeFile::WriteAtomically(data, "../outside.txt", "x", &error));

    // A link planted under the target's name and under the old fixed temporary name.
    fs::create_symlink(outside, data / "state.json");
    fs::create_symlink(outside, data / "state.json.tmp");
    // The rename replaces the link itself and does not follow it, so the target becomes a plain
    // file with the new text while the file it pointed to keeps its own.
    ASSERT_TRUE(eng::SafeFile::WriteAtomically(data, "state.json", "new", &error)) << error;
    EXPECT_EQ(ReadAll(outside), "untouched");
    EXPECT_FALSE(fs::is_symlink(data / "state.json"));
    EXPECT_EQ(ReadAll(data / "state.json"), "new");
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(data))
        files += e.path().filename().string().starts_with("state.json.tmp-");
    // The prefix ends in a dash, so the link planted as "state.json.tmp" is not counted, only
    // temporary files with a longer name.
    EXPECT_EQ(files, 0);

    // Appending refuses a link and creates a plain file.
    fs::create_symlink(outside, data / "calls.jsonl");
    EXPECT_LT(eng::SafeFile::OpenForAppend(data / "calls.jsonl", &error), 0);
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    const int fd = eng::SafeFile::OpenForAppend(data / "new.jsonl", &error);
    // The test must stop here on failure, since the next line closes the descriptor. The caller
    // owns it once OpenForAppend has returned it.
    ASSERT_GE(fd, 0) << error;
    ::close(fd);
    EXPECT_EQ(ReadAll(outside), "untouched");
}

}  // namespace
