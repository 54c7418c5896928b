#pragma once
// The Java bridge's backend over a real JVM. Calls resolve the class (FindClass, kept as a
// global reference) and the static method by name and exact JNI signature (the jmethodID
// kept per class, method and signature), convert the arguments (int, boolean, String,
// int[]) and the result, and run inside a local frame so that no local reference
// outlives the call. A pending Java exception — a NoSuchMethodError from the lookup, or
// one the method threw — is cleared and its text (Throwable.toString()) is the call's
// error; the bridge then logs it and the caller's fallback value applies.
//
// The game's Java classes (zindle-java.jar) forward each method to the in-process stand-in
// registered under the same class, method and signature, through one native method per
// class registered here with RegisterNatives ("invoke"); so the stand-ins stay the one
// implementation, and the call log is written by the same code with either backend.
//
// Answers: the stand-ins' answers are handed to the Java side's answer thread
// (com.zindle.javaside.AnswerThread), which sends each through the one native
// com.zindle.javaside.GameMessages.SendMessage(object, method, arg). That native may be
// called from any Java thread: it posts to the engine's thread-safe message entry, and the
// main thread delivers at the next message phase. Before that phase the main thread waits
// until the answer thread has sent what it was handed, so a seeded run delivers the same
// answers in the same frames as the in-process backend.
//
// One backend is bound to the JVM's natives at a time (the newest); the JVM itself is
// the process's (JavaVirtualMachine). Calls are made from the engine's main thread.
#include <jni.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/java/JavaBridge.h"
#include "platform/java/jni/JavaVirtualMachine.h"

namespace eng {

class Engine;

class JniJavaBackend : public JavaBackend {
public:
    static constexpr const char* kJarName = "zindle-java.jar";
    static constexpr const char* kAnswerThreadClass = "com.zindle.javaside.AnswerThread";
    static constexpr const char* kGameMessagesClass = "com.zindle.javaside.GameMessages";

    // Starts (or reuses) the JVM and binds a backend over `javaSide`; null with `error` set
    // when the JVM cannot be had or the game's Java classes are not on its class path.
    static std::unique_ptr<JniJavaBackend> Create(Engine& engine, InProcessJavaBackend& javaSide,
                                                  const JavaVirtualMachine::Options& vm, std::string* error);
    // The program's JVM: zindle-java.jar beside the running program on the class path.
    static JavaVirtualMachine::Options ProgramOptions();
    // Create over the bridge's built-in Java side and make it the bridge's backend.
    static JniJavaBackend* Install(Engine& engine, const JavaVirtualMachine::Options& vm, std::string* error);

    ~JniJavaBackend() override;

    bool HasClass(std::string_view cls) const override;
    JavaCallResult CallStatic(std::string_view cls, std::string_view method, std::string_view jniSignature,
                              std::span<const JavaValue> args) override;
    InProcessJavaBackend* javaSide() override { return &javaSide_; }

    JavaVirtualMachine& machine() { return machine_; }
    // Waits until the answer thread has sent every answer handed to it so far.
    void AwaitAnswers();
    size_t answersHandedOver() const { return handedOver_; }

    // Used by the natives.
    Engine& engine() { return engine_; }
    // The registered class whose global reference is `cls`, or null.
    const std::string* ClassNameOf(JNIEnv* env, jclass cls) const;
    bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }

private:
    struct Method {
        std::string signature;
        jmethodID id = nullptr;
        std::vector<std::string> argCodes;
        std::string resultCode;
    };
    struct Class {
        jclass ref = nullptr;  // global reference
        std::map<std::string, std::vector<Method>, std::less<>> methods;
    };

    JniJavaBackend(Engine& engine, InProcessJavaBackend& javaSide, JavaVirtualMachine& machine);
    bool Bind(std::string* error);
    // The cached class, resolving it on first use; null with `error` set.
    Class* FindClass(JNIEnv* env, std::string_view cls, std::string* error);
    const Method* FindMethod(JNIEnv* env, Class& c, std::string_view method, std::string_view sig, std::string* error);
    void HandOver(std::string object, std::string method, std::string arg);

    Engine& engine_;
    InProcessJavaBackend& javaSide_;
    JavaVirtualMachine& machine_;
    std::thread::id mainThread_;
    mutable std::map<std::string, Class, std::less<>> classes_;
    std::vector<std::pair<jclass, std::string>> forwarding_;  // classes whose "invoke" is bound
    jclass answerThread_ = nullptr;
    jmethodID post_ = nullptr, await_ = nullptr;
    size_t handedOver_ = 0, awaited_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the engine hook holds it weakly
};

}  // namespace eng
