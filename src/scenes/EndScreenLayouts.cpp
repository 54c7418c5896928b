/*
 * Builds the end-of-run screens as object trees and hands each screen's component the parts it
 * drives. Each builder hides its root first, adds children from back to front because later
 * siblings draw over earlier ones, and adds the screen's component once the parts it needs exist.
 * Raw pointers live only while a builder runs; what outlasts it is held as handles in the
 * components. Most buttons get no listener here and are passed to their panel by handle; the
 * restart button and the lucky roll's two buttons are bound on the spot.
 */
#include "scenes/EndScreenLayouts.h"

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "gameplay/GameController.h"
#include "gameplay/MoveCtrl.h"
#include "platform/core/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/TweenManager.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "screens/GameOverPanel.h"
#include "screens/GameWinPanel.h"
#include "screens/LuckyRollCtrl.h"
#include "screens/RollItem.h"
#include "scenes/UiLayoutKit.h"
#include "scenes/WinCardLayout.h"

namespace {

using eng::GameObject;
using glm::vec2;
using glm::vec4;
using uikit::AddImage;
using uikit::Backdrop;
using uikit::Button;
using uikit::Card;
using uikit::Element;
using uikit::Fit;
using uikit::kGold;
using uikit::kGreen;
using uikit::kOrange;
using uikit::kSoftWhite;
using uikit::kWhite;
using uikit::Label;
using uikit::Picture;
using uikit::Stretched;

// The countdown ring's colours.
const vec4 kRingTrack{1.0f, 1.0f, 1.0f, 0.16f};
// Shared by the ring's fill and the dot on its marker, so the two start in the same colour.
const vec4 kRingDefault{0.35f, 0.75f, 1.0f, 1.0f};

// Gives null for an object without a RectTransform. The caller uses the result unchecked, so pass
// only objects that Element made.
eng::RectTransform* Rect(GameObject* o) { return o->GetComponent<eng::RectTransform>(); }
// The image must not be null. Used where a panel has to show, hide or move the whole object and
// not just its image component.
GameObject* Obj(eng::UiImage* image) { return &image->gameObject(); }

// A reward icon split in two halves that lean apart: the broken reward of a lost run.
GameObject* BrokenIcon(eng::Engine& e, eng::Transform* parent, const char* name, const char* sprite, vec2 size) {
    // Sits at the same place as the countdown ring (0, 150), so a broken icon appears where the
    // whole one was. The root is returned active, and the caller hides it.
    GameObject* root = Element(e, parent, name, {0, 150}, size);
    for (int side = 0; side < 2; ++side) {
        // The left half (dir -1) goes to x = -34 and turns by +14 degrees; the right half goes to
        // x = 34 and turns by -14.
        const float dir = side == 0 ? -1.0f : 1.0f;
        GameObject* half = Element(e, &root->transform(), side == 0 ? "Left" : "Right", {dir * 34.0f, -18.0f}, size);
        half->transform().SetLocalEulerAngles({0, 0, -dir * 14.0f});
        auto* image = AddImage(half, sprite, {0.72f, 0.72f, 0.76f, 1.0f}, false, true);
        // Both halves are full-size copies of the same sprite, each filled to 0.5 from its own
        // side. Together they show the picture once, with the gap coming only from the offset and
        // the tilt.
        image->fillMethod = eng::FillMethod::Horizontal;
        image->fillOrigin = side;  // the left half grows from the left, the right from the right
        image->SetFillAmount(0.5f);
    }
    return root;
}

// Scales `target` from `from` up to full size with a small overshoot: the pop-in of the
// screens' animations.
void PopIn(eng::Animator* animator, const char* state, GameObject* target, float from, float seconds) {
    // Only registers the state; nothing moves until the animator plays it. The event may fire long
    // after this call, so it keeps a handle and gives up if the target is gone by then.
    eng::Handle<GameObject> h = eng::MakeHandle(target);
    // The state outlasts the tween by 0.1 s, so the overshoot settles before the state ends: a
    // pop-in of 0.45 s gets a state of 0.55 s.
    animator->AddState(state, seconds + 0.1f);
    animator->AddEvent(state, 0.0f, [h, from, seconds] {
        GameObject* o = h.Get();
        if (!o) return;
        // Set when the event fires and not at build time, so each replay starts small again even
        // though the last one ended at full size.
        o->transform().SetLocalScale({from, from, 1.0f});
        o->engine().tweens().Scale(o->transform(), {1.0f, 1.0f, 1.0f}, seconds).SetEase(eng::Ease::OutBack);
    });
}

}  // namespace

