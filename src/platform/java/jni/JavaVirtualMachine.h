#pragma once
// The process's Java virtual machine, for the JNI backend of the Java bridge.
//
// libjvm.so is loaded at run time (dlopen), not linked: the in-process Java side, the
// default, runs where no Java runtime is installed. A process holds one JVM for its
// whole life (HotSpot cannot create a second one after destroying the first), so the
// first Start creates it with its options and later calls get the same machine; a JVM
// created by someone else in the process is attached to instead.
//
// Where libjvm.so is looked for: Options::library; else $ZINDLE_LIBJVM (only there);
// else $JAVA_HOME/lib/server; else the JDK the build was configured with; else the
// loader's search path.
#include <jni.h>

#include <mutex>
#include <string>
#include <vector>

namespace eng {

class JavaVirtualMachine {
public:
    struct Options {
        std::vector<std::string> classPath;  // jars or class folders
        std::vector<std::string> vmOptions;  // e.g. "-Xcheck:jni"
        std::string library;                 // libjvm.so to load; empty: searched
    };

    // The JVM, started on the first call; null with `error` set when no JVM can be loaded
    // or started, or a class path entry is missing.
    static JavaVirtualMachine* Start(const Options& options, std::string* error);
    // The JVM if started, else null.
    static JavaVirtualMachine* Running();

    JavaVM* vm() const { return vm_; }
    // The calling thread's JNI environment, attaching the thread (as a daemon, detached
    // when the thread ends) if it is not yet; null if attaching fails.
    JNIEnv* Env();
    // Seconds JNI_CreateJavaVM took (0 when attached to an existing JVM).
    double startSeconds() const { return startSeconds_; }
    const std::string& libraryPath() const { return libraryPath_; }

    // What the JVM itself printed (its warnings, -Xcheck:jni reports) since the last call;
    // it is also written to stderr.
    std::string TakeOutput();
    void AppendOutput(const std::string& text);

private:
    JavaVirtualMachine() = default;

    JavaVM* vm_ = nullptr;
    double startSeconds_ = 0;
    std::string libraryPath_;
    std::mutex outputMutex_;
    std::string output_;
};

}  // namespace eng
