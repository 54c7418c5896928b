#pragma once
// The Java bridge: static calls into the maker's Java-side classes by fully qualified
// class name, method name and JNI signature, with Java-typed arguments and results.
//
//   eng::JavaClass cls("com.example.Foo");
//   cls.CallStatic("ping", 3, true, std::string("x"));              // (IZLjava/lang/String;)V
//   eng::JavaString s = cls.CallStatic<eng::JavaString>("name");    // ()Ljava/lang/String;
//
// The JNI signature is deduced from the C++ types:
//   int32_t / int                          -> I   (Java int)
//   bool                                   -> Z   (Java boolean)
//   std::string, std::string_view,
//   const char*, JavaString, nullptr       -> Ljava/lang/String;   (JavaString/nullptr may be null)
//   std::vector<int32_t>                   -> [I  (Java int[])
// Results: void (V), int32_t (I), bool (Z), JavaString (String, null kept),
// std::string (String, null read as ""), std::vector<int32_t> ([I).
//
// A call that fails (unknown class or method, a signature that does not match, a result
// of the wrong type, a failure inside the Java side) is written to the engine's log as an
// error — as JNI would throw — and gives the default value of the result type.
//
// The backend is replaceable: the default is the in-process Java side (the stand-ins
// register into InProcessJavaBackend, see InProcessJava.h); the JNI backend over a real
// JVM (platform/java/jni) implements the same JavaBackend interface, and its Java classes
// forward to the same in-process stand-ins.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace eng {

class Engine;
class InProcessJavaBackend;

// A Java String: nullopt is Java null.
using JavaString = std::optional<std::string>;
using JavaIntArray = std::vector<int32_t>;
// A Java value of the types the bridge carries; monostate is the void result.
using JavaValue = std::variant<std::monostate, int32_t, bool, JavaString, JavaIntArray>;

// Renders a value as Java would name its type ("int", "boolean", "String", "int[]", "void").
const char* JavaTypeName(const JavaValue& v);

// The outcome of one call through a backend: a value, or an error text (the Java
// exception or the lookup failure).
struct JavaCallResult {
    JavaValue value;
    std::string error;
    bool ok() const { return error.empty(); }
    static JavaCallResult Fail(std::string why) { return {JavaValue{}, std::move(why)}; }
};

class JavaBackend {
public:
    virtual ~JavaBackend() = default;
    // Whether the class can be found (FindClass).
    virtual bool HasClass(std::string_view cls) const = 0;
    // One static call. `cls` is the fully qualified dotted name, `jniSignature` e.g.
    // "(ILjava/lang/String;)Z". Must not throw.
    virtual JavaCallResult CallStatic(std::string_view cls, std::string_view method, std::string_view jniSignature,
                                      std::span<const JavaValue> args) = 0;
    // The in-process Java side that serves this backend's calls (the stand-ins' registry and
    // the call log), or null for a backend with none.
    virtual InProcessJavaBackend* javaSide() { return nullptr; }
};

// The engine facility holding the backend: engine.Get<eng::JavaBridge>().
class JavaBridge {
public:
    explicit JavaBridge(Engine& engine);
    ~JavaBridge();
    JavaBridge(const JavaBridge&) = delete;
    JavaBridge& operator=(const JavaBridge&) = delete;

    JavaBackend& backend() { return *backend_; }
    // The in-process Java side the stand-ins register into: the default backend itself, or
    // the one a JNI backend forwards to; null once a backend without one has been set.
    InProcessJavaBackend* inProcess() { return inProcess_; }
    // The in-process Java side made with the bridge; it lives as long as the bridge, so a
    // backend built over it (JNI) may keep a reference.
    InProcessJavaBackend& builtInJavaSide() { return *builtIn_; }
    void SetBackend(std::unique_ptr<JavaBackend> backend);

    // Calls through the backend; a failure is logged as an error and counted.
    JavaCallResult Call(std::string_view cls, std::string_view method, std::string_view jniSignature,
                        std::span<const JavaValue> args);
    // Logs a failed call (also used when a result has the wrong type).
    void ReportFailure(std::string_view cls, std::string_view method, std::string_view jniSignature,
                       std::string_view why);
    size_t failedCalls() const { return failed_; }

private:
    Engine& engine_;
    std::unique_ptr<InProcessJavaBackend> builtIn_;
    std::unique_ptr<JavaBackend> replacement_;
    JavaBackend* backend_ = nullptr;
    InProcessJavaBackend* inProcess_ = nullptr;
    size_t failed_ = 0;
};

