#pragma once
// How a secret (an SDK key, an API secret) appears in logs: never a character of it. The
// mask gives its length and, for secrets longer than 8 characters, a 6-digit fingerprint
// (24 bits of a 64-bit FNV-1a hash), so two keys can be told apart while neither can be
// read back: "***(25 #3f09a2)", "***(6)".
#include <string>
#include <string_view>

namespace eng {

class SecretMask {
public:
    static std::string Mask(std::string_view secret);
};

}  // namespace eng
