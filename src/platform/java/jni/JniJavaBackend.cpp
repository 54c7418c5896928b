// JniJavaBackend: the Java bridge's calls into the game's Java classes in a real JVM.
//
// Sections:
//   java.lang and exceptions        JavaLang, GlobalClass, ResolveJavaLang, TakeException, ThrowText
//   values across the boundary      FromJava, ToJavaObject
//   natives the Java side calls     NativeInvoke, NativeSendMessage
//   creation and binding            Create, ProgramOptions, Install, Bind, ~JniJavaBackend
//   answers from Java threads       HandOver, AwaitAnswers
//   classes, methods and calls      ClassNameOf, HasClass, FindClass, FindMethod, CallStatic

#include "platform/java/jni/JniJavaBackend.h"

#include <array>
#include <filesystem>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/jni/JniText.h"

namespace eng {

namespace {

// The backend the natives serve. Guarded: SendMessage comes from any Java thread.
std::mutex g_bindMutex;
// Set by Bind once its lookups have succeeded, and cleared by the destructor of the backend it
// points to. While it is null, invoke throws and SendMessage drops its message.
JniJavaBackend* g_bound = nullptr;

// java.lang classes and methods the conversions use, resolved once per process.
struct JavaLang {
    jclass integer = nullptr, boolean = nullptr, string = nullptr, intArray = nullptr, throwable = nullptr;
    jmethodID intValue = nullptr, booleanValue = nullptr, integerOf = nullptr, booleanOf = nullptr, toString = nullptr;
};
// Assigned as a whole after every lookup has succeeded, so a non-null toString means that all the
// other fields are usable too.
JavaLang g_lang;
std::once_flag g_langOnce;

// The local reference from FindClass is good only for the current thread and native frame, so a
// global one is kept. On a failed lookup the Java exception is left pending for the caller to
// clear.
jclass GlobalClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (!local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// The lookup runs once per process, whether it succeeds or not: after a failure, later calls
// return false without trying again.
bool ResolveJavaLang(JNIEnv* env) {
    std::call_once(g_langOnce, [env] {
        JavaLang l;
        l.integer = GlobalClass(env, "java/lang/Integer");
        l.boolean = GlobalClass(env, "java/lang/Boolean");
        l.string = GlobalClass(env, "java/lang/String");
        l.intArray = GlobalClass(env, "[I");
        l.throwable = GlobalClass(env, "java/lang/Throwable");
        if (!l.integer || !l.boolean || !l.string || !l.intArray || !l.throwable) {
            env->ExceptionClear();
            return;
        }
        l.intValue = env->GetMethodID(l.integer, "intValue", "()I");
        l.booleanValue = env->GetMethodID(l.boolean, "booleanValue", "()Z");
        l.integerOf = env->GetStaticMethodID(l.integer, "valueOf", "(I)Ljava/lang/Integer;");
        l.booleanOf = env->GetStaticMethodID(l.boolean, "valueOf", "(Z)Ljava/lang/Boolean;");
        l.toString = env->GetMethodID(l.throwable, "toString", "()Ljava/lang/String;");
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            return;
        }
        g_lang = l;
    });
    return g_lang.toString != nullptr;
}

// Clears a pending exception and gives its text ("" when none was pending).
std::string TakeException(JNIEnv* env) {
    jthrowable t = env->ExceptionOccurred();
    if (!t) return {};
    // Cleared before toString is called, since JNI forbids calling Java methods while an exception
    // is pending. The reference in `t` stays valid.
    env->ExceptionClear();
    std::string text = "a Java exception with no description";
    auto s = static_cast<jstring>(env->CallObjectMethod(t, g_lang.toString));
    // toString may itself throw. That second exception is cleared as well, and the fallback text
    // stands, so the caller still sees that something failed.
    if (env->ExceptionCheck())
        env->ExceptionClear();
    else if (s)
        text = jni::ReadJavaString(env, s);
    if (s) env->DeleteLocalRef(s);
    env->DeleteLocalRef(t);
    return text;
}

// Throws the exception an error text names ("java.lang.NoSuchMethodError: ..."), so that
// the caller on the other side of the JVM reads the same text; other texts are thrown
// as a RuntimeException.
void ThrowText(JNIEnv* env, const std::string& text) {
    std::string cls = "java/lang/RuntimeException", message = text;
    const size_t colon = text.find(": ");
    // For "java.lang.IllegalStateException: no game" the separator is at 31: the head is the
    // 31-character class name and the message starts at 33. Text without a separator is all head.
    const std::string_view head = std::string_view(text).substr(0, colon == std::string::npos ? text.size() : colon);
    if (head.starts_with("java.lang.") && head.find(' ') == std::string_view::npos) {
        cls.assign(head);
        for (char& c : cls)
            if (c == '.') c = '/';
        message = colon == std::string::npos ? std::string() : text.substr(colon + 2);
    }
    jclass c = env->FindClass(cls.c_str());
    // A java.lang name that does not resolve leaves its own exception pending. It is cleared, and
    // the full text goes into a RuntimeException so the name is not lost.
    if (!c) {
        env->ExceptionClear();
        c = env->FindClass("java/lang/RuntimeException");
        message = text;
    }
    if (c) env->ThrowNew(c, message.c_str());
}

// Java value -> JavaValue by the declared code; false if the object is not of that type.
bool FromJava(JNIEnv* env, jobject o, std::string_view code, JavaValue& out) {
    if (code == "I") {
        // The null test is needed on its own because IsInstanceOf answers true for a null
        // reference, and unboxing null would then go wrong.
        if (!o || !env->IsInstanceOf(o, g_lang.integer)) return false;
        out = JavaValue(std::in_place_type<int32_t>, env->CallIntMethod(o, g_lang.intValue));
    } else if (code == "Z") {
        if (!o || !env->IsInstanceOf(o, g_lang.boolean)) return false;
        out = JavaValue(std::in_place_type<bool>, env->CallBooleanMethod(o, g_lang.booleanValue) == JNI_TRUE);
    } else if (code == "Ljava/lang/String;") {
        // Null is a proper String value and becomes nullopt, whereas a null Integer, Boolean or
        // int[] is refused.
        if (!o) {
            out = JavaValue(std::in_place_type<JavaString>, std::nullopt);
            return true;
        }
        if (!env->IsInstanceOf(o, g_lang.string)) return false;
        out = JavaValue(std::in_place_type<JavaString>, jni::ReadJavaString(env, static_cast<jstring>(o)));
    } else if (code == "[I") {
        if (!o || !env->IsInstanceOf(o, g_lang.intArray)) return false;
        auto a = static_cast<jintArray>(o);
        JavaIntArray v(static_cast<size_t>(env->GetArrayLength(a)));
        if (!v.empty()) env->GetIntArrayRegion(a, 0, static_cast<jsize>(v.size()), reinterpret_cast<jint*>(v.data()));
        out = JavaValue(std::in_place_type<JavaIntArray>, std::move(v));
    } else {
        return false;
    }
    // Unboxing or copying may have raised an exception. False can therefore come with or without
    // one pending, and NativeInvoke checks which before throwing its own.
    return !env->ExceptionCheck();
}

// JavaValue -> a new local reference (boxed for int and boolean; null for void).
jobject ToJavaObject(JNIEnv* env, const JavaValue& v) {
    // The cases follow the order of alternatives in JavaValue, so a change to that variant must be
    // matched here.
    switch (v.index()) {
        case 1:
            return env->CallStaticObjectMethod(g_lang.integer, g_lang.integerOf,
                                               static_cast<jint>(std::get<int32_t>(v)));
        case 2:
            return env->CallStaticObjectMethod(g_lang.boolean, g_lang.booleanOf,
                                               std::get<bool>(v) ? JNI_TRUE : JNI_FALSE);
        case 3: {
            const auto& s = std::get<JavaString>(v);
            return s ? jni::NewJavaString(env, *s) : nullptr;
        }
        case 4: {
            const auto& a = std::get<JavaIntArray>(v);
            jintArray out = env->NewIntArray(static_cast<jsize>(a.size()));
            if (out && !a.empty())
                env->SetIntArrayRegion(out, 0, static_cast<jsize>(a.size()), reinterpret_cast<const jint*>(a.data()));
            return out;
        }
        default:
            return nullptr;
    }
}

// The native behind every forwarding class's
//   private static native Object invoke(String method, String signature, Object[] args)
jobject JNICALL NativeInvoke(JNIEnv* env, jclass cls, jstring jmethod, jstring jsig, jobjectArray jargs) {
    JniJavaBackend* b = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_bindMutex);
        b = g_bound;
    }
    if (!b) {
        ThrowText(env, "java.lang.IllegalStateException: no game is bound to the Java side");
        return nullptr;
    }
    if (!b->onMainThread()) {
        ThrowText(env, "java.lang.IllegalStateException: the stand-ins serve the game's main thread only");
        return nullptr;
    }
    // One native function serves all forwarding classes, so the jclass it receives is what tells
    // them apart.
    const std::string* name = b->ClassNameOf(env, cls);
    if (!name) {
        ThrowText(env, "java.lang.IllegalStateException: this class is not bound to a stand-in");
        return nullptr;
    }
    const std::string method = jni::ReadJavaString(env, jmethod);
    const std::string sig = jni::ReadJavaString(env, jsig);
    std::vector<std::string> codes;
    std::string resultCode;
    if (!InProcessJavaBackend::ParseSignature(sig, &codes, &resultCode)) {
        ThrowText(env, "java.lang.IllegalArgumentException: unsupported signature " + sig);
        return nullptr;
    }
    // A null argument array counts as no arguments, which suits a signature such as "()V".
    const jsize n = jargs ? env->GetArrayLength(jargs) : 0;
    if (static_cast<size_t>(n) != codes.size()) {
        ThrowText(env, "java.lang.IllegalArgumentException: " + std::to_string(n) + " arguments for " + sig);
        return nullptr;
    }
    std::vector<JavaValue> values(codes.size());
    for (jsize i = 0; i < n; ++i) {
        jobject o = env->GetObjectArrayElement(jargs, i);
        const bool ok = FromJava(env, o, codes[static_cast<size_t>(i)], values[static_cast<size_t>(i)]);
        // Released on each pass so that a long argument list does not pile up local references
        // until the native returns.
        if (o) env->DeleteLocalRef(o);
        if (!ok) {
            if (!env->ExceptionCheck())
                ThrowText(env, "java.lang.IllegalArgumentException: argument " + std::to_string(i) + " is not " +
                                   codes[static_cast<size_t>(i)]);
            return nullptr;
        }
    }
    JavaCallResult r = b->javaSide()->CallStatic(*name, method, sig, values);
    if (!r.ok()) {
        ThrowText(env, r.error);
        return nullptr;
    }
    return ToJavaObject(env, r.value);
}