namespace java_detail {

template <class T>
using Bare = std::remove_cvref_t<std::decay_t<T>>;

template <class T>
constexpr bool kIsString = std::is_same_v<Bare<T>, std::string> || std::is_same_v<Bare<T>, std::string_view> ||
                           std::is_same_v<Bare<T>, const char*> || std::is_same_v<Bare<T>, char*> ||
                           std::is_same_v<Bare<T>, JavaString> || std::is_same_v<Bare<T>, std::nullptr_t>;

template <class T>
constexpr std::string_view ArgCode() {
    using U = Bare<T>;
    if constexpr (std::is_same_v<U, bool>)
        return "Z";
    else if constexpr (std::is_same_v<U, int32_t> || std::is_same_v<U, int>)
        return "I";
    else if constexpr (kIsString<U>)
        return "Ljava/lang/String;";
    else if constexpr (std::is_same_v<U, JavaIntArray>)
        return "[I";
    else
        static_assert(sizeof(U) == 0, "type not carried by the Java bridge (use int32_t, bool, strings, int[])");
}

template <class R>
constexpr std::string_view ResultCode() {
    if constexpr (std::is_void_v<R>)
        return "V";
    else if constexpr (std::is_same_v<R, bool>)
        return "Z";
    else if constexpr (std::is_same_v<R, int32_t>)
        return "I";
    else if constexpr (std::is_same_v<R, JavaString> || std::is_same_v<R, std::string>)
        return "Ljava/lang/String;";
    else if constexpr (std::is_same_v<R, JavaIntArray>)
        return "[I";
    else
        static_assert(sizeof(R) == 0, "result type not carried by the Java bridge");
}

template <class R, class... A>
const std::string& Signature() {
    static const std::string sig = [] {
        std::string s = "(";
        ((s += ArgCode<A>()), ...);
        s += ")";
        s += ResultCode<R>();
        return s;
    }();
    return sig;
}

template <class T>
JavaValue ToJava(const T& v) {
    using U = Bare<T>;
    if constexpr (std::is_same_v<U, bool>)
        return JavaValue(std::in_place_type<bool>, v);
    else if constexpr (std::is_same_v<U, int32_t> || std::is_same_v<U, int>)
        return JavaValue(std::in_place_type<int32_t>, static_cast<int32_t>(v));
    else if constexpr (std::is_same_v<U, std::nullptr_t>)
        return JavaValue(std::in_place_type<JavaString>, std::nullopt);
    else if constexpr (std::is_same_v<U, JavaString>)
        return JavaValue(std::in_place_type<JavaString>, v);
    else if constexpr (std::is_array_v<std::remove_cvref_t<T>>)
        return JavaValue(std::in_place_type<JavaString>, std::string(v));  // a literal
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return v ? JavaValue(std::in_place_type<JavaString>, std::string(v))
                 : JavaValue(std::in_place_type<JavaString>, std::nullopt);
    else if constexpr (kIsString<U>)
        return JavaValue(std::in_place_type<JavaString>, std::string(v));
    else
        return JavaValue(std::in_place_type<JavaIntArray>, v);
}

// The engine's bridge (through Engine::Current()).
JavaBridge& CurrentBridge();

}  // namespace java_detail

// A handle to a Java class by fully qualified dotted name ("com.orbo.util.Util").
class JavaClass {
public:
    explicit JavaClass(std::string fullyQualifiedName) : name_(std::move(fullyQualifiedName)) {}
    const std::string& name() const { return name_; }
    // Whether the backend knows the class (a call on an unknown class fails loudly anyway).
    bool Exists() const;

    template <class R = void, class... A>
    R CallStatic(std::string_view method, const A&... args) const {
        const std::string& sig = java_detail::Signature<R, A...>();
        std::array<JavaValue, sizeof...(A)> values{java_detail::ToJava(args)...};
        JavaBridge& bridge = java_detail::CurrentBridge();
        JavaCallResult r = bridge.Call(name_, method, sig, std::span<const JavaValue>(values.data(), values.size()));
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            if (!r.ok()) return R{};
            if constexpr (std::is_same_v<R, std::string>) {
                if (auto* s = std::get_if<JavaString>(&r.value)) return s->value_or(std::string());
            } else {
                if (auto* v = std::get_if<R>(&r.value)) return std::move(*v);
            }
            bridge.ReportFailure(name_, method, sig, std::string("the Java side returned ") + JavaTypeName(r.value));
            return R{};
        }
    }

private:
    std::string name_;
};

}  // namespace eng