// The continue face and the over face are two stretched siblings on one shared backdrop and card,
// so swapping them is a matter of toggling two objects.
GameOverPanel* BuildGameOverPanel(eng::Engine& e, eng::Transform* canvas) {
    GameObject* root = Stretched(e, canvas, "GameOverPanel");
    // Hidden before anything is added, so the panel's creation step cannot run until its handles
    // are filled in.
    root->SetActive(false);
    Backdrop(root);
    eng::Transform* r = &root->transform();
    Card(e, r, {0, 40}, {940, 1480});

    // --- the continue face ---
    GameObject* continuePart = Stretched(e, r, "ContinuePart");
    eng::Transform* c = &continuePart->transform();
    Fit(Label(e, c, "Title", "Continue?", {0, 640}, {900, 140}, 104, kWhite, true), 56);
    // Groups the ring, the digits and the whole icons under one object that can be hidden at once.
    // The broken icons are its siblings, so they can still show while it is hidden.
    GameObject* leftTimeObj = Element(e, c, "LeftTime", {0, 150}, {460, 460});
    eng::Transform* lt = &leftTimeObj->transform();
    Picture(e, lt, "RingTrack", "ring", {0, 0}, {460, 460}, kRingTrack);
    // Same sprite, place and size as the track, and drawn after it, so the filled arc covers the
    // track exactly.
    eng::UiImage* fill = Picture(e, lt, "RingFill", "ring", {0, 0}, {460, 460}, kRingDefault);
    fill->fillMethod = eng::FillMethod::Radial360;
    fill->fillOrigin = 2;  // from the top, clockwise, as the marker turns
    fill->fillClockwise = true;
    fill->SetFillAmount(0.0f);
    // An empty node centred on the ring: turning it carries the dot round. The dot's centre is 212
    // out, so at 64 wide it spans radii 180 to 244 and straddles the ring's outer edge at 230.
    GameObject* marker = Element(e, lt, "Marker", {0, 0}, {460, 460});
    eng::UiImage* dot = Picture(e, &marker->transform(), "Dot", "circle", {0, 212}, {64, 64}, kRingDefault);
    // The digits and both whole icons share the ring's centre and would overlap if shown together,
    // so the panel gets a separate handle to each.
    eng::UiText* digits = Label(e, lt, "Digits", "5", {0, 0}, {300, 260}, 200, kWhite, true);
    GameObject* moneyIcon = Obj(Picture(e, lt, "MoneyIcon", "cash", {0, 0}, {250, 125}));
    GameObject* goldIcon = Obj(Picture(e, lt, "GoldIcon", "coin", {0, 0}, {190, 190}));
    GameObject* moneyBroken = BrokenIcon(e, c, "MoneyBroken", "cash", {250, 125});
    GameObject* goldBroken = BrokenIcon(e, c, "GoldBroken", "coin", {190, 190});
    eng::UiText* reason = Label(e, c, "Reason", "", {0, -205}, {880, 170}, 54, kSoftWhite);
    // The leading spaces push the centred word to the right, leaving room for the icon, which
    // spans x from -237 to -173 on a button that starts at -320.
    eng::UiButton* continueBtn = Button(e, c, "ContinueBtn", "   Continue", {0, -430}, {640, 170}, kGreen, 68);
    Picture(e, &continueBtn->transform(), "VideoIcon", "triangle", {-205, 0}, {64, 64})
        ->transform()
        .SetLocalEulerAngles({0, 0, -90});
    // The plate's alpha is 0, so only the words show; the label is then softened to rank below the
    // green button.
    eng::UiButton* thanksBtn = Button(e, c, "ThanksBtn", "No, thanks", {0, -630}, {480, 110}, {1, 1, 1, 0.0f}, 50);
    // Relies on Button naming its label child "Text". If that name changes, this is skipped and
    // the label keeps Button's own colour.
    if (auto* t = thanksBtn->gameObject().transform().Find("Text"))
        t->gameObject().GetComponent<eng::UiText>()->color = kSoftWhite;

    // --- the over face ---
    GameObject* overPart = Stretched(e, r, "OverPart");
    // Starts hidden because it fills the same area as the continue face; both titles sit at y 640
    // and both main buttons at y -430.
    overPart->SetActive(false);
    eng::Transform* o = &overPart->transform();
    Fit(Label(e, o, "Title", "Game Over", {0, 640}, {900, 140}, 112, kWhite, true), 56);
    Label(e, o, "ScoreLabel", "SCORE", {0, 360}, {600, 80}, 60, kSoftWhite, true);
    eng::UiText* curScore = Fit(Label(e, o, "Score", "0", {0, 200}, {900, 240}, 210, kWhite, true), 80);
    Picture(e, o, "BestStarLeft", "star", {-130, -10}, {70, 70});
    Label(e, o, "BestLabel", "BEST", {0, -10}, {180, 80}, 56, kGold, true);
    Picture(e, o, "BestStarRight", "star", {130, -10}, {70, 70});
    eng::UiText* bestScore = Fit(Label(e, o, "Best", "0", {0, -120}, {600, 120}, 96, kGold, true), 48);
    eng::UiButton* restartBtn = Button(e, o, "RestartBtn", "Restart", {0, -430}, {600, 170}, kOrange, 72);
    // Looks the controller up at click time, so the button holds no pointer to it and does nothing
    // when there is none.
    restartBtn->AddListener([] {
        if (GameController* g = GameController::instance.Get()) g->ReplayLevelButton();
    });

    auto* panel = root->AddComponent<GameOverPanel>();
    panel->continuePart = eng::MakeHandle(continuePart);
    panel->overPart = eng::MakeHandle(overPart);
    panel->leftTimeProgressImage = eng::MakeHandle(fill);
    // Despite the field's name this is the empty node that turns, while the next field gets the
    // image drawn on it.
    panel->leftTimeCircleImage = eng::MakeHandle(marker);
    panel->leftTimeCircleImage2 = eng::MakeHandle(dot);
    panel->continueBtn = eng::MakeHandle(continueBtn);
    panel->curScoreText = eng::MakeHandle(curScore);
    panel->bestScoreText = eng::MakeHandle(bestScore);
    panel->leftTimeText = eng::MakeHandle(digits);
    panel->leftReasonText = eng::MakeHandle(reason);
    panel->restartBtn = eng::MakeHandle(restartBtn);
    panel->thanksBtn = eng::MakeHandle(thanksBtn);
    panel->leftTimeObj = eng::MakeHandle(leftTimeObj);
    panel->moneyImageObj = eng::MakeHandle(moneyIcon);
    panel->goldImageObj = eng::MakeHandle(goldIcon);
    panel->moneyBrokenObj = eng::MakeHandle(moneyBroken);
    panel->goldBrokenObj = eng::MakeHandle(goldBroken);
    // These start hidden and are shown later through the handles above, which are already set.
    moneyBroken->SetActive(false);
    goldBroken->SetActive(false);
    thanksBtn->gameObject().SetActive(false);
    return panel;
}

