#pragma once
// Text drawn with SDL2_ttf: one texture per (string, pixel size, style, wrap width),
// rendered white and tinted when drawn, kept while it is used and dropped after a
// while unused (a score text makes a new string every smash).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/ui/TextMeasure.h"

typedef struct _TTF_Font TTF_Font;

namespace eng::render {

struct TextTexture {
    unsigned int texture = 0;
    int width = 0;
    int height = 0;
    uint64_t lastUsed = 0;
};

enum class TextHAlign { Left, Center, Right };

// The fonts texts and icon glyphs are drawn with: the UI font (DejaVu Sans), an icon font
// (Font Awesome 4.7, SIL OFL 1.1) and a colour emoji font (Noto Color Emoji, SIL OFL 1.1).
enum class FontFace { Regular, Bold, Icons, Emoji };

class TextCache : public TextMeasure {
public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr const char* kIconFont = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
    static constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    // The emoji font is a bitmap font with one strike: its glyphs are drawn at this size and
    // scaled where they are shown.
    static constexpr int kEmojiStrike = 109;

    TextCache() = default;
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Opens SDL2_ttf; false (with the reason) when the font cannot be opened.
    bool Init(std::string* error);
    // The texture of `text`, rendering it on first use; none for an empty string or a
    // failed render. wrapWidth > 0 breaks lines at that many pixels.
    const TextTexture* Get(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextHAlign align);
    // One icon glyph (UTF-8) of the icon or emoji font, rendered white or in its own
    // colours; none when that font is missing (the caller then draws a fallback).
    const TextTexture* GetGlyph(std::string_view glyph, int pixelSize, FontFace face);
    // Width of `text` on one line as the font draws it (kept with the textures; 0 when
    // the font is missing).
    float LineWidth(std::string_view text, int pixelSize, bool bold) override;
    // Ends a frame: textures unused for `keepFrames` frames are freed.
    void EndFrame(uint64_t keepFrames = 120);
    size_t size() const { return entries_.size(); }

private:
    TTF_Font* Font(int pixelSize, FontFace face);
    const TextTexture* Render(std::string_view text, int pixelSize, FontFace face, int wrapWidth, TextHAlign align);

    using Key = std::tuple<std::string, int, int, int, int>;  // text, size, face, wrap, align
    std::map<Key, TextTexture, std::less<>> entries_;
    struct Width {
        float width = 0.0f;
        uint64_t lastUsed = 0;
    };
    std::map<std::tuple<std::string, int, bool>, Width, std::less<>> widths_;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    uint64_t frame_ = 1;
    bool ttfOpen_ = false;
    bool boldAvailable_ = false;
};

}  // namespace eng::render
