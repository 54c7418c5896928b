/*
 * Loads libjvm at run time, starts or adopts the process's one JVM, and hands out a JNI
 * environment for each calling thread. Start runs under a mutex and publishes the machine in
 * g_machine, which Running and the output hook read without that mutex. Text the JVM prints passes
 * through the hook into a buffer that TakeOutput empties. Env attaches a thread on first use, and
 * a thread-local object detaches it when the thread ends.
 */
#include "platform/java/jni/JavaVirtualMachine.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace eng {

namespace {

using CreateFn = jint (*)(JavaVM**, void**, void*);
using CreatedFn = jint (*)(JavaVM**, jsize, jsize*);

std::mutex g_startMutex;
std::atomic<JavaVirtualMachine*> g_machine{nullptr};  // never freed: the JVM outlives every engine

// The JVM's own printing (warnings, checked-JNI reports) comes through here.
jint JNICALL OutputHook(FILE* fp, const char* format, va_list args) {
    char small[512];
    va_list copy;
    // Formatting consumes a va_list, so the first attempt uses a copy and leaves `args` intact for
    // the second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return n;
    std::string text;
    // The count excludes the terminator: 511 characters fit the 512-byte buffer, while 512 would
    // be cut short and take the second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        // One extra byte holds the terminator and is cut off again: a 600-character text is
        // formatted into 601 bytes, then resized to 600.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    if (auto* m = JavaVirtualMachine::Running()) m->AppendOutput(text);
    std::fwrite(text.data(), 1, text.size(), fp == stdout ? stderr : fp);
    return n;
}

std::vector<std::string> Candidates(const std::string& explicitLibrary) {
    if (!explicitLibrary.empty()) return {explicitLibrary};
    if (const char* env = std::getenv("ZINDLE_LIBJVM"); env && *env) return {env};
    std::vector<std::string> out;
    if (const char* home = std::getenv("JAVA_HOME"); home && *home)
        out.push_back(std::string(home) + "/lib/server/libjvm.so");
#ifdef ZINDLE_JAVA_HOME
    out.push_back(std::string(ZINDLE_JAVA_HOME) + "/lib/server/libjvm.so");
#endif
    out.push_back("libjvm.so");
    return out;
}

// Keeps each thread attached by Env() until it ends.
struct ThreadAttachment {
    // Stays null on a thread that was attached by other means, so the destructor leaves that
    // attachment alone.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

}  // namespace

JavaVirtualMachine* JavaVirtualMachine::Running() { return g_machine.load(); }

JavaVirtualMachine* JavaVirtualMachine::Start(const Options& options, std::string* error) {
    std::lock_guard<std::mutex> lock(g_startMutex);
    if (auto* m = g_machine.load()) return m;
    auto fail = [&](std::string why) -> JavaVirtualMachine* {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Checked up front because a JVM silently ignores a missing class path entry; the mistake
    // would otherwise show only later, as a class that cannot be found.
    for (const auto& entry : options.classPath) {
        std::error_code ec;
        if (!std::filesystem::exists(entry, ec))
            return fail("the game's Java classes are missing: " + entry + " does not exist");
    }

    void* lib = nullptr;
    std::string tried, loaded;
    for (const auto& path : Candidates(options.library)) {
        lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (lib) {
            loaded = path;
            break;
        }
        tried += (tried.empty() ? "" : ", ") + path;
    }
    if (!lib)
        return fail("no Java virtual machine was found (tried " + tried +
                    "; install a Java 17 runtime or set JAVA_HOME)");
    auto create = reinterpret_cast<CreateFn>(dlsym(lib, "JNI_CreateJavaVM"));
    auto created = reinterpret_cast<CreatedFn>(dlsym(lib, "JNI_GetCreatedJavaVMs"));
    if (!create || !created) return fail(loaded + " is not a Java virtual machine (no JNI_CreateJavaVM)");

    auto machine = new JavaVirtualMachine();
    machine->libraryPath_ = loaded;
    JavaVM* existing = nullptr;
    jsize count = 0;
    // A JVM already running in the process is adopted as it is: the class path and options given
    // here are not applied to it, and startSeconds_ stays 0.
    if (created(&existing, 1, &count) == JNI_OK && count > 0) {
        machine->vm_ = existing;
        g_machine = machine;
        return machine;
    }

    std::vector<std::string> texts;
    std::string cp = "-Djava.class.path=";
    for (size_t i = 0; i < options.classPath.size(); ++i) cp += (i ? ":" : "") + options.classPath[i];
    texts.push_back(cp);
    texts.push_back("-Xrs");  // the game keeps its own handling of SIGINT/SIGTERM
    // All texts are in place before the loop below takes pointers into them; a later push_back
    // could reallocate the vector and leave those pointers dangling.
    for (const auto& o : options.vmOptions) texts.push_back(o);
    std::vector<JavaVMOption> vmOptions;
    for (auto& t : texts) vmOptions.push_back({t.data(), nullptr});
    vmOptions.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&OutputHook)});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the JVM does not know makes the start fail instead of being dropped unnoticed.
    args.ignoreUnrecognized = JNI_FALSE;

    g_machine = machine;  // the output hook may run during the start
    const auto t0 = std::chrono::steady_clock::now();
    JNIEnv* env = nullptr;
    const jint rc = create(&machine->vm_, reinterpret_cast<void**>(&env), &args);
    machine->startSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != JNI_OK) {
        g_machine = nullptr;
        // The machine object stays allocated: the JVM may still hold the output hook.
        return fail("the Java virtual machine " + loaded + " did not start (JNI_CreateJavaVM returned " +
                    std::to_string(rc) + ")");
    }
    return machine;
}

JNIEnv* JavaVirtualMachine::Env() {
    JNIEnv* env = nullptr;
    const jint rc = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_10);
    if (rc == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; other errors, such as an unsupported
    // version, end here.
    if (rc != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs a{JNI_VERSION_10, const_cast<char*>("zindle-native"), nullptr};
    if (vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &a) != JNI_OK) return nullptr;
    t_attachment.vm = vm_;
    return env;
}

std::string JavaVirtualMachine::TakeOutput() {
    std::lock_guard<std::mutex> lock(outputMutex_);
    return std::exchange(output_, std::string());
}

void JavaVirtualMachine::AppendOutput(const std::string& text) {
    std::lock_guard<std::mutex> lock(outputMutex_);
    // The size is tested before appending, so the buffer may pass 1,048,576 bytes by one text.
    // After that, new text is left out until TakeOutput empties it.
    if (output_.size() < (1u << 20)) output_ += text;
}

}  // namespace eng
