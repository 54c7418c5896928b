#pragma once
// Small strict fakes of the maker's Java classes for the services and cash SDK tests.
// Each method is registered with the JNI signature its Java class declares (written out
// here by hand, independently of the wrappers), so a wrapper that passes arguments in the
// wrong order or with the wrong types fails in the bridge and the test sees it in
// failedCalls(). SignaturesAgreeTest holds these lists to the stand-ins and the .java
// classes. Every call is recorded; results are set per method.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"

namespace fakejava {

inline constexpr const char* kStatistics = "com.orbo.companysdk.statistic.OrboStatisticsManager";
inline constexpr const char* kBuySdk = "com.orbo.companysdk.buysdk.OrboBuySDKManager";
inline constexpr const char* kABTest = "com.orbo.companysdk.abtest.OrboABTestManager";
inline constexpr const char* kDialog = "com.orbo.company.recommenddialog.RecommenDialog";
inline constexpr const char* kDaemon = "com.orbo.company.orboprocessdaemon.MainService";
inline constexpr const char* kUtil = "com.orbo.util.Util";
inline constexpr const char* kKestro = "com.orbo.companysdk.kestrosdk.OrboKestroSDK";

// One recorded call with its own copy of the arguments. The class name is in dotted form and the
// signature is the full JNI one, not the short form.
struct Call {
    std::string cls, method, signature;
    std::vector<eng::JavaValue> args;
};

// Arguments as text: numbers, true/false, "quoted" strings, null, [1,2].
inline std::string Render(const std::vector<eng::JavaValue>& args) {
    // Joins the arguments with bare commas: true and the string 200 give true,"200". Text inside
    // strings is not escaped, so a quote or line break appears as it is.
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ',';
        const auto& v = args[i];
        if (auto* n = std::get_if<int32_t>(&v)) {
            out += std::to_string(*n);
        } else if (auto* b = std::get_if<bool>(&v)) {
            out += *b ? "true" : "false";
        } else if (auto* s = std::get_if<eng::JavaString>(&v)) {
            // The first star follows the pointer from get_if, the second opens the optional
            // string. Null prints without quotes, which keeps it apart from both the empty string
            // "" and the text "null".
            out += *s ? "\"" + **s + "\"" : std::string("null");
        } else if (auto* a = std::get_if<eng::JavaIntArray>(&v)) {
            out += '[';
            for (size_t k = 0; k < a->size(); ++k) out += (k ? "," : "") + std::to_string((*a)[k]);
            out += ']';
        } else {
            // Reached when the value holds none of the four types above, such as a default-built
            // JavaValue.
            out += "void";
        }
    }
    return out;
}

// "(ZS)V" -> "(ZLjava/lang/String;)V": S stands for String in the short forms below.
inline std::string Jni(std::string_view shortSig) {
    std::string out;
    // Every S is expanded, so JNI's own S for short cannot be written in this form. Other
    // characters are copied, which lets array marks through: "(S[I)V" becomes
    // "(Ljava/lang/String;[I)V".
    for (char c : shortSig) out += (c == 'S') ? std::string("Ljava/lang/String;") : std::string(1, c);
    return out;
}

class FakeJavaSide {
public:
    using Handler = std::function<eng::JavaValue(const std::vector<eng::JavaValue>&)>;

    // inProcess() is dereferenced unchecked, so the engine's bridge must be running on the
    // in-process backend.
    explicit FakeJavaSide(eng::Engine& e) : engine_(e), backend_(*e.Get<eng::JavaBridge>().inProcess()) {}

    // Registers cls.method; the handler (if any) computes the result, else the result set
    // with SetResult, else the Java default of the result type.
    void Add(const std::string& cls, const std::string& method, std::string_view shortSig, Handler h = {}) {
        const std::string sig = Jni(shortSig);
        const std::string key = cls + "." + method;
        const char resultCode = shortSig.back();
        if (h) handlers_[key + sig] = std::move(h);
        backend_.Register(cls, method, sig,
                          [this, cls, method, sig, key, resultCode](std::span<const eng::JavaValue> a) {
                              std::vector<eng::JavaValue> args(a.begin(), a.end());
                              calls.push_back({cls, method, sig, args});
                              if (auto it = handlers_.find(key + sig); it != handlers_.end()) return it->second(args);
                              if (auto it = results_.find(key); it != results_.end()) return it->second;
                              switch (resultCode) {
                                  case 'I':
                                      return eng::JavaValue(int32_t{0});
                                  case 'Z':
                                      return eng::JavaValue(false);
                                  case 'S':
                                      return eng::JavaValue(eng::JavaString{});
                                  default:
                                      return eng::JavaValue{};
                              }
                          });
    }
    void SetResult(const std::string& cls, const std::string& method, eng::JavaValue v) {
        results_[cls + "." + method] = std::move(v);
    }
    void SetString(const std::string& cls, const std::string& method, eng::JavaString s) {
        SetResult(cls, method, eng::JavaValue(std::in_place_type<eng::JavaString>, std::move(s)));
    }

    // The asynchronous answer path of the real Java side.
    void Send(const std::string& object, const std::string& method, const std::string& arg) {
        backend_.Send(object, method, arg);
    }

    // Matches the method name alone: "init" would collect the calls of every class that has one,
    // and overloads come back together. The result is a copy in call order, so clearing calls
    // afterwards does not affect it.
    std::vector<Call> CallsOf(std::string_view method) const {
        std::vector<Call> out;
        for (const auto& c : calls)
            if (c.method == method) out.push_back(c);
        return out;
    }
    size_t Count(std::string_view method) const { return CallsOf(method).size(); }
    // Reads the bridge's own counter, because a call that matches no registered method never
    // enters calls.
    size_t failedCalls() { return engine_.Get<eng::JavaBridge>().failedCalls(); }