// com.zindle.javaside.GameMessages.SendMessage(String object, String method, String arg):
// any Java thread; queued for the main thread.
void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring arg) {
    // The strings are copied out before the lock is taken, which keeps JNI work outside it.
    std::string o = jni::ReadJavaString(env, object), m = jni::ReadJavaString(env, method),
                a = jni::ReadJavaString(env, arg);
    std::lock_guard<std::mutex> lock(g_bindMutex);
    // Posting under the lock keeps the backend in place: its destructor needs the same mutex to
    // unbind, so it waits until the message is queued.
    if (g_bound) g_bound->engine().PostMessage(std::move(o), std::move(m), std::move(a));
}

// JNI's FindClass takes slashes, so "com.example.Foo" becomes "com/example/Foo".
std::string Slashed(std::string_view dotted) {
    std::string s(dotted);
    for (char& c : s)
        if (c == '.') c = '/';
    return s;
}

// Pops the local frame pushed for one call, whatever way the call ends.
struct LocalFrame {
    // Build one only after PushLocalFrame has succeeded; otherwise the destructor would pop a
    // frame that belongs to someone else.
    JNIEnv* env;
    ~LocalFrame() { env->PopLocalFrame(nullptr); }
};

// Used both to detect a forwarding class and to register its native, so it has to match the Java
// declaration exactly.
constexpr const char* kInvokeSignature = "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;";

}  // namespace

