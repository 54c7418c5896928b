/*
 * Converts text between UTF-8 and Java strings, with UTF-16 as the step between. Going out, bytes
 * are decoded to code points and written as UTF-16 units; coming back, units are joined into code
 * points and encoded again. Bad input never stops a conversion, it only puts U+FFFD in the result.
 * Pure ASCII takes a shortcut in both directions.
 */
#include "platform/java/jni/JniText.h"

namespace eng::jni {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i], advancing i; invalid input gives U+FFFD and one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte gives the length. C0, C1, stray continuation bytes and F5 upwards give 0, so
    // two-byte overlong forms are already refused here.
    size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return kReplacement;
    }
    // Keeps the lead byte's payload bits; each continuation byte adds six more. E2 82 AC goes 0x2,
    // 0x82, 0x20AC.
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 80 has a valid shape but decodes to 0, and ED A0 80 to the surrogate D800; both are
    // refused.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += len;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves v = 0xF600, giving the pair D83D DE00.
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const jchar* s, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char32_t u = s[i];
        // The bound on i + 1 is tested before s[i + 1] is read, so a high surrogate at the very
        // end falls through to the replacement branch.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < length && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

jstring NewJavaString(JNIEnv* env, std::string_view utf8) {
    bool ascii = true;
    // A NUL also forces the UTF-16 path, because NewStringUTF stops at the first zero byte while
    // NewString takes a length.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80 || c == 0) ascii = false;
    if (ascii) {
        // Plain ASCII is the same in modified UTF-8: the JVM's own, faster path.
        std::string z(utf8);
        return env->NewStringUTF(z.c_str());
    }
    const std::u16string u = Utf8ToUtf16(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
}

std::string ReadJavaString(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize n = env->GetStringLength(s);
    std::string out;
    if (n == 0) return out;
    std::u16string buf(static_cast<size_t>(n), u'\0');
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(buf.data()));
    // NUL counts as ASCII here, since the result is sized by length.
    bool ascii = true;
    for (char16_t c : buf)
        if (c >= 0x80) ascii = false;
    if (ascii) {
        out.resize(buf.size());
        for (size_t i = 0; i < buf.size(); ++i) out[i] = static_cast<char>(buf[i]);
        return out;
    }
    return Utf16ToUtf8(reinterpret_cast<const jchar*>(buf.data()), buf.size());
}

}  // namespace eng::jni
