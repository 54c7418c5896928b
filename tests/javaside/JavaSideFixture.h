/*
 * Supplies what a test needs to drive an engine and look at the outcome. A test builds an engine
 * from Options, puts a Receiver on a scene object with MakeReceiver, advances time with Run, then
 * reads the messages from the Receiver and the calls from the log kept by the in-process Java
 * side. The helpers hold no state of their own; it lives in the engine, the Receiver and the
 * directory that TempDir owns.
 */
#pragma once
// Shared pieces of the Java side tests: a temporary data directory, a scene object that
// records the answers it receives, and the call log read back as JSON.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/InProcessJava.h"
#include "platform/JavaBridge.h"
#include "platform/javaside/JavaSide.h"

namespace jstest {

// Declare it before the engine that uses path(), so that the engine is destroyed first and the
// directory after it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zindle-java-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, which is why it gets the mutable
        // buffer. ASSERT macros return from the function and cannot be used in a constructor,
        // hence ADD_FAILURE.
        if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal here instead of throwing out of a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would make two owners remove the same directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadAll(const std::filesystem::path& p) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Records every named message with its string argument.
class Receiver : public eng::Component {
public:
    struct Got {
        std::string method, arg;
        int frame;
    };
    std::vector<Got> got;
    bool ReceiveMessage(std::string_view method, const eng::MessageArg& arg) override {
        // get_if gives null when the argument holds another type; the marker text is recorded
        // then, so the message still counts.
        const auto* s = std::get_if<std::string>(&arg);
        got.push_back({std::string(method), s ? *s : std::string("<not a string>"),
                       static_cast<int>(engine().time().frameCount())});
        return true;
    }
    std::vector<std::string> Args(std::string_view method) const {
        std::vector<std::string> out;
        for (const auto& g : got)
            if (g.method == method) out.push_back(g.arg);
        return out;
    }
};

inline Receiver* MakeReceiver(eng::Engine& e, const std::string& name) {
    return e.CreateGameObject(name)->AddComponent<Receiver>();
}

inline eng::JavaCallLog& CallLog(eng::Engine& e) { return e.Get<eng::JavaBridge>().inProcess()->callLog(); }

// The logged lines, parsed.
inline std::vector<nlohmann::json> LoggedLines(eng::Engine& e) {
    std::vector<nlohmann::json> out;
    // parse throws on malformed text, so a broken log line fails the calling test.
    for (const auto& l : CallLog(e).recent()) out.push_back(nlohmann::json::parse(l));
    return out;
}

// Lines of calls to `method`.
inline std::vector<nlohmann::json> CallsTo(eng::Engine& e, const std::string& method) {
    std::vector<nlohmann::json> out;
    // contains is asked first because operator[] on a mutable object would add a null "method" to
    // a line without one.
    for (auto& j : LoggedLines(e))
        if (j.contains("method") && j["method"] == method) out.push_back(j);
    return out;
}

inline eng::EngineOptions Options(const std::filesystem::path& dataDir = {}) {
    eng::EngineOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    return o;
}

// Frames of 1/60 s for `seconds` of simulated time.
inline void Run(eng::Engine& e, double seconds) { e.RunHeadless(seconds); }

}  // namespace jstest
