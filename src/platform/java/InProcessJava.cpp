/*
 * Keeps a table of Java-style static methods, class name to method name to overloads, and runs
 * calls against it within the process. Register fills the table after parsing the signature into
 * type codes; CallStatic finds an overload by exact signature text, checks the arguments against
 * those codes, logs the call, runs the handler and checks its result against the declared return
 * code. Lookup misses, mismatches and handler exceptions come back as failed results with a
 * message. Send takes the opposite direction: it logs an answer, then passes it to the route if
 * one is set, or else to the engine. Both directions build their log line as JSON text by hand and
 * give it to the same log.
 */
#include "platform/java/InProcessJava.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <exception>

#include "platform/base/SecretMask.h"
#include "platform/base/Thousandths.h"
#include "platform/core/Engine.h"

namespace eng {

namespace {

// Per byte: printable ASCII that a JSON string holds as it is.
constexpr auto kPlainByte = [] {
    // The braces zero the table, so control bytes and everything from 0x80 up stay false and take
    // the byte-by-byte path in AppendJsonString.
    std::array<bool, 256> plain{};
    for (int u = 0x20; u < 0x80; ++u) plain[static_cast<size_t>(u)] = u != '"' && u != '\\';
    return plain;
}();

// Appends `s` as a JSON string. Control characters are escaped; bytes that are not valid
// UTF-8 become U+FFFD so that every line stays parseable whatever the caller passed.
void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    // The loop has no step of its own: each branch below must move i forward by what it consumed,
    // or the loop would not end.
    for (size_t i = 0; i < s.size();) {
        // A run of printable ASCII that needs no escape goes in one append (most of a call log).
        size_t end = i;
        while (end < s.size() && kPlainByte[static_cast<unsigned char>(s[end])]) ++end;
        if (end != i) {
            out.append(s.data() + i, end - i);
            i = end;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", c);
                        out += buf;
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // The length test comes first, so a sequence cut off by the end of s fails before any byte
        // past the end is read.
        bool valid = len != 0 && i + len <= s.size();
        for (size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (valid && len == 3) {
            const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            // The second byte settles both cases: E0 80 80 would spell a code point below U+0800,
            // which has a shorter form, and ED A0 80 would be the surrogate U+D800.
            valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogates
        }
        if (valid && len == 4) {
            const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            // The same idea for four bytes: F0 with a second byte under 0x90 encodes something
            // below U+10000, and F4 with 0x90 or more goes past U+10FFFF.
            valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (valid) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += "\\ufffd";
            ++i;
        }
    }
    out += '"';
}

void AppendInt(std::string& out, int64_t v) {
    // The longest int64_t, the minimum value, takes 20 characters, so to_chars has room for every
    // input and its error code needs no check.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendTime(std::string& out, double t) { AppendThousandths(out, t); }

// The cases follow the order of the alternatives in JavaValue, the same order JavaValueMatches
// relies on; reordering the variant means changing both. The secret flag affects strings alone.
void AppendValue(std::string& out, const JavaValue& v, bool secret) {
    switch (v.index()) {
        case 0:
            out += "null";
            break;
        case 1:
            AppendInt(out, std::get<int32_t>(v));
            break;
        case 2:
            out += std::get<bool>(v) ? "true" : "false";
            break;
        case 3: {
            const JavaString& s = std::get<JavaString>(v);
            // A null string is logged as a bare null, which keeps it distinct from an empty
            // string, logged as "".
            if (!s)
                out += "null";
            else
                AppendJsonString(out, secret ? SecretMask::Mask(*s) : *s);
            break;
        }
        default: {
            const auto& a = std::get<JavaIntArray>(v);
            out += '[';
            for (size_t i = 0; i < a.size(); ++i) {
                if (i) out += ',';
                AppendInt(out, a[i]);
            }
            out += ']';
        }
    }
}

}  // namespace

// --- JavaCallLog ---

JavaCallLog::JavaCallLog(Engine& engine) : engine_(engine), out_(engine, kFileName, "Java call log") {}

void JavaCallLog::LogCall(std::string_view cls, std::string_view method, std::span<const JavaValue> args,
                          std::span<const int> secretArgs) {
    std::string line;
    line.reserve(96 + cls.size() + method.size());
    line += "{\"t\":";
    AppendTime(line, engine_.time().realtimeSinceStartup());
    line += ",\"class\":";
    AppendJsonString(line, cls);
    line += ",\"method\":";
    AppendJsonString(line, method);
    line += ",\"args\":[";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) line += ',';
        bool secret = false;
        // An index in secretArgs with no matching argument has no effect; a negative one turns
        // into a huge size_t and matches nothing.
        for (int s : secretArgs)
            if (static_cast<size_t>(s) == i) secret = true;
        AppendValue(line, args[i], secret);
    }
    line += "]}";
    out_.Append(std::move(line));
}

void JavaCallLog::LogSend(std::string_view object, std::string_view method, std::string_view arg) {
    std::string line;
    line.reserve(64 + object.size() + method.size() + arg.size());
    line += "{\"t\":";
    AppendTime(line, engine_.time().realtimeSinceStartup());
    line += ",\"send\":{\"object\":";
    AppendJsonString(line, object);
    line += ",\"method\":";
    AppendJsonString(line, method);
    line += ",\"arg\":";
    AppendJsonString(line, arg);
    line += "}}";
    out_.Append(std::move(line));
}

// --- signatures ---

bool JavaValueMatches(const JavaValue& v, std::string_view code) {
    // The codes map to variant indices. A null string still has index 3, so it matches the String
    // code, while the empty value at index 0 matches only V. A code outside these five matches
    // nothing.
    if (code == "V") return v.index() == 0;
    if (code == "I") return v.index() == 1;
    if (code == "Z") return v.index() == 2;
    if (code == "Ljava/lang/String;") return v.index() == 3;
    if (code == "[I") return v.index() == 4;
    return false;
}

// Walks the text between the parentheses code by code, then requires exactly one result code up to
// the end. For "(I[I)V" the closing parenthesis is at 4, pos goes 1, 2, 4, and rpos goes from 5 to
// 6, the full size. The shortest form accepted is "()V".
bool InProcessJavaBackend::ParseSignature(std::string_view sig, std::vector<std::string>* args, std::string* result) {
    if (sig.size() < 3 || sig.front() != '(') return false;
    const size_t close = sig.find(')');
    if (close == std::string_view::npos) return false;
    // Returns the code at pos and moves pos past it; an empty view means no supported code there,
    // with pos unchanged. V is accepted for the result only.
    auto takeCode = [](std::string_view s, size_t& pos, bool allowVoid) -> std::string_view {
        static constexpr std::string_view kString = "Ljava/lang/String;";
        if (pos >= s.size()) return {};
        const char c = s[pos];
        if (c == 'I' || c == 'Z' || (allowVoid && c == 'V')) return s.substr(pos++, 1);
        if (c == '[' && pos + 1 < s.size() && s[pos + 1] == 'I') {
            pos += 2;
            return s.substr(pos - 2, 2);
        }
        if (s.substr(pos, kString.size()) == kString) {
            pos += kString.size();
            return kString;
        }
        return {};
    };
    std::vector<std::string> parsed;
    // The opening parenthesis is kept in this view, so positions are the same as in sig and
    // parsing starts at 1.
    const std::string_view inner = sig.substr(0, close);
    size_t pos = 1;
    while (pos < inner.size()) {
        auto code = takeCode(inner, pos, false);
        if (code.empty()) return false;
        parsed.emplace_back(code);
    }
    size_t rpos = close + 1;
    auto r = takeCode(sig, rpos, true);
    if (r.empty() || rpos != sig.size()) return false;
    // The outputs are written only once the whole signature has been accepted, so a failed parse
    // leaves the caller's values as they were. Either pointer may be null.
    if (args) *args = std::move(parsed);
    if (result) *result = std::string(r);
    return true;
}

// --- InProcessJavaBackend ---

InProcessJavaBackend::InProcessJavaBackend(Engine& engine) : engine_(engine), log_(engine) {}
InProcessJavaBackend::~InProcessJavaBackend() = default;

bool InProcessJavaBackend::Register(std::string cls, std::string method, std::string jniSignature, Handler handler,
                                    MethodOptions options) {
    Method m;
    // Validation comes before the table is touched, so a rejected registration creates no class
    // entry and leaves an existing overload in place.
    if (!handler || !ParseSignature(jniSignature, &m.argCodes, &m.resultCode)) {
        engine_.log().Error("Java side: cannot register " + cls + "." + method + jniSignature +
                            (handler ? ": malformed or unsupported signature" : ": no handler"));
        return false;
    }
    m.signature = std::move(jniSignature);
    m.handler = std::move(handler);
    m.secretArgs = std::move(options.secretArgs);
    // Creates the class and method entries on first use.
    auto& overloads = classes_[std::move(cls)].methods[std::move(method)];
    for (auto& existing : overloads)
        if (existing.signature == m.signature) {
            // Replacing in place keeps one entry per signature, which CallStatic's search counts
            // on, and keeps the overload's position in the list.
            existing = std::move(m);
            return true;
        }
    overloads.push_back(std::move(m));
    return true;
}

void InProcessJavaBackend::UnregisterClass(std::string_view cls) {
    // A lookup by string_view works without building a string because the map's comparator is
    // transparent. An unknown class is ignored.
    auto it = classes_.find(cls);
    if (it != classes_.end()) classes_.erase(it);
}

void InProcessJavaBackend::Clear() { classes_.clear(); }

bool InProcessJavaBackend::HasClass(std::string_view cls) const { return classes_.find(cls) != classes_.end(); }

bool InProcessJavaBackend::HasMethod(std::string_view cls, std::string_view method,
                                     std::string_view jniSignature) const {
    auto c = classes_.find(cls);
    if (c == classes_.end()) return false;
    auto m = c->second.methods.find(method);
    if (m == c->second.methods.end()) return false;
    // Signatures are compared as text, return type included.
    for (const auto& o : m->second)
        if (o.signature == jniSignature) return true;
    return false;
}

JavaCallResult InProcessJavaBackend::CallStatic(std::string_view cls, std::string_view method,
                                                std::string_view jniSignature, std::span<const JavaValue> args) {
    auto c = classes_.find(cls);
    if (c == classes_.end()) return JavaCallResult::Fail("java.lang.NoClassDefFoundError: " + std::string(cls));
    auto m = c->second.methods.find(method);
    if (m == c->second.methods.end())
        return JavaCallResult::Fail("java.lang.NoSuchMethodError: no static method \"" + std::string(method) + "\"");
    // Points into the overload list and is read again after the handler returns, so this entry
    // must stay in place while the handler runs.
    const Method* found = nullptr;
    for (const auto& o : m->second)
        if (o.signature == jniSignature) found = &o;
    if (!found) {
        std::string why = "java.lang.NoSuchMethodError: no static method \"" + std::string(method) +
                          "\" with signature " + std::string(jniSignature) + " (declared:";
        for (const auto& o : m->second) why += " " + o.signature;
        return JavaCallResult::Fail(why + ")");
    }
    // A JNI caller builds its own argument array: check it against the declared parameters.
    if (args.size() != found->argCodes.size())
        return JavaCallResult::Fail("wrong argument count " + std::to_string(args.size()) + " for " + found->signature);
    for (size_t i = 0; i < args.size(); ++i)
        if (!JavaValueMatches(args[i], found->argCodes[i]))
            return JavaCallResult::Fail("argument " + std::to_string(i) + " is " + JavaTypeName(args[i]) + ", " +
                                        found->signature + " declares " + found->argCodes[i]);

    // Logged after the checks and before the handler: a refused call leaves no line, a call whose
    // handler throws does, and an answer sent from inside the handler comes after its call in the
    // log.
    log_.LogCall(cls, method, args, found->secretArgs);
    JavaValue result;
    try {
        result = found->handler(args);
    } catch (const std::exception& e) {
        return JavaCallResult::Fail(std::string("java.lang.RuntimeException: ") + e.what());
    } catch (...) {
        return JavaCallResult::Fail("java.lang.RuntimeException");
    }
    // A handler declared V must return the empty value, and one declared to return a String may
    // return a null string but not the empty value.
    if (!JavaValueMatches(result, found->resultCode))
        return JavaCallResult::Fail(std::string("the Java side returned ") + JavaTypeName(result) + " for " +
                                    found->signature);
    return JavaCallResult{std::move(result), {}};
}

void InProcessJavaBackend::Send(std::string object, std::string method, std::string arg) {
    // Must come first, since the strings are moved away below.
    log_.LogSend(object, method, arg);
    if (route_)
        route_(std::move(object), std::move(method), std::move(arg));
    else
        engine_.SendMessage(std::move(object), std::move(method), std::move(arg));
}

// The names come out sorted, as the map holds them.
std::vector<std::string> InProcessJavaBackend::ClassNames() const {
    std::vector<std::string> out;
    for (const auto& [name, c] : classes_) out.push_back(name);
    return out;
}

// One pair per overload, so a name can repeat: sorted by method name, then in the order the
// signatures were first registered. An unknown class gives an empty list.
std::vector<std::pair<std::string, std::string>> InProcessJavaBackend::Methods(std::string_view cls) const {
    std::vector<std::pair<std::string, std::string>> out;
    auto c = classes_.find(cls);
    if (c == classes_.end()) return out;
    for (const auto& [name, overloads] : c->second.methods)
        for (const auto& o : overloads) out.emplace_back(name, o.signature);
    return out;
}

}  // namespace eng
