#pragma once
// The JNI tests' engine: the bridge on the JNI backend over the process's JVM, with the
// game's jar and the probe classes (tests/platform/java/jni/java) on its class path. The
// JVM runs with -Xcheck:jni, so misuse of JNI and local references beyond a frame's
// capacity are reported in its output, which the tests read.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/jni/JniJavaBackend.h"
#include "platform/java/standins/JavaSide.h"
#include "support/JavaSideFixture.h"

namespace jnitest {

inline eng::JavaVirtualMachine::Options VmOptions() {
    eng::JavaVirtualMachine::Options o;
    std::stringstream jars(ZINDLE_TEST_JARS);
    for (std::string jar; std::getline(jars, jar, ':');) o.classPath.push_back(jar);
    o.vmOptions.push_back("-Xcheck:jni");
    // A fixed, pre-touched heap: resident memory then measures the process, not the heap
    // growing into its reserve.
    for (const char* opt : {"-Xms64m", "-Xmx64m", "-XX:+AlwaysPreTouch"}) o.vmOptions.push_back(opt);
    return o;
}

// A headless engine on the JNI backend with the stand-ins installed.
struct JniEngine {
    explicit JniEngine(const std::filesystem::path& dataDir = {}) : engine(jstest::Options(dataDir)) {
        std::string error;
        backend = eng::JniJavaBackend::Install(engine, VmOptions(), &error);
        EXPECT_NE(backend, nullptr) << error;
        eng::JavaSide::Install(engine);
    }
    eng::Engine engine;
    eng::JniJavaBackend* backend = nullptr;
    eng::JavaBridge& bridge() { return engine.Get<eng::JavaBridge>(); }
};

// The failed calls the bridge wrote to the platform log.
inline std::vector<std::string> FailedCallLines(eng::Engine& e) {
    std::vector<std::string> out;
    for (const auto& l : e.log().recent())
        if (l.find("Java call failed") != std::string::npos) out.push_back(l);
    return out;
}

// Records each message with the thread it arrived on.
class ThreadReceiver : public eng::Component {
public:
    std::vector<std::string> args;
    std::vector<std::thread::id> threads;
    bool ReceiveMessage(std::string_view, const eng::MessageArg& arg) override {
        const auto* s = std::get_if<std::string>(&arg);
        args.push_back(s ? *s : std::string());
        threads.push_back(std::this_thread::get_id());
        return true;
    }
};

}  // namespace jnitest