// The constructing thread is recorded as the main thread, so the backend has to be created on the
// thread that runs the game.
JniJavaBackend::JniJavaBackend(Engine& engine, InProcessJavaBackend& javaSide, JavaVirtualMachine& machine)
    : engine_(engine), javaSide_(javaSide), machine_(machine), mainThread_(std::this_thread::get_id()) {}

std::unique_ptr<JniJavaBackend> JniJavaBackend::Create(Engine& engine, InProcessJavaBackend& javaSide,
                                                       const JavaVirtualMachine::Options& vm, std::string* error) {
    JavaVirtualMachine* machine = JavaVirtualMachine::Start(vm, error);
    if (!machine) return nullptr;
    std::unique_ptr<JniJavaBackend> b(new JniJavaBackend(engine, javaSide, *machine));
    if (!b->Bind(error)) return nullptr;
    return b;
}

JavaVirtualMachine::Options JniJavaBackend::ProgramOptions() {
    JavaVirtualMachine::Options o;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto dir = ec ? std::filesystem::current_path() : exe.parent_path();
    // Beside the program in a build tree; with the assets in an install (share/zindle).
    const auto installed = (dir / ".." / "share" / "zindle" / kJarName).lexically_normal();
    // The jar beside the program wins. The installed path is taken only when that one is missing
    // and the installed one exists; with neither present, the path beside the program is kept and
    // Start reports it as missing.
    o.classPath.push_back((std::filesystem::exists(dir / kJarName, ec) || !std::filesystem::exists(installed, ec)
                               ? dir / kJarName
                               : installed)
                              .string());
    return o;
}

