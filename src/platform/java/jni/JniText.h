#pragma once
// Text between the game's UTF-8 strings and Java strings. JNI's own *StringUTF* functions
// use modified UTF-8 (NUL as two bytes, characters outside the BMP as surrogate pairs)
// and must not be given invalid input, so the conversion goes through UTF-16. A byte
// sequence that is not UTF-8 becomes U+FFFD, as does an unpaired surrogate coming back.
#include <jni.h>

#include <string>
#include <string_view>

namespace eng::jni {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(const jchar* s, size_t length);

// A new local reference; null if the JVM is out of memory (an exception is pending).
jstring NewJavaString(JNIEnv* env, std::string_view utf8);
// A Java String's text ("" for null).
std::string ReadJavaString(JNIEnv* env, jstring s);

}  // namespace eng::jni