namespace {

// A reward pop-up: a card with a title, the reward's icon, its amount and a close button.
struct Popup {
    // Non-owning pointers that last only until BuildGameWinPanel turns them into handles.
    GameObject* root;
    eng::UiText* amount;
    eng::UiButton* close;
};

// Used for both the cash and the coin reward, which differ only in name, state, sprite, icon size
// and amount colour. The amount starts empty, and the close button gets no listener here.
Popup BuildPopup(eng::Engine& e, eng::Transform* parent, const char* name, const char* state, const char* sprite,
                 vec2 iconSize, const vec4& amountColor) {
    GameObject* root = Element(e, parent, name, {0, 0}, {1080, 1920});
    Backdrop(root, {0, 0, 0, 0.45f});  // keeps touches on the pop-up
    eng::Transform* p = &root->transform();
    // The pop-in scales this box alone, so the backdrop covers the full screen from the first
    // frame.
    GameObject* box = Element(e, p, "Box", {0, 40}, {780, 820});
    eng::Transform* b = &box->transform();
    Card(e, b, {0, 0}, {780, 820});
    Fit(Label(e, b, "Title", "You won!", {0, 300}, {700, 110}, 80, kGold, true), 44);
    Picture(e, b, "Glow", "circle", {0, 90}, {360, 360}, {1.0f, 0.95f, 0.6f, 0.14f});
    Picture(e, b, "Icon", sprite, {0, 90}, iconSize);
    eng::UiText* amount = Fit(Label(e, b, "Amount", "", {0, -130}, {700, 150}, 120, amountColor, true), 56);
    eng::UiButton* close = Button(e, b, "ClaimBtn", "Claim", {0, -300}, {440, 140}, kGreen, 64);
    // Grows from 0.3 to full size in 0.4 s. The animator sits on the pop-up's root while its
    // target is the box.
    PopIn(root->AddComponent<eng::Animator>(), state, box, 0.3f, 0.4f);
    root->SetActive(false);
    return {root, amount, close};
}

}  // namespace