JniJavaBackend* JniJavaBackend::Install(Engine& engine, const JavaVirtualMachine::Options& vm, std::string* error) {
    JavaBridge& bridge = engine.Get<JavaBridge>();
    // Built over the bridge's own side, not the current inProcess(), because that one lives as
    // long as the bridge and is destroyed after the replacement.
    auto b = Create(engine, bridge.builtInJavaSide(), vm, error);
    if (!b) return nullptr;
    JniJavaBackend* raw = b.get();
    bridge.SetBackend(std::move(b));
    return raw;
}

bool JniJavaBackend::Bind(std::string* error) {
    JNIEnv* env = machine_.Env();
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!env) return fail("this thread cannot attach to the Java virtual machine");
    // Has to come before the lookups below: TakeException, which words their failures, calls
    // through g_lang.toString.
    if (!ResolveJavaLang(env)) return fail("the Java virtual machine lacks java.lang classes");
    std::string why;
    Class* messages = FindClass(env, kGameMessagesClass, &why);
    if (!messages) return fail("the game's Java classes are not on the class path (" + why + ")");
    const JNINativeMethod send{const_cast<char*>("SendMessage"),
                               const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                               reinterpret_cast<void*>(&NativeSendMessage)};
    // Registration ties the Java method to the function pointer directly, so the program need not
    // export a symbol under JNI's naming scheme.
    if (env->RegisterNatives(messages->ref, &send, 1) != JNI_OK)
        return fail("cannot bind GameMessages.SendMessage: " + TakeException(env));
    Class* answers = FindClass(env, kAnswerThreadClass, &why);
    if (!answers) return fail("the game's Java classes are not on the class path (" + why + ")");
    answerThread_ = answers->ref;
    post_ = env->GetStaticMethodID(answerThread_, "post", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    // Skipped when post was not found, because that failure leaves an exception pending and no
    // further lookup may be made until it is cleared.
    if (post_) await_ = env->GetStaticMethodID(answerThread_, "await", "()V");
    if (!post_ || !await_) return fail("AnswerThread lacks post or await: " + TakeException(env));
    {
        // Bound only after everything that can fail, so a Bind that fails leaves g_bound as it
        // was.
        std::lock_guard<std::mutex> lock(g_bindMutex);
        g_bound = this;
    }
    javaSide_.SetAnswerRoute(
        [this](std::string o, std::string m, std::string a) { HandOver(std::move(o), std::move(m), std::move(a)); });
    // The hook can outlive this backend. The weak pointer expires along with alive_, and it is
    // tested before `this` is used.
    engine_.AddHook(EnginePhase::BeforeMessages, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) AwaitAnswers();
    });
    return true;
}

JniJavaBackend::~JniJavaBackend() {
    // Outstanding answers are awaited while the backend is still bound, because NativeSendMessage
    // drops what arrives later. The mutex is not held here, since that native needs it to deliver.
    if (g_bound == this) AwaitAnswers();
    {
        std::lock_guard<std::mutex> lock(g_bindMutex);
        if (g_bound == this) g_bound = nullptr;
    }
    // The route's lambda captures `this`, so it must not stay behind in the in-process side.
    javaSide_.SetAnswerRoute({});
    if (JNIEnv* env = machine_.Env()) {
        // Global references keep their classes alive until deleted. answerThread_ is one of these
        // same references, so it needs no release of its own.
        for (auto& [name, c] : classes_) env->DeleteGlobalRef(c.ref);
    }
}

