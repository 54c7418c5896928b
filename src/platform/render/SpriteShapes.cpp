#include "platform/render/SpriteShapes.h"

#include <array>
#include <utility>

namespace eng::render {

SpriteInfo SpriteByName(std::string_view name) {
    struct Entry {
        std::string_view name;
        SpriteInfo info;
    };
    static const std::array<Entry, 23> kSprites{{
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
    }};
    for (const Entry& e : kSprites)
        if (e.name == name) return e.info;
    return {};
}

}  // namespace eng::render
