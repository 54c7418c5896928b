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

class TextCache : public TextMeasure {
public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    TextCache() = default;
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Opens SDL2_ttf; false (with the reason) when the font cannot be opened.
    bool Init(std::string* error);
    // The texture of `text`, rendering it on first use; none for an empty string or a
    // failed render. wrapWidth > 0 breaks lines at that many pixels.
    const TextTexture* Get(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextHAlign align);
    // Width of `text` on one line as the font draws it (kept with the textures; 0 when
    // the font is missing).
    float LineWidth(std::string_view text, int pixelSize, bool bold) override;
    // Ends a frame: textures unused for `keepFrames` frames are freed.
    void EndFrame(uint64_t keepFrames = 120);
    size_t size() const { return entries_.size(); }

private:
    TTF_Font* Font(int pixelSize, bool bold);

    using Key = std::tuple<std::string, int, bool, int, int>;
    std::map<Key, TextTexture, std::less<>> entries_;
    struct Width {
        float width = 0.0f;
        uint64_t lastUsed = 0;
    };
    std::map<std::tuple<std::string, int, bool>, Width, std::less<>> widths_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    uint64_t frame_ = 1;
    bool ttfOpen_ = false;
    bool boldAvailable_ = false;
};

}  // namespace eng::render