void JniJavaBackend::HandOver(std::string object, std::string method, std::string arg) {
    JNIEnv* env = machine_.Env();
    // Room for the three strings and one more reference, such as an exception. If the frame cannot
    // be pushed, the answer falls through to the direct send.
    if (env && env->PushLocalFrame(4) == 0) {
        LocalFrame frame{env};
        jstring o = jni::NewJavaString(env, object), m = jni::NewJavaString(env, method),
                a = jni::NewJavaString(env, arg);
        if (o && m && a) env->CallStaticVoidMethod(answerThread_, post_, o, m, a);
        const std::string why = TakeException(env);
        // Empty text means the post raised nothing. Only then is the answer counted as handed
        // over, so AwaitAnswers does not wait for one that was sent directly.
        if (why.empty()) {
            ++handedOver_;
            return;
        }
        engine_.log().Error("Java side: the answer thread refused an answer (" + why + "); sent directly");
    }
    // No answer is lost: it goes the in-process way.
    engine_.SendMessage(std::move(object), std::move(method), std::move(arg));
}

void JniJavaBackend::AwaitAnswers() {
    // Equal counts mean nothing new was handed over, and the frame costs no JNI call. With 3
    // handed over and 2 awaited it waits once, then both stand at 3.
    if (awaited_ == handedOver_) return;
    // Updated before the wait, so a wait that fails is logged once and not repeated every frame.
    awaited_ = handedOver_;
    JNIEnv* env = machine_.Env();
    if (!env) return;
    env->CallStaticVoidMethod(answerThread_, await_);
    if (const std::string why = TakeException(env); !why.empty())
        engine_.log().Error("Java side: waiting for the answer thread failed: " + why);
}

// Two references to one class can differ as pointers, so IsSameObject has to compare them one by
// one; a lookup by pointer value could miss.
const std::string* JniJavaBackend::ClassNameOf(JNIEnv* env, jclass cls) const {
    for (const auto& [ref, name] : forwarding_)
        if (env->IsSameObject(ref, cls)) return &name;
    return nullptr;
}

// Asking is also a lookup that fills the cache: a class found here is kept and, if it is a
// forwarding class, has its native bound. That is why the const is cast away.
bool JniJavaBackend::HasClass(std::string_view cls) const {
    JNIEnv* env = machine_.Env();
    if (!env) return false;
    std::string why;
    return const_cast<JniJavaBackend*>(this)->FindClass(env, cls, &why) != nullptr;
}

JniJavaBackend::Class* JniJavaBackend::FindClass(JNIEnv* env, std::string_view cls, std::string* error) {
    // Only classes that were found are cached, so a missing one is looked up again on each
    // request.
    if (auto it = classes_.find(cls); it != classes_.end()) return &it->second;
    jclass local = env->FindClass(Slashed(cls).c_str());
    if (!local) {
        *error = TakeException(env);
        return nullptr;
    }
    Class c;
    c.ref = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    // A forwarding class declares the native "invoke": bind it to the stand-ins.
    if (env->GetStaticMethodID(c.ref, "invoke", kInvokeSignature)) {
        const JNINativeMethod invoke{const_cast<char*>("invoke"), const_cast<char*>(kInvokeSignature),
                                     reinterpret_cast<void*>(&NativeInvoke)};
        // A failed registration is logged, but the class still counts as found and its other
        // methods can be called.
        if (env->RegisterNatives(c.ref, &invoke, 1) == JNI_OK)
            forwarding_.emplace_back(c.ref, std::string(cls));
        else
            engine_.log().Error("Java side: cannot bind " + std::string(cls) + ".invoke: " + TakeException(env));
    } else {
        // For a class without "invoke" the lookup above raises NoSuchMethodError. That is an
        // ordinary case, and the exception must be cleared before the next JNI call.
        env->ExceptionClear();
    }
    return &classes_.emplace(std::string(cls), std::move(c)).first->second;
}

