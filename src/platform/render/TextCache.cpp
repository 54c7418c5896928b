/*
 * Renders texts with SDL_ttf into GL textures and reuses them while the same text, size, face,
 * wrap width and alignment are asked for; measured line widths are cached likewise. Init must
 * succeed before lookups give results. Each lookup stamps its entry with the current frame number,
 * and EndFrame drops entries left unused for too long, then advances that number. Fonts are opened
 * on demand and stay open until the destructor. Returned textures belong to the cache, so a
 * pointer should not be kept past EndFrame.
 */
#include "platform/render/TextCache.h"

#include <algorithm>

#include "platform/audio/SdlLibrary.h"
#include "platform/render/GlApi.h"
#include "platform/render/TtfLibrary.h"

namespace eng::render {

namespace {

// Both are loaded by Init before any other use.
const TtfLibrary& Ttf() { return *TtfLibrary::Load(nullptr); }
const SdlLibrary& Sdl() { return *SdlLibrary::Loaded(); }

}  // namespace

TextCache::~TextCache() {
    for (auto& [k, e] : entries_)
        if (e.texture && gl.DeleteTextures) gl.DeleteTextures(1, &e.texture);
    // Fonts have to be closed before Quit shuts the library down. Null entries are fonts that
    // failed to open.
    for (auto& [k, f] : fonts_)
        if (f) Ttf().CloseFont(f);
    if (ttfOpen_) Ttf().Quit();
}

bool TextCache::Init(std::string* error) {
    // A repeated Init skips this part, so the library is started once and the destructor's single
    // Quit matches it.
    if (!ttfOpen_) {
        std::string why;
        if (!TtfLibrary::Load(&why)) {
            if (error) *error = "SDL_ttf: " + why;
            return false;
        }
        if (Ttf().Init() != 0) {
            if (error) *error = std::string("SDL_ttf: ") + Sdl().GetError();
            return false;
        }
        ttfOpen_ = true;
    }
    // Open one size now, so a missing font shows at start-up and not as blank texts.
    if (!Font(32, FontFace::Regular)) {
        if (error) *error = std::string("cannot open font ") + kDefaultFont + ": " + Sdl().GetError();
        return false;
    }
    // A missing bold font is no error: Font then uses the regular face instead.
    boldAvailable_ = std::filesystem::exists(kDefaultBoldFont);
    return true;
}

// Returns the open font for a size and face, or null if its file is missing or cannot be opened.
// Both substitutions come before the key is made, so bold without a bold font shares the regular
// font's entry, and emoji requests of different sizes share one.
TTF_Font* TextCache::Font(int pixelSize, FontFace face) {
    if (face == FontFace::Bold && !boldAvailable_) face = FontFace::Regular;
    if (face == FontFace::Emoji) pixelSize = kEmojiStrike;
    const auto key = std::make_pair(pixelSize, static_cast<int>(face));
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const char* path = face == FontFace::Bold    ? kDefaultBoldFont
                       : face == FontFace::Icons ? kIconFont
                       : face == FontFace::Emoji ? kEmojiFont
                                                 : kDefaultFont;
    TTF_Font* f = std::filesystem::exists(path) ? Ttf().OpenFont(path, pixelSize) : nullptr;
    fonts_[key] = f;  // a failure is remembered too, so it is not retried every frame
    return f;
}

const TextTexture* TextCache::Get(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextHAlign align) {
    return Render(text, pixelSize, bold ? FontFace::Bold : FontFace::Regular, wrapWidth, align);
}

const TextTexture* TextCache::GetGlyph(std::string_view glyph, int pixelSize, FontFace face) {
    // Replaced before Render builds its key, so an emoji asked for at 20 and at 40 pixels is one
    // texture. Its width and height therefore do not follow the requested size, and the caller has
    // to scale it.
    if (face == FontFace::Emoji) pixelSize = kEmojiStrike;
    return Render(glyph, pixelSize, face, 0, TextHAlign::Center);
}

const TextTexture* TextCache::Render(std::string_view text, int pixelSize, FontFace face, int wrapWidth,
                                     TextHAlign align) {
    if (text.empty() || !ttfOpen_) return nullptr;
    // Clamped before the key is built, so sizes 600 and 1000 both become 512 and share one entry.
    pixelSize = std::clamp(pixelSize, 4, 512);
    Key key{std::string(text), pixelSize, static_cast<int>(face), wrapWidth, static_cast<int>(align)};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        // An entry without a texture is a remembered failure, answered with null and not tried
        // again.
        return it->second.texture ? &it->second : nullptr;
    }
    // Inserted before rendering, so the early returns below leave an entry without a texture
    // behind, which records the failure.
    TextTexture& entry = entries_[key];
    entry.lastUsed = frame_;
    TTF_Font* font = Font(pixelSize, face);
    if (!font) return nullptr;
    // The key holds no colour, so each texture is rendered in the same white.
    const SDL_Color white{255, 255, 255, 255};
    const std::string& s = std::get<0>(key);
    SDL_Surface* surface = nullptr;
    // The plain call does not break lines, so a text with a newline needs the wrapped one even
    // without a wrap width; a width of 0 there breaks at newlines alone.
    const bool multiLine = wrapWidth > 0 || s.find('\n') != std::string::npos;
    if (multiLine) {
        Ttf().SetFontWrappedAlign(font, align == TextHAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                        : align == TextHAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                     : TTF_WRAPPED_ALIGN_CENTER);
        surface = Ttf().RenderUTF8_Blended_Wrapped(font, s.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)));
    } else {
        surface = Ttf().RenderUTF8_Blended(font, s.c_str(), white);
    }
    if (!surface) return nullptr;
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness, which is what
    // GL_RGBA with GL_UNSIGNED_BYTE reads.
    SDL_Surface* rgba = Sdl().ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    Sdl().FreeSurface(surface);
    if (!rgba) return nullptr;
    gl.GenTextures(1, &entry.texture);
    gl.BindTexture(GL_TEXTURE_2D, entry.texture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Surface rows may be padded. The pitch is in bytes and GL wants pixels: a pitch of 416 for a
    // width of 101 gives a row length of 104. It is reset after the upload so that later uploads
    // are not skewed.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // No mipmaps are made, and GL's default minifying filter would need them, leaving the texture
    // incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    entry.width = rgba->w;
    entry.height = rgba->h;
    Sdl().FreeSurface(rgba);
    return &entry;
}

