/*
 * Turns a secret into a short log label without copying any of its characters.
 */
#include "platform/base/SecretMask.h"

#include <cstdint>

namespace eng {

std::string SecretMask::Mask(std::string_view secret) {
    std::string out = "***(" + std::to_string(secret.size());
    if (secret.size() > 8) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (const char c : secret) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        out += " #";
        // Shifts 60, 56 and so on down to 40 yield six hex digits, the hash's top 24 bits.
        for (int shift = 60; shift >= 40; shift -= 4) out += kHex[(h >> shift) & 0xf];
    }
    out += ')';
    return out;
}

}  // namespace eng
