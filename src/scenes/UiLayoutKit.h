#pragma once
// Small helpers the screens' layout builders share: UI elements placed by their centre
// relative to the parent's pivot, in reference units (1080 x 1920), with images, labels
// and rounded buttons. Layout data only; no behaviour.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace uikit {

inline const glm::vec4 kWhite{1, 1, 1, 1};
inline const glm::vec4 kClear{0, 0, 0, 0};
inline const glm::vec4 kDim{0.02f, 0.03f, 0.08f, 0.74f};
inline const glm::vec4 kCard{0.11f, 0.14f, 0.27f, 0.97f};
inline const glm::vec4 kCardEdge{0.30f, 0.42f, 0.85f, 1.0f};
inline const glm::vec4 kSoftWhite{0.86f, 0.89f, 0.97f, 1.0f};
inline const glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.30f};
inline const glm::vec4 kGold{1.0f, 0.80f, 0.26f, 1.0f};
inline const glm::vec4 kGreen{0.22f, 0.76f, 0.34f, 1.0f};
inline const glm::vec4 kOrange{1.0f, 0.55f, 0.16f, 1.0f};
inline const glm::vec4 kBlue{0.20f, 0.55f, 0.98f, 1.0f};
inline const glm::vec4 kRed{0.93f, 0.20f, 0.22f, 1.0f};
inline const glm::vec4 kGrey{0.55f, 0.58f, 0.66f, 1.0f};
// Behind a text that stands over the game (pillar, rings, pale sky): readable on any of them.
inline const glm::vec4 kTextPlate{0.05f, 0.07f, 0.16f, 0.85f};

// An element centred at `pos` from its parent's pivot.
inline eng::GameObject* Element(eng::Engine& e, eng::Transform* parent, const char* name, glm::vec2 pos,
                                glm::vec2 size) {
    eng::GameObject* o = e.CreateGameObject(name, parent);
    auto* rt = o->AddComponent<eng::RectTransform>();
    rt->sizeDelta = size;
    o->transform().SetLocalPosition({pos.x, pos.y, 0.0f});
    return o;
}

// An element over the whole parent, with insets.
inline eng::GameObject* Stretched(eng::Engine& e, eng::Transform* parent, const char* name, float inset = 0.0f) {
    eng::GameObject* o = e.CreateGameObject(name, parent);
    o->AddComponent<eng::RectTransform>()->Stretch(inset, inset, inset, inset);
    return o;
}

inline eng::UiImage* AddImage(eng::GameObject* o, const char* sprite, const glm::vec4& color, bool raycast = false,
                              bool preserveAspect = false) {
    auto* image = o->AddComponent<eng::UiImage>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = raycast;
    image->preserveAspect = preserveAspect;
    return image;
}

inline eng::UiImage* Picture(eng::Engine& e, eng::Transform* parent, const char* name, const char* sprite,
                             glm::vec2 pos, glm::vec2 size, const glm::vec4& color = kWhite) {
    return AddImage(Element(e, parent, name, pos, size), sprite, color, false, true);
}

inline eng::UiImage* Panel(eng::Engine& e, eng::Transform* parent, const char* name, glm::vec2 pos, glm::vec2 size,
                           const glm::vec4& color, const char* sprite = "rounded") {
    return AddImage(Element(e, parent, name, pos, size), sprite, color);
}

inline eng::UiText* Label(eng::Engine& e, eng::Transform* parent, const char* name, const std::string& text,
                          glm::vec2 pos, glm::vec2 size, int fontSize, const glm::vec4& color = kWhite,
                          bool bold = false, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
    eng::GameObject* o = Element(e, parent, name, pos, size);
    auto* t = o->AddComponent<eng::UiText>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->bold = bold;
    t->alignment = alignment;
    return t;
}

// Lets a text that can grow (a balance, an amount, a title) shrink to stay on one line in
// its box, down to `minFontSize`.
inline eng::UiText* Fit(eng::UiText* t, int minFontSize) {
    t->bestFit = true;
    t->minFontSize = minFontSize;
    return t;
}

// Space between an icon and the text beside it.
inline constexpr float kIconTextGap = 18.0f;