    void AddStatistics() {
        for (auto [m, s] :
             std::initializer_list<std::pair<const char*, const char*>>{{"init", "()V"},
                                                                        {"upload19Statistics", "(ZS)V"},
                                                                        {"upload101Statistics", "(ISSSSZ)V"},
                                                                        {"upload103Statistics", "(ISSSS)V"},
                                                                        {"upload105Statistics", "(ISSSSSS)V"},
                                                                        {"upload59Statistics", "(SSSISSSSSS)V"},
                                                                        {"enableLog", "(Z)V"}})
            Add(kStatistics, m, s);
    }
    void AddBuySdk() {
        for (auto [m, s] : std::initializer_list<std::pair<const char*, const char*>>{{"init", "(ISSSZ)V"},
                                                                                      {"getChannel", "()S"},
                                                                                      {"getUserType", "()I"},
                                                                                      {"SetDebugMode", "()V"},
                                                                                      {"afStaitistic", "(SSS)V"},
                                                                                      {"setAFDebugLog", "(Z)V"}})
            Add(kBuySdk, m, s);
    }
    void AddABTest() {
        for (auto [m, s] : std::initializer_list<std::pair<const char*, const char*>>{{"init", "(II)V"},
                                                                                      {"fectch", "(SS[I)V"},
                                                                                      {"fectch", "(SS[IIS)V"},
                                                                                      {"canReadCfgValue", "()Z"},
                                                                                      {"containsKey", "(S)Z"},
                                                                                      {"getStringCfgValue", "(S)S"},
                                                                                      {"getIntCfgValue", "(S)I"},
                                                                                      {"enableLog", "(Z)V"}})
            Add(kABTest, m, s);
    }
    void AddDialog() {
        for (auto [m, s] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"OnGameResume", "()V"},
                 {"HeartBeat", "()V"},
                 {"EnableLog", "(Z)V"},
                 {"Set103ProtocolFunID", "(S)V"},
                 {"SetRecommenDialogShowIntervalTime1", "(I)V"},
                 {"SetRecommenDialogShowIntervalTime2", "(I)V"},
                 {"GetEnterGameByRecommenDialogFlagAndConsumeIt", "()Z"}})
            Add(kDialog, m, s);
    }
    void AddDaemon() { Add(kDaemon, "SetFunction", "(SZ)V"); }
    void AddUtil() {
        for (auto [m, s] :
             std::initializer_list<std::pair<const char*, const char*>>{{"sendEmailWithCustomCommonInfo", "(SSSSS)V"},
                                                                        {"sendEmailWithCommonInfo", "(SSS)V"},
                                                                        {"vibrator", "(I)V"},
                                                                        {"getScreenWidth", "()I"},
                                                                        {"getScreenHeight", "()I"}})
            Add(kUtil, m, s);
    }
    void AddKestro() {
        for (auto [m, s] : std::initializer_list<std::pair<const char*, const char*>>{{"init", "(SSIISSZZSS)V"},
                                                                                      {"openDetail", "()V"},
                                                                                      {"openGiftCard", "()V"},
                                                                                      {"openCashOut", "()V"},
                                                                                      {"showSlot", "(I)Z"},
                                                                                      {"isSDKReady", "()Z"},
                                                                                      {"UpdateUserInfo", "(SS)V"},
                                                                                      {"GetCash", "()S"},
                                                                                      {"GetCoin", "()I"},
                                                                                      {"GetCurrencyFlag", "()S"},
                                                                                      {"getCountry", "()S"},
                                                                                      {"updateCurrencyInfo", "(SS)V"},
                                                                                      {"getDollarCurrencyRate", "()S"},
                                                                                      {"getScale", "()S"},
                                                                                      {"getLocalCurrency", "()S"},
                                                                                      {"launchEvent", "(ISS)V"}})
            Add(kKestro, m, s);
    }
    void AddAll() {
        AddStatistics();
        AddBuySdk();
        AddABTest();
        AddDialog();
        AddDaemon();
        AddUtil();
        AddKestro();
    }

    // Public so that tests can inspect and clear it. It grows with each call, and a test that
    // counts calls clears it first.
    std::vector<Call> calls;

private:
    eng::Engine& engine_;
    eng::InProcessJavaBackend& backend_;
    // Keyed by class, method and full signature, so each overload can have its own handler.
    std::map<std::string, Handler> handlers_;
    // Keyed by class and method only.
    std::map<std::string, eng::JavaValue> results_;
};

// Names the string alternative outright instead of leaving the choice to the variant's
// conversions, where a char pointer might be taken for a bool.
inline eng::JavaValue Str(const char* s) { return eng::JavaValue(std::in_place_type<eng::JavaString>, std::string(s)); }
// A string value that is null. This differs from a default-built JavaValue, which is the answer of
// a void method.
inline eng::JavaValue Null() { return eng::JavaValue(std::in_place_type<eng::JavaString>, std::nullopt); }
inline eng::JavaValue Int(int32_t v) { return eng::JavaValue(v); }
inline eng::JavaValue Bool(bool v) { return eng::JavaValue(v); }

// Returned by value, so a test can set further options, such as dataDir or clockStart, before it
// builds the engine.
inline eng::EngineOptions Headless() {
    eng::EngineOptions o;
    o.headless = true;
    return o;
}

}  // namespace fakejava