// Added in drawing order: the card's content, the two pop-ups over it, then the star that flies
// over everything.
GameWinPanel* BuildGameWinPanel(eng::Engine& e, eng::Transform* canvas) {
    GameObject* root = Stretched(e, canvas, "GameWinPanel");
    root->SetActive(false);
    Backdrop(root);
    eng::Transform* r = &root->transform();

    // The animated content: stars, the level, the next button.
    GameObject* content = Stretched(e, r, "Content");
    eng::Transform* c = &content->transform();
    // The pop-in scales this node as a whole, while the card layout's entries name only its
    // children, so the animation and the layout do not compete for the same object.
    GameObject* inner = Element(e, c, "Inner", {0, 0}, {1080, 1920});
    eng::Transform* in = &inner->transform();
    Card(e, in, {0, 80}, {900, 1080});
    GameObject* starLeft = Obj(Picture(e, in, "StarLeft", "star", {-230, 540}, {170, 170}));
    GameObject* starMiddle = Obj(Picture(e, in, "StarMiddle", "star", {0, 600}, {230, 230}));
    GameObject* starRight = Obj(Picture(e, in, "StarRight", "star", {230, 540}, {170, 170}));
    eng::UiText* levelText = Fit(Label(e, in, "Level", "Level 1", {0, 300}, {860, 170}, 132, kWhite, true), 64);
    eng::UiText* completed = Label(e, in, "Completed", "COMPLETED!", {0, 160}, {860, 110}, 80, kGold, true);
    eng::UiText* cheer = Label(e, in, "Cheer", "Great smashing!", {0, 40}, {860, 90}, 56, kSoftWhite);
    // The gift shows only on a level that has a reward (a pop-up follows it).
    GameObject* gift = Obj(Picture(e, in, "Trophy", "gift", {0, -150}, {240, 240}));
    eng::UiButton* nextBtn = Button(e, in, "NextBtn", "Next", {0, -560}, {600, 170}, kGreen, 76);
    // Without the gift the card is 360 shorter, the stars, texts and button closer to the
    // middle (the whole card keeps its centre).
    auto* cardLayout = inner->AddComponent<WinCardLayout>();
    // The panel gets a handle to the same object below, so both refer to one gift.
    cardLayout->gift = eng::MakeHandle(gift);
    // Each entry holds a part's place with and without the gift. The sizes stay zero for parts
    // that only move.
    const auto part = [&](GameObject* o, vec2 with, vec2 without, vec2 sizeWith = {}, vec2 sizeWithout = {}) {
        cardLayout->parts.push_back({eng::MakeHandle(o), with, without, sizeWith, sizeWithout});
    };
    // With the gift the card spans y from -460 to 620, without it from -280 to 440. Each edge
    // moves by 180, and so do the stars, texts and button (540 to 360, -560 to -380). The edge is
    // 12 larger than the card both ways, leaving a rim of 6. The "with" values repeat those used
    // at creation, so change both together. Both names come from Card and must exist, as the
    // result is used unchecked.
    part(&in->Find("CardEdge")->gameObject(), {0, 80}, {0, 80}, {912, 1092}, {912, 732});
    part(&in->Find("Card")->gameObject(), {0, 80}, {0, 80}, {900, 1080}, {900, 720});
    part(starLeft, {-230, 540}, {-230, 360});
    part(starMiddle, {0, 600}, {0, 420});
    part(starRight, {230, 540}, {230, 360});
    part(&levelText->gameObject(), {0, 300}, {0, 120});
    part(&completed->gameObject(), {0, 160}, {0, -20});
    part(&cheer->gameObject(), {0, 40}, {0, -140});
    part(&nextBtn->gameObject(), {0, -560}, {0, -380});
    auto* winAni = content->AddComponent<eng::Animator>();
    // Runs on Content's animator but scales Inner, from half size to full in 0.45 s.
    PopIn(winAni, GameWinPanel::kVictoryState, inner, 0.5f, 0.45f);

    Popup cash =
        BuildPopup(e, r, "MoneyEffect", GameWinPanel::kCashPopupState, "cash", {340, 170}, {0.55f, 0.95f, 0.55f, 1.0f});
    Popup coins = BuildPopup(e, r, "GoldEffect", GameWinPanel::kCoinPopupState, "coin", {220, 220}, kGold);

    // The star flies from the pop-up's place to the menu counter's icon, under the same
    // parent (both are stretched over the canvas).
    GameObject* moneyTarget =
        Element(e, r, "MoneyTarget", uikit::CounterIconPos(uikit::kCashCounterPos, uikit::kCashIconSize), {10, 10});
    // Has no picture: only its position matters. Like the cash target, it is computed from the
    // menu counter's own constants, so moving the counter moves the star's destination too.
    GameObject* goldTarget =
        Element(e, r, "GoldTarget", uikit::CounterIconPos(uikit::kCoinCounterPos, uikit::kCoinIconSize), {10, 10});
    // Starts on the pop-up's icon: the box is at y 40 and the icon 90 above it, which gives 130.
    GameObject* star = Obj(Picture(e, r, "StarEffect", "star", {0, 130}, {140, 140}));
    auto* move = star->AddComponent<MoveCtrl>();
    // Taken while the star is still where it was built, before any flight has moved it.
    move->oriPos = star->transform().localPosition();
    star->SetActive(false);

    auto* panel = root->AddComponent<GameWinPanel>();
    panel->moneyEffect = eng::MakeHandle(cash.root);
    panel->goldEffect = eng::MakeHandle(coins.root);
    panel->starEffect = eng::MakeHandle(star);
    panel->moneyClick = eng::MakeHandle(cash.close);
    panel->goldClick = eng::MakeHandle(coins.close);
    panel->moneyTarget = eng::MakeHandle(moneyTarget);
    panel->goldTarget = eng::MakeHandle(goldTarget);
    panel->levelText = eng::MakeHandle(levelText);
    panel->moneyText = eng::MakeHandle(cash.amount);
    panel->goldText = eng::MakeHandle(coins.amount);
    panel->winAni = eng::MakeHandle(winAni);
    panel->nextBtn = eng::MakeHandle(nextBtn);
    panel->giftObj = eng::MakeHandle(gift);
    return panel;
}