// Measures the text as a single unwrapped line, with the same size clamp and font choice as Get. A
// failed measurement is cached too, with the entry's initial width.
float TextCache::LineWidth(std::string_view text, int pixelSize, bool bold) {
    if (text.empty() || !ttfOpen_) return 0.0f;
    pixelSize = std::clamp(pixelSize, 4, 512);
    std::tuple<std::string, int, bool> key{std::string(text), pixelSize, bold};
    if (auto it = widths_.find(key); it != widths_.end()) {
        it->second.lastUsed = frame_;
        return it->second.width;
    }
    Width& w = widths_[key];
    w.lastUsed = frame_;
    int width = 0;
    int height = 0;
    if (TTF_Font* font = Font(pixelSize, bold ? FontFace::Bold : FontFace::Regular);
        font && Ttf().SizeUTF8(font, std::get<0>(key).c_str(), &width, &height) == 0)
        w.width = static_cast<float>(width);
    return w.width;
}

// Meant to run once after a frame's lookups. With keepFrames 60, an entry last used in frame 100
// survives the call in frame 160 and goes in 161. The number is advanced last, so whatever was
// used in this frame has an age of 0 and stays even with keepFrames 0.
void TextCache::EndFrame(uint64_t keepFrames) {
    for (auto it = widths_.begin(); it != widths_.end();)
        it = frame_ - it->second.lastUsed > keepFrames ? widths_.erase(it) : std::next(it);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > keepFrames) {
            // The texture is deleted before its entry, which holds the sole copy of the id here;
            // remembered failures have none.
            if (it->second.texture) gl.DeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace eng::render
