#include "platform/ui/EstimatedTextMeasure.h"

#include <cctype>

namespace eng {

float EstimatedTextMeasure::Advance(unsigned char c, bool bold) {
    // DejaVu Sans advances (Bold in brackets), a little over: digits 0.636 (0.696, 0.7 hinted), '.' and
    // ',' 0.318 (0.380), space 0.318 (0.348), capitals up to 0.77 (0.84).
    const float boldGain = bold ? 1.10f : 1.0f;
    if (c >= 0x80) return 0.45f * boldGain;  // a UTF-8 byte: a two-byte letter comes to 0.9 em
    if (std::isdigit(c)) return (bold ? 0.72f : 0.65f);
    switch (c) {
        case '.':
        case ',':
        case ':':
        case ';':
        case '!':
        case '\'':
        case '|':
            return 0.40f * boldGain;
        case ' ':
            return 0.35f * boldGain;
        case 'i':
        case 'j':
        case 'l':
        case 'I':
            return 0.32f * boldGain;
        case 'f':
        case 't':
        case 'r':
            return 0.44f * boldGain;
        case 'm':
        case 'w':
            return 0.98f * boldGain;
        case 'M':
        case 'W':
            return 1.02f * boldGain;
        case '$':
        case '?':
        case '-':
        case '(':
        case ')':
            return 0.64f * boldGain;
        default:
            break;
    }
    if (std::isupper(c)) return 0.78f * boldGain;
    if (std::islower(c)) return 0.64f * boldGain;
    return 0.84f * boldGain;  // symbols
}

float EstimatedTextMeasure::LineWidth(std::string_view text, int pixelSize, bool bold) {
    float em = 0.0f;
    for (const char ch : text) em += Advance(static_cast<unsigned char>(ch), bold);
    return em * static_cast<float>(pixelSize) * 1.02f + 1.0f;  // hinting rounds advances up
}

}  // namespace eng