namespace {

// Icons by item id: colour emoji (Noto Color Emoji); "Nothing" (7) has none.
constexpr std::array<const char*, 7> kItemIcons{"item_candy", "item_feather", "item_flower", "item_gear",
                                                "item_leaf",  "item_note",    "item_tetris"};
// Burst colours by item id.
const std::array<vec4, 7> kItemColors{vec4{1.0f, 0.45f, 0.75f, 1},  vec4{0.85f, 0.95f, 1.0f, 1},
                                      vec4{1.0f, 0.85f, 0.30f, 1},  vec4{0.75f, 0.78f, 0.85f, 1},
                                      vec4{0.45f, 0.95f, 0.45f, 1}, vec4{0.55f, 0.70f, 1.0f, 1},
                                      vec4{0.95f, 0.45f, 0.35f, 1}};

}  // namespace

// The wheel's parts hang under one base node, and the buttons and texts sit beside it on the root.
// The slot and the bursts are hidden templates that the controller receives by handle.
LuckyRollCtrl* BuildLuckyRollPanel(eng::Engine& e, eng::Transform* canvas) {
    GameObject* root = Stretched(e, canvas, "LuckyRollPanel");
    root->SetActive(false);
    // Opaque enough that the win screen and the score behind do not show through.
    Backdrop(root, {0.03f, 0.04f, 0.11f, 0.97f});
    eng::Transform* r = &root->transform();
    Fit(Label(e, r, "Title", "LUCKY ROLL", {0, 740}, {1000, 150}, 116, kGold, true), 60);
    Label(e, r, "Subtitle", "Spin for a new smash effect!", {0, 620}, {1000, 90}, 52, kSoftWhite);

    GameObject* base = Element(e, r, "WheelBase", {0, 60}, {820, 820});
    eng::Transform* b = &base->transform();
    Picture(e, b, "WheelShadow", "circle", {0, -14}, {800, 800}, {0, 0, 0, 0.35f});
    // The highlight: the won slot's sector, larger than the wheel and drawn behind it, so it
    // shows as a bright rim beyond that slot without washing its colours out.
    GameObject* highlight = Element(e, b, "Highlight", {0, 0}, {520, 440});
    // The pivot is at the bottom centre, so the sector's tip stays on the wheel's centre as it
    // turns. It is 440 long against a wheel radius of 390, so 50 shows as the rim.
    Rect(highlight)->pivot = {0.5f, 0.0f};
    AddImage(highlight, "wheel_slot", {1.0f, 0.93f, 0.55f, 1.0f}, false, true);
    highlight->SetActive(false);
    eng::UiImage* wheelImage = Picture(e, b, "Wheel", "wheel", {0, 0}, {780, 780});

    // The slot template: icon above, name below, both turning with the wheel.
    GameObject* slot = Element(e, &wheelImage->transform(), "RollItem", {0, 0}, {220, 230});
    eng::UiImage* icon = Picture(e, &slot->transform(), "Icon", "star", {0, 40}, {112, 112});
    eng::UiText* name =
        Fit(Label(e, &slot->transform(), "Name", "", {0, -58}, {220, 64}, 40, {0.14f, 0.08f, 0.06f, 1}, true), 24);
    auto* item = slot->AddComponent<RollItem>();
    item->itemImage = eng::MakeHandle(icon);
    item->nameText = eng::MakeHandle(name);
    slot->SetActive(false);

    // Belongs to the base and not the wheel, so it stays still while the wheel spins. Centred at y
    // 410 and 92 high, it reaches 26 inside the wheel's edge at 390.
    Picture(e, b, "Pointer", "triangle", {0, 410}, {92, 92}, {0.93f, 0.20f, 0.22f, 1})
        ->transform()
        .SetLocalEulerAngles({0, 0, 180});

    // Bursts by item id, hidden templates that play when copied.
    std::vector<eng::Handle<eng::ParticleEffect>> effects;
    // The item id indexes the names, the colours and the resulting list alike, so the order must
    // match in all of them, and the name list needs an entry for every icon.
    for (size_t id = 0; id < kItemIcons.size(); ++id) {
        GameObject* fx = e.CreateGameObject("Burst" + LuckyRollCtrl::sNameList[id], b);
        // Must come before the effect is added: with playOnAwake set, an active template could
        // play by itself.
        fx->SetActive(false);
        auto* p = fx->AddComponent<eng::ParticleEffect>();
        p->playOnAwake = true;
        p->duration = 0.25f;
        p->burst = 70;
        p->rate = 60.0f;
        p->lifetime = 1.1f;
        p->speed = 650.0f;
        p->size = 46.0f;
        p->color = kItemColors[id];
        effects.push_back(eng::MakeHandle(p));
    }

    // An invisible button over the whole screen. It is made after the wheel and before the START
    // button, so it takes taps on the wheel but leaves that button its own.
    eng::UiButton* mask = Button(e, r, "ClickMask", "", {0, 0}, {1080, 1920}, {0, 0, 0, 0});
    // Names the prize once the wheel stops.
    eng::UiText* won = Fit(Label(e, r, "WonText", "", {0, -380}, {1000, 110}, 72, kGold, true), 40);
    eng::UiButton* okBtn = Button(e, r, "OkBtn", "START", {0, -560}, {540, 170}, kOrange, 76);
    // The label is handed to the controller separately. The lookup is unchecked and needs the
    // child that Button names "Text".
    eng::UiText* okText = okBtn->gameObject().transform().Find("Text")->gameObject().GetComponent<eng::UiText>();

    auto* ctrl = root->AddComponent<LuckyRollCtrl>();
    ctrl->circleImage = eng::MakeHandle(wheelImage);
    ctrl->circleSprList = {"wheel"};
    // Copied in id order, so entry i here and entry i of effectList belong to the same item. Id 7
    // lies past the end of both lists.
    ctrl->iconSprList.assign(kItemIcons.begin(), kItemIcons.end());
    ctrl->rollItemObj = eng::MakeHandle(item);
    ctrl->selectItemObj = eng::MakeHandle(highlight);
    ctrl->clickMaskBtn = eng::MakeHandle(mask);
    ctrl->okBtn = eng::MakeHandle(okBtn);
    ctrl->okText = eng::MakeHandle(okText);
    ctrl->wonText = eng::MakeHandle(won);
    // The local list is finished with, so it is moved rather than copied.
    ctrl->effectList = std::move(effects);
    // Both buttons call the same handler, so a tap anywhere on the screen acts like the START
    // button.
    mask->AddListener(ctrl, &LuckyRollCtrl::OnClickStart);
    okBtn->AddListener(ctrl, &LuckyRollCtrl::OnClickStart);
    return ctrl;
}
