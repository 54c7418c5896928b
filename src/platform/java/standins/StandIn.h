#pragma once
// Common ground of the stand-ins of the maker's Java classes: argument readers (the
// backend has already checked the types against the declared signature), method
// registration, and answers sent through the send-message mechanism after a delay.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"

namespace eng {

class Engine;

namespace javaside {

using Args = std::span<const JavaValue>;

inline int32_t IntArg(Args a, size_t i) { return std::get<int32_t>(a[i]); }
inline bool BoolArg(Args a, size_t i) { return std::get<bool>(a[i]); }
inline const JavaString& StringArg(Args a, size_t i) { return std::get<JavaString>(a[i]); }
// A String argument with Java null read as the empty text.
inline std::string TextArg(Args a, size_t i) { return StringArg(a, i).value_or(std::string()); }
inline const JavaIntArray& IntArrayArg(Args a, size_t i) { return std::get<JavaIntArray>(a[i]); }

inline JavaValue Void() { return JavaValue{}; }
inline JavaValue Str(std::string s) { return JavaValue(std::in_place_type<JavaString>, std::move(s)); }
inline JavaValue Null() { return JavaValue(std::in_place_type<JavaString>, std::nullopt); }

// JNI signature fragments, for readable registrations.
namespace sig {
inline constexpr const char* S = "Ljava/lang/String;";
}

class StandIn : public std::enable_shared_from_this<StandIn> {
public:
    explicit StandIn(Engine& engine) : engine_(engine) {}
    virtual ~StandIn() = default;
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    virtual const char* javaClass() const = 0;
    virtual void Register(InProcessJavaBackend& backend) = 0;

    // An answer: logged in the call log and queued for the object's method at once.
    void SendNow(std::string object, std::string method, std::string arg);
    // An answer after `delaySeconds` (unscaled simulated time); dropped if the stand-in is gone.
    void SendLater(double delaySeconds, std::string object, std::string method, std::string arg);

protected:
    using Handler = std::function<JavaValue(Args)>;
    // Registers one static method of javaClass(); the registration keeps the stand-in alive.
    void Def(InProcessJavaBackend& backend, std::string method, std::string signature, Handler handler,
             std::vector<int> secretArgs = {});
    // Runs `fn` after `delaySeconds` if the stand-in still exists.
    void Later(double delaySeconds, std::function<void()> fn);

    Engine& engine_;
};

}  // namespace javaside
}  // namespace eng
