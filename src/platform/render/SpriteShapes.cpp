/*
 * Looks up how a UI sprite name is drawn: as a code-drawn shape with its aspect ratio, or as a
 * font glyph with a shape to fall back on. The mapping is one constant table, built on the first
 * call and searched by exact, case-sensitive name. Callers get their own copy of the entry.
 */
#include "platform/render/SpriteShapes.h"

#include <array>
#include <utility>

namespace eng::render {

namespace {

// Makes an entry that is all glyph and keeps a square; glyphColor stays at its white default.
constexpr SpriteInfo Glyph(Shape fallback, const char* glyph, FontFace face) {
    SpriteInfo s;
    s.shape = fallback;
    s.aspect = 1.0f;
    // Only the pointer is kept, so the text must outlive the entry, as the table's string literals
    // do.
    s.glyph = glyph;
    s.glyphFace = face;
    s.glyphOnly = true;
    return s;
}

}  // namespace

SpriteInfo SpriteByName(std::string_view name) {
    struct Entry {
        std::string_view name;
        SpriteInfo info;
    };
    // The size must follow the number of rows: too many rows do not compile, too few leave entries
    // with an empty name. Fields left out of a row take SpriteInfo's defaults, so "cash" has
    // glyphOnly false and its sign is drawn on the note, not instead of it.
    static const std::array<Entry, 34> kSprites{{
        {"rect", {Shape::Rect, 0.0f}},
        {"rounded", {Shape::RoundedRect, 0.0f}},
        {"circle", {Shape::Circle, 1.0f}},
        {"ring", {Shape::Ring, 1.0f}},
        {"cash", {Shape::Cash, 2.0f, "$", {0.12f, 0.40f, 0.18f, 1.0f}}},
        {"coin", {Shape::Coin, 1.0f}},
        {"star", {Shape::Star, 1.0f}},
        {"wheel", {Shape::Wheel, 1.0f}},
        {"wheel_slot", {Shape::WheelSlot, 1.18f}},
        {"arrow", {Shape::Arrow, 1.0f}},
        {"triangle", {Shape::Triangle, 0.0f}},
        {"gift", {Shape::Gift, 1.0f}},
        {"check", {Shape::Check, 1.0f}},
        {"lock", {Shape::Lock, 1.0f}},
        {"close", {Shape::Cross, 1.0f}},
        {"sound_on", {Shape::SoundOn, 1.0f}},
        {"sound_off", {Shape::SoundOff, 1.0f}},
        {"music", {Shape::Music, 1.0f}},
        {"music_on", {Shape::Music, 1.0f}},
        {"music_off", {Shape::MusicOff, 1.0f}},
        {"vibration_on", {Shape::VibrationOn, 1.0f}},
        {"vibration_off", {Shape::VibrationOff, 1.0f}},
        {"fire", {Shape::Fire, 1.0f}},
        // Icons from the emoji font (the lucky roll's items, the gift) and the icon font
        // (tiles); white means their own colours or the image's tint.
        {"item_candy", Glyph(Shape::Circle, "\xF0\x9F\x8D\xAC", FontFace::Emoji)},
        {"item_feather", Glyph(Shape::Arrow, "\xF0\x9F\xAA\xB6", FontFace::Emoji)},
        {"item_flower", Glyph(Shape::Star, "\xF0\x9F\x8C\xB8", FontFace::Emoji)},
        {"item_gear", Glyph(Shape::Ring, "\xE2\x9A\x99", FontFace::Emoji)},
        {"item_leaf", Glyph(Shape::Triangle, "\xF0\x9F\x8D\x83", FontFace::Emoji)},
        {"item_note", Glyph(Shape::Music, "\xF0\x9F\x8E\xB5", FontFace::Emoji)},
        {"item_tetris", Glyph(Shape::Rect, "\xF0\x9F\xA7\xB1", FontFace::Emoji)},
        {"emoji_gift", Glyph(Shape::Gift, "\xF0\x9F\x8E\x81", FontFace::Emoji)},
        {"icon_cog", Glyph(Shape::Circle, "\xEF\x80\x93", FontFace::Icons)},
        {"icon_question", Glyph(Shape::Circle, "\xEF\x81\x99", FontFace::Icons)},
        {"icon_gift", Glyph(Shape::Gift, "\xEF\x81\xAB", FontFace::Icons)},
    }};
    // The first match wins, so a repeated name would hide the later row.
    for (const Entry& e : kSprites)
        if (e.name == name) return e.info;
    // The defaults equal the "rect" row: a rectangle that stretches freely, without a glyph.
    return {};
}

}  // namespace eng::render