const JniJavaBackend::Method* JniJavaBackend::FindMethod(JNIEnv* env, Class& c, std::string_view method,
                                                         std::string_view sig, std::string* error) {
    // Overloads share a name and differ by signature: "ping" with "(I)V" and "ping" with "(Z)V"
    // are two entries in the same vector.
    auto it = c.methods.find(method);
    if (it != c.methods.end())
        for (const auto& m : it->second)
            if (m.signature == sig) return &m;
    Method m;
    if (!InProcessJavaBackend::ParseSignature(sig, &m.argCodes, &m.resultCode)) {
        *error = "unsupported JNI signature " + std::string(sig);
        return nullptr;
    }
    m.signature = std::string(sig);
    // The string_view may not end in a terminator, which JNI needs, so the name is copied into a
    // string.
    m.id = env->GetStaticMethodID(c.ref, std::string(method).c_str(), m.signature.c_str());
    if (!m.id) {
        *error = TakeException(env);
        return nullptr;
    }
    if (it == c.methods.end()) it = c.methods.emplace(std::string(method), std::vector<Method>{}).first;
    it->second.push_back(std::move(m));
    return &it->second.back();
}

JavaCallResult JniJavaBackend::CallStatic(std::string_view cls, std::string_view method, std::string_view jniSignature,
                                          std::span<const JavaValue> args) {
    JNIEnv* env = machine_.Env();
    if (!env) return JavaCallResult::Fail("this thread cannot attach to the Java virtual machine");
    // Room for one reference per argument plus four more, so 3 arguments ask for 7. Once the frame
    // is pushed, every return below releases them through LocalFrame.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 4) != 0) return JavaCallResult::Fail(TakeException(env));
    LocalFrame frame{env};

    std::string error;
    Class* c = FindClass(env, cls, &error);
    if (!c) return JavaCallResult::Fail(error);
    const Method* m = FindMethod(env, *c, method, jniSignature, &error);
    if (!m) return JavaCallResult::Fail(error);
    // The JVM reads a jvalue by the declared type: a wrong one must not reach it.
    if (args.size() != m->argCodes.size())
        return JavaCallResult::Fail("wrong argument count " + std::to_string(args.size()) + " for " + m->signature);

    // Calls with up to 12 arguments need no heap memory for their values; the 13th moves them all
    // to the vector.
    constexpr size_t kInline = 12;
    std::array<jvalue, kInline> inlineValues{};
    std::vector<jvalue> heapValues;
    jvalue* values = inlineValues.data();
    if (args.size() > kInline) {
        heapValues.resize(args.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const JavaValue& a = args[i];
        if (!JavaValueMatches(a, m->argCodes[i]))
            return JavaCallResult::Fail("argument " + std::to_string(i) + " is " + JavaTypeName(a) + ", " +
                                        m->signature + " declares " + m->argCodes[i]);
        switch (a.index()) {
            case 1:
                values[i].i = std::get<int32_t>(a);
                break;
            case 2:
                values[i].z = std::get<bool>(a) ? JNI_TRUE : JNI_FALSE;
                break;
            default: {
                values[i].l = ToJavaObject(env, a);
                // A null reference is legal for a null String, so failure is told by a pending
                // exception and not by the null itself.
                if (env->ExceptionCheck()) return JavaCallResult::Fail(TakeException(env));
            }
        }
    }

    JavaValue result;
    // The first character is enough to choose the call: among the supported types, 'L' can only be
    // String and '[' only int[].
    const char r = m->resultCode[0];
    if (r == 'V') {
        env->CallStaticVoidMethodA(c->ref, m->id, values);
    } else if (r == 'I') {
        const jint v = env->CallStaticIntMethodA(c->ref, m->id, values);
        result = JavaValue(std::in_place_type<int32_t>, v);
    } else if (r == 'Z') {
        const jboolean v = env->CallStaticBooleanMethodA(c->ref, m->id, values);
        result = JavaValue(std::in_place_type<bool>, v == JNI_TRUE);
    } else {
        jobject o = env->CallStaticObjectMethodA(c->ref, m->id, values);
        // After an exception the returned reference means nothing, and reading it would make JNI
        // calls that are not allowed yet.
        if (!env->ExceptionCheck()) {
            if (r == 'L')
                result = JavaValue(std::in_place_type<JavaString>,
                                   o ? JavaString(jni::ReadJavaString(env, static_cast<jstring>(o))) : std::nullopt);
            else if (!FromJava(env, o, m->resultCode, result))
                result = JavaValue(std::in_place_type<JavaIntArray>);  // a null int[] reads as empty
        }
    }
    // The check shared by all four kinds of call. A value read after a Java exception is
    // discarded, and clearing the exception leaves the thread ready for its next JNI call.
    if (std::string why = TakeException(env); !why.empty()) return JavaCallResult::Fail(std::move(why));
    return JavaCallResult{std::move(result), {}};
}

}  // namespace eng
