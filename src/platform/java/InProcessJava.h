#pragma once
// The in-process Java side: the default backend of the Java bridge. Stand-in classes
// register by fully qualified class name; each static method with its JNI signature and
// a handler. Java allows overloads, so a method is found by name and signature together.
//
// Every call a stand-in receives, and every answer it sends (Send), is one JSON line in
// java-calls.jsonl in the data directory (see JavaCallLog).
#include <cstdint>
#include <memory>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonLinesLog.h"
#include "platform/java/JavaBridge.h"

namespace eng {

class Engine;

// The call log: the lines of JsonLinesLog (written in large pieces, never behind a store commit; rotated at its limit).
class JavaCallLog {
public:
    static constexpr const char* kFileName = "java-calls.jsonl";
    static constexpr size_t kRecentLines = JsonLinesLog::kRecentLines;

    explicit JavaCallLog(Engine& engine);

    // secretArgs: indices of arguments logged masked (SecretMask).
    void LogCall(std::string_view cls, std::string_view method, std::span<const JavaValue> args,
                 std::span<const int> secretArgs);
    void LogSend(std::string_view object, std::string_view method, std::string_view arg);
    void Flush() { out_.Flush(); }

    // The last lines logged (newest last), for tests and tools; each line without "\n".
    const std::deque<std::string>& recent() const { return out_.recent(); }
    size_t lineCount() const { return out_.lineCount(); }
    std::filesystem::path filePath() const { return out_.filePath(); }

private:
    Engine& engine_;
    JsonLinesLog out_;
};

class InProcessJavaBackend : public JavaBackend {
public:
    using Handler = std::function<JavaValue(std::span<const JavaValue> args)>;

    struct MethodOptions {
        std::vector<int> secretArgs;  // argument indices masked in the call log
    };

    explicit InProcessJavaBackend(Engine& engine);
    ~InProcessJavaBackend() override;

    // Registers (or replaces) one static method. The signature is checked for form; a
    // malformed one is an error in the log and the method is not registered.
    bool Register(std::string cls, std::string method, std::string jniSignature, Handler handler,
                  MethodOptions options = {});
    void UnregisterClass(std::string_view cls);
    void Clear();

    bool HasClass(std::string_view cls) const override;
    bool HasMethod(std::string_view cls, std::string_view method, std::string_view jniSignature) const;
    JavaCallResult CallStatic(std::string_view cls, std::string_view method, std::string_view jniSignature,
                              std::span<const JavaValue> args) override;
    InProcessJavaBackend* javaSide() override { return this; }

    // A stand-in's asynchronous answer: logged, then queued with Engine::SendMessage, or
    // handed to the answer route when one is set (the JNI backend sends it from a Java thread).
    void Send(std::string object, std::string method, std::string arg);
    using AnswerRoute = std::function<void(std::string object, std::string method, std::string arg)>;
    void SetAnswerRoute(AnswerRoute route) { route_ = std::move(route); }

    // The registered classes (fully qualified dotted names) and, per class, each method's
    // name and signature: what a Java side in another form must declare.
    std::vector<std::string> ClassNames() const;
    std::vector<std::pair<std::string, std::string>> Methods(std::string_view cls) const;

    JavaCallLog& callLog() { return log_; }
    Engine& engine() { return engine_; }

    // Parses "(ILjava/lang/String;Z)V" into argument codes and the result code; false if malformed.
    static bool ParseSignature(std::string_view sig, std::vector<std::string>* args, std::string* result);

private:
    struct Method {
        std::string signature;
        std::vector<std::string> argCodes;
        std::string resultCode;
        Handler handler;
        std::vector<int> secretArgs;
    };
    struct Class {
        std::map<std::string, std::vector<Method>, std::less<>> methods;
    };

    Engine& engine_;
    JavaCallLog log_;
    std::map<std::string, Class, std::less<>> classes_;
    AnswerRoute route_;
};

// Checks a JavaValue against a JNI type code ("I", "Z", "Ljava/lang/String;", "[I", "V").
bool JavaValueMatches(const JavaValue& v, std::string_view code);

}  // namespace eng