// An icon at the left end of a strip `stripWidth` wide (inset by `pad`) and a text in the
// rest of it: the text's box starts kIconTextGap after the icon's right edge, and the text
// shrinks to fit that box, so the two never touch.
inline eng::UiText* IconAndText(eng::Engine& e, eng::Transform* strip, float stripWidth, float height,
                                const char* sprite, glm::vec2 iconSize, const std::string& text, int fontSize,
                                int minFontSize, float pad = 24.0f) {
    const float left = -stripWidth * 0.5f + pad;
    const float iconRight = left + iconSize.x;
    Picture(e, strip, "Icon", sprite, {left + iconSize.x * 0.5f, 0}, iconSize);
    const float textLeft = iconRight + kIconTextGap;
    const float textRight = stripWidth * 0.5f - pad;
    return Fit(Label(e, strip, "Amount", text, {(textLeft + textRight) * 0.5f, 0}, {textRight - textLeft, height},
                     fontSize, kWhite, true),
               minFontSize);
}

// The menu's balance counters (the win screen's and the welcome gift's rewards fly to
// their icons): strips kCounterWidth wide at these centres, icons of these sizes.
inline constexpr float kCounterWidth = 420.0f;
inline constexpr float kCounterPad = 24.0f;
inline const glm::vec2 kCashCounterPos{-300, 880};
inline const glm::vec2 kCoinCounterPos{300, 880};
inline const glm::vec2 kCashIconSize{120, 60};
inline const glm::vec2 kCoinIconSize{76, 76};
// Centre of the icon IconAndText places in a counter strip centred at `pos`.
inline glm::vec2 CounterIconPos(glm::vec2 pos, glm::vec2 iconSize) {
    return pos + glm::vec2(-kCounterWidth * 0.5f + kCounterPad + iconSize.x * 0.5f, 0);
}

// Elements placed by anchors instead of by centre (the game scene's HUD): an element with
// a plain rect transform, one placed at `anchor` of its parent with `offset` and `size`,
// one stretched over its parent; and the components they carry.
inline eng::GameObject* Ui(eng::Engine& e, const char* name, eng::Transform& parent) {
    eng::GameObject* o = e.CreateGameObject(name, &parent);
    o->AddComponent<eng::RectTransform>();
    return o;
}

inline eng::RectTransform& Rect(eng::GameObject& o) { return *o.GetComponent<eng::RectTransform>(); }

inline eng::GameObject* Placed(eng::Engine& e, const char* name, eng::Transform& parent, glm::vec2 anchor,
                               glm::vec2 offset, glm::vec2 size) {
    eng::GameObject* o = Ui(e, name, parent);
    Rect(*o).Place(anchor, offset, size);
    return o;
}

inline eng::GameObject* Stretched(eng::Engine& e, const char* name, eng::Transform& parent) {
    return Stretched(e, &parent, name);
}

inline eng::UiImage* AddImage(eng::GameObject& o, const char* sprite, const glm::vec4& color, bool raycast = false) {
    return AddImage(&o, sprite, color, raycast);
}

inline eng::UiText* AddText(eng::GameObject& o, std::string text, int size, const glm::vec4& color, bool bold = false) {
    auto* t = o.AddComponent<eng::UiText>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    return t;
}

// A screen-space burst of particles (drawn by the UI under its canvas).
inline eng::ParticleEffect* AddBurst(eng::GameObject& o, const glm::vec4& color, int burst, float speed, float size) {
    auto* p = o.AddComponent<eng::ParticleEffect>();
    p->duration = 0.3f;
    p->lifetime = 1.0f;
    p->rate = 0.0f;
    p->burst = burst;
    p->speed = speed;
    p->size = size;
    p->color = color;
    return p;
}

// A rounded button; its label (if any) is the child "Text".
inline eng::UiButton* Button(eng::Engine& e, eng::Transform* parent, const char* name, const std::string& label,
                             glm::vec2 pos, glm::vec2 size, const glm::vec4& color, int fontSize = 60) {
    eng::GameObject* o = Element(e, parent, name, pos, size);
    AddImage(o, "rounded", color, true);
    auto* button = o->AddComponent<eng::UiButton>();
    if (!label.empty()) Label(e, &o->transform(), "Text", label, {0, 0}, size, fontSize, kWhite, true);
    return button;
}

// A dark card with a light edge, behind a panel's content.
inline void Card(eng::Engine& e, eng::Transform* parent, glm::vec2 pos, glm::vec2 size) {
    Panel(e, parent, "CardEdge", pos, size + glm::vec2(12, 12), kCardEdge);
    Panel(e, parent, "Card", pos, size, kCard);
}

// A full-screen backdrop that takes the touches meant for what lies below.
inline void Backdrop(eng::GameObject* root, const glm::vec4& color = kDim) { AddImage(root, "rect", color, true); }

}  // namespace uikit
