/*
 * Builds the object trees of four reward views out of the shared layout helpers and hands back
 * each view's component with its handles filled in. The builders share one order: the root is
 * switched off, the children are made back to front, since later siblings draw over earlier ones,
 * and the component goes on after that. Two builders then put the root's earlier active state
 * back, while the other two leave it off. Small file-local helpers make the repeated pieces: a
 * task row, a milestone, a full-screen reward effect and a balance pill. Motion is set up as
 * animator states whose timed events start tweens.
 */
#include "scenes/RewardLayouts.h"

#include <array>
#include <string>
#include <utility>

#include "platform/base/MathUtil.h"
#include "gameplay/MoveCtrl.h"
#include "platform/core/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/TweenManager.h"
#include "platform/ui/UiGridLayout.h"
#include "screens/DailyRewardItem.h"
#include "screens/RewarLevelCtrl.h"
#include "screens/RewardDailyCtrl.h"
#include "screens/RewardFirstCtrl.h"
#include "screens/SuperMoneyTips.h"
#include "scenes/UiLayoutKit.h"

namespace {

using eng::GameObject;
using glm::vec2;
using glm::vec4;
using namespace uikit;

const vec4 kRowFinished{0.13f, 0.40f, 0.27f, 1.0f};
const vec4 kRowOpen{0.17f, 0.21f, 0.40f, 1.0f};
const vec4 kRowClaimed{0.12f, 0.14f, 0.24f, 1.0f};
// The track's bars and circles are all built in the see-through "ahead" tint; the component
// receives the circle colours as fields, so the gold one is not used for drawing here.
const vec4 kTrackDone{1.0f, 0.80f, 0.26f, 1.0f};
const vec4 kTrackAhead{1.0f, 1.0f, 1.0f, 0.30f};
const vec4 kTrackTextDone{0.24f, 0.16f, 0.02f, 1.0f};
const vec4 kProgressTrack{0.99f, 0.95f, 0.86f, 1.0f};
const vec4 kProgressText{0.16f, 0.10f, 0.02f, 1.0f};

// The pop-in of a reward effect: the content grows from `from` to full size with an overshoot.
void PopIn(eng::Animator* animator, const char* state, GameObject* target, float from, float seconds) {
    // The event runs long after this function has returned, so it keeps a handle instead of the
    // raw pointer. If the object has been destroyed by then, Get() gives null and the event does
    // nothing.
    const eng::Handle<GameObject> h = eng::MakeHandle(target);
    // The state outlasts the tween by 0.1 s, so the overshoot settles before the state ends: a 0.4
    // s pop-in gets a 0.5 s state.
    animator->AddState(state, seconds + 0.1f);
    animator->AddEvent(state, 0.0f, [h, from, seconds] {
        GameObject* o = h.Get();
        if (!o) return;
        // The small scale is set outright at time 0, so a replay starts from `from` again even
        // though the last run left the target at full size.
        o->transform().SetLocalScale({from, from, 1.0f});
        o->engine().tweens().Scale(o->transform(), {1.0f, 1.0f, 1.0f}, seconds).SetEase(eng::Ease::OutBack);
    });
}

// "Shake": a few quick tilts, then a rest, over and over while the state plays.
void AddShake(eng::Animator* animator, GameObject* target) {
    // Idle has no events, so it starts no tilts; the shaking comes only from the second state.
    animator->AddState("Idle", 1.0f, true);
    animator->AddState(RewardDailyCtrl::SHAKE_STATE, 1.2f, true);
    const eng::Handle<GameObject> h = eng::MakeHandle(target);
    // Pairs of start time in seconds and tilt in degrees. Each tilt takes 0.08 s and the keys are
    // 0.08 s apart, so one ends as the next begins (0.02 + 0.08 = 0.10). The last returns to 0
    // degrees at 0.42 s, which leaves 0.78 s of the 1.2 s loop at rest. When changing a key, keep
    // the spacing at least as long as the tween, or two rotations will run on the same object at
    // once.
    const std::array<std::pair<float, float>, 5> keys{
        {{0.02f, 14.0f}, {0.10f, -14.0f}, {0.18f, 10.0f}, {0.26f, -10.0f}, {0.34f, 0.0f}}};
    for (const auto& key : keys) {
        const float angle = key.second;
        animator->AddEvent(RewardDailyCtrl::SHAKE_STATE, key.first, [h, angle] {
            if (GameObject* o = h.Get())
                o->engine().tweens().LocalRotate(o->transform(),
                                                 eng::QuatFromRadians(glm::radians(glm::vec3(0, 0, angle))), 0.08f);
        });
    }
}

// One task row: the template the screen copies for every task.
DailyRewardItem* BuildRow(eng::Engine& e, eng::Transform* grid) {
    GameObject* row = Element(e, grid, "RewardItem", {0, 0}, {1040, RewardDailyCtrl::ROW_HEIGHT});
    eng::Transform* r = &row->transform();
    eng::UiImage* bg = AddImage(Stretched(e, r, "Background", 10.0f), "rounded", kRowOpen);
    eng::UiText* desc = Label(e, r, "Desc", "", {-120, 55}, {760, 90}, 58, kWhite, true, eng::TextAnchor::MiddleLeft);

    // A pale track under the gold fill: the dark count reads on both.
    GameObject* bar = Element(e, r, "Progress", {-170, -55}, {660, 46});
    AddImage(bar, "rounded", kProgressTrack);
    eng::UiImage* fill = AddImage(Stretched(e, &bar->transform(), "Fill"), "rounded", kGold);
    // The fill keeps its full size and shows only a fraction of its width, so progress is set by
    // an amount from 0 to 1 and not by resizing. It starts empty, in line with the "0/0" text.
    fill->fillMethod = eng::FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    eng::UiText* progressText =
        Fit(Label(e, &bar->transform(), "Text", "0/0", {0, 0}, {660, 46}, 36, kProgressText, true), 24);

    // Claim and Go fill the same rectangle, so only one of them should be visible at a time. The
    // check mark (y 2 to 98) and the time label (y -95 to -25) lie over that same area but clear
    // of each other, so those two can show together once both buttons are hidden.
    eng::UiButton* getBtn = Button(e, r, "GetBtn", "Claim", {370, 0}, {240, 124}, kGreen, 58);
    eng::UiButton* goBtn = Button(e, r, "GoBtn", "Go", {370, 0}, {240, 124}, kBlue, 58);
    GameObject* clear = &Picture(e, r, "Clear", "check", {370, 50}, {96, 96}, kGreen)->gameObject();
    GameObject* leftTime = Element(e, r, "LeftTime", {370, -60}, {300, 70});
    eng::UiText* leftTimeText =
        Label(e, &leftTime->transform(), "Text", "00:00:00", {0, 0}, {300, 70}, 44, kSoftWhite, true);

    // The caller has already switched off the screen's root, so the item's creation step waits
    // until the handles below are set. Keep that order if this row is ever built elsewhere.
    auto* item = row->AddComponent<DailyRewardItem>();
    // The order matters, as the entries are told apart by index: finished, open, claimed. All
    // three use the same sprite and differ only in tint.
    item->itemSprList = {DailyRewardItem::Sprite{"rounded", kRowFinished}, DailyRewardItem::Sprite{"rounded", kRowOpen},
                         DailyRewardItem::Sprite{"rounded", kRowClaimed}};
    item->itemBGImage = eng::MakeHandle(bg);
    item->descText = eng::MakeHandle(desc);
    item->progressImage = eng::MakeHandle(fill);
    item->progressText = eng::MakeHandle(progressText);
    item->getBtn = eng::MakeHandle(getBtn);
    item->goBtn = eng::MakeHandle(goBtn);
    item->clearObj = eng::MakeHandle(clear);
    item->leftTimeObj = eng::MakeHandle(leftTime);
    item->leftTimeText = eng::MakeHandle(leftTimeText);
    item->getColor = kWhite;
    item->unGetColor = kSoftWhite;
    item->finishColor = kGrey;
    return item;
}

// An activity milestone on the bar: the gift icon (its button claims the reward) and the count below.
eng::Animator* BuildMilestone(eng::Engine& e, eng::Transform* parent, const char* name, const char* count, float x,
                              eng::UiButton** button) {
    GameObject* icon = Element(e, parent, name, {x, 735}, {120, 120});
    AddImage(icon, "gift", kWhite, true, true);
    *button = icon->AddComponent<eng::UiButton>();
    // The animator sits on the icon itself and is returned to the caller, while the button goes
    // out through the pointer argument, which must not be null.
    auto* animator = icon->AddComponent<eng::Animator>();
    AddShake(animator, icon);
    // The count is a sibling of the icon, not a child, so it stays upright while the icon shakes.
    Label(e, parent, "Count", count, {x, 645}, {120, 60}, 44, kSoftWhite, true);
    return animator;
}

// A reward effect over the whole screen: tap anywhere to collect.
struct Effect {
    // Plain pointers are enough here because the caller turns the ones it keeps into handles
    // straight away, while the screen is still being built.
    GameObject* root;
    eng::Animator* animator;
    eng::UiButton* click;
    eng::UiText* amount;
};

Effect BuildEffect(eng::Engine& e, eng::Transform* parent, const char* name, const char* state, const char* sprite,
                   vec2 iconSize, const vec4& amountColor) {
    GameObject* root = Stretched(e, parent, name);
    Backdrop(root, {0, 0, 0, 0.55f});
    // The button is on the stretched root and not on the card, which is what makes the whole
    // screen the tap area.
    auto* click = root->AddComponent<eng::UiButton>();
    GameObject* box = Element(e, &root->transform(), "Box", {0, 80}, {760, 720});
    eng::Transform* b = &box->transform();
    Card(e, b, {0, 0}, {760, 720});
    Fit(Label(e, b, "Title", "Reward!", {0, 260}, {700, 110}, 80, kGold, true), 44);
    Picture(e, b, "Glow", "circle", {0, 80}, {320, 320}, {1.0f, 0.95f, 0.6f, 0.14f});
    Picture(e, b, "Icon", sprite, {0, 80}, iconSize);
    eng::UiText* amount = Fit(Label(e, b, "Amount", "", {0, -140}, {700, 140}, 110, amountColor, true), 52);
    Label(e, b, "Hint", "Tap to collect", {0, -275}, {700, 70}, 44, kSoftWhite);
    auto* animator = root->AddComponent<eng::Animator>();
    // Only the box is scaled. The backdrop and the button belong to the root and keep their full
    // size, so the dimming and the tap area cover the screen from the first frame of the pop-in.
    PopIn(animator, state, box, 0.3f, 0.4f);
    root->SetActive(false);
    return {root, animator, click, amount};
}

// A balance pill: icon and amount on a dark rounded strip.
eng::UiText* BalancePill(eng::Engine& e, eng::Transform* parent, const char* name, const char* sprite, vec2 pos,
                         vec2 iconSize) {
    // An edged card of its own, so it stands out over the dimmed screen behind the reward.
    Panel(e, parent, "Edge", pos, {432, 122}, kCardEdge);
    // The pill is made after its edge panel and at the same centre, so it draws on top; at 110
    // high against 122 it leaves a 6-unit rim above and below.
    GameObject* pill = Element(e, parent, name, pos, {kCounterWidth, 110});
    AddImage(pill, "rounded", {0.16f, 0.20f, 0.38f, 1.0f});
    return IconAndText(e, &pill->transform(), kCounterWidth, 100, sprite, iconSize, "0", 60, 30, kCounterPad);
}

}  // namespace

RewardDailyCtrl* BuildRewardDaily(eng::Engine& e, eng::Transform* canvas) {
    GameObject* root = Stretched(e, canvas, "RewardDaily");
    // Switched off before anything is added, so neither the row item nor the screen's component
    // runs its creation step with empty handles.
    root->SetActive(false);
    Backdrop(root, {0.02f, 0.03f, 0.08f, 0.80f});
    eng::Transform* r = &root->transform();
    Card(e, r, {0, 0}, {1064, 1904});

    Fit(Label(e, r, "Title", "Daily Tasks", {0, 860}, {800, 130}, 84, kWhite, true), 48);
    eng::UiButton* closeBtn = Button(e, r, "CloseBtn", "", {455, 860}, {110, 110}, kRed);
    Picture(e, &closeBtn->transform(), "Icon", "close", {0, 0}, {60, 60});

    // The activity bar: 0 .. 5 claimed tasks, milestones at 2 (fill 0.4) and 5 (fill 1).
    constexpr float kBarWidth = 760.0f;
    GameObject* bar = Element(e, r, "ActiveBar", {0, 735}, {kBarWidth, 40});
    AddImage(bar, "rounded", kShade);
    eng::UiImage* barFill = AddImage(Stretched(e, &bar->transform(), "Fill"), "rounded", kGold);
    barFill->fillMethod = eng::FillMethod::Horizontal;
    barFill->SetFillAmount(0.0f);
    Label(e, r, "Count0", "0", {-kBarWidth / 2, 645}, {120, 60}, 44, kSoftWhite, true);
    // Both are filled in by BuildMilestone below and must be set before they are turned into
    // handles at the end.
    eng::UiButton* active2Btn = nullptr;
    eng::UiButton* active5Btn = nullptr;
    // The bar runs from -380 to 380, so a fill of 0.4 ends at -380 + 304 = -76, which is where
    // this icon stands. If the milestone's share of the bar changes, this factor has to change
    // with it, or the gold will not meet the gift.
    eng::Animator* icon2 = BuildMilestone(e, r, "Level2Icon", "2", -kBarWidth / 2 + 0.4f * kBarWidth, &active2Btn);
    eng::Animator* icon5 = BuildMilestone(e, r, "Level5Icon", "5", kBarWidth / 2, &active5Btn);

    // The rows: a grid from just under the bar to the bottom of the screen.
    GameObject* gridObj = Element(e, r, "Grid", {0, -150}, {1080, 1520});
    auto* grid = gridObj->AddComponent<eng::UiGridLayout>();
    // Half the margin goes to the left and the cell width gives up all of it, so the other half is
    // left on the right. With rows 40 units narrower than the 1080 grid that is 20 + 1040 + 20.
    grid->padding.left = RewardDailyCtrl::ROW_MARGIN / 2;
    grid->spacing = {0, 5};
    grid->constraint = eng::UiGridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    grid->cellSize = {1080 - RewardDailyCtrl::ROW_MARGIN, RewardDailyCtrl::ROW_HEIGHT};
    DailyRewardItem* rowTemplate = BuildRow(e, &gridObj->transform());

    // The effects come after the rows so that they cover them, and the balance panel and the star
    // come after the effects so that they stay visible over the dimming.
    Effect cash = BuildEffect(e, r, "MoneyEffect", RewardDailyCtrl::CASH_EFFECT_STATE, "cash", {320, 160},
                              {0.55f, 0.95f, 0.55f, 1.0f});
    Effect coins = BuildEffect(e, r, "GoldEffect", RewardDailyCtrl::COIN_EFFECT_STATE, "coin", {210, 210}, kGold);

    // The balance panel above the effect, where the star lands: below the title and the
    // close button, so neither is covered while a reward shows.
    GameObject* goldUI = Stretched(e, r, "GoldUI");
    const vec2 cashPos{-250, 600};
    const vec2 coinPos{250, 600};
    eng::UiText* myMoney = BalancePill(e, &goldUI->transform(), "Cash", "cash", cashPos, {120, 60});
    eng::UiText* myGold = BalancePill(e, &goldUI->transform(), "Coins", "coin", coinPos, {76, 76});

    // On the cash counter's icon (IconAndText puts it 24 in from the pill's left end).
    GameObject* target = Element(e, r, "StarTarget", CounterIconPos(cashPos, kCashIconSize), {10, 10});
    // The star starts at y 160, the centre of the reward icon: the effect's box is at 80 and the
    // icon is 80 above the box's centre. Move the two together, or the star will no longer seem to
    // leave the icon.
    GameObject* star = &Picture(e, r, "StarEffect", "star", {0, 160}, {140, 140})->gameObject();
    auto* move = star->AddComponent<MoveCtrl>();
    // Read back from the transform, so the start of the flight follows the position given to the
    // picture above.
    move->oriPos = star->transform().localPosition();
    move->SetTarget(&target->transform());
    star->SetActive(false);

    auto* ctrl = root->AddComponent<RewardDailyCtrl>();
    ctrl->progressImage = eng::MakeHandle(barFill);
    ctrl->closeBtn = eng::MakeHandle(closeBtn);
    ctrl->level2IconObj = eng::MakeHandle(icon2);
    ctrl->level5IconObj = eng::MakeHandle(icon5);
    ctrl->rewardItemObj = eng::MakeHandle(rowTemplate);
    ctrl->gridTransform = eng::MakeHandle(grid);
    // The effects are held by their animators, which sit on the effect roots, so one handle
    // reaches both the animation and the object to show or hide.
    ctrl->moneyEffect = eng::MakeHandle(cash.animator);
    ctrl->goldEffect = eng::MakeHandle(coins.animator);
    ctrl->moneyClickBtn = eng::MakeHandle(cash.click);
    ctrl->goldClickBtn = eng::MakeHandle(coins.click);
    ctrl->moneyText = eng::MakeHandle(cash.amount);
    ctrl->goldText = eng::MakeHandle(coins.amount);
    ctrl->active2Btn = eng::MakeHandle(active2Btn);
    ctrl->active5Btn = eng::MakeHandle(active5Btn);
    ctrl->goldUIObj = eng::MakeHandle(goldUI);
    ctrl->myMoneyText = eng::MakeHandle(myMoney);
    ctrl->myGoldText = eng::MakeHandle(myGold);
    ctrl->starEffect = eng::MakeHandle(move);
    return ctrl;
}

RewarLevelCtrl* BuildRewardLevelTrack(eng::Engine& e, eng::Transform* parent, glm::vec2 pos) {
    // Distance between neighbouring circle centres, and also the length of a bar, so each bar runs
    // from one centre to the next.
    constexpr float kStep = 190.0f;
    GameObject* root = Element(e, parent, "RewardLevel", pos, {1000, 320});
    // The root's own flag is remembered and put back at the end instead of being forced on. In
    // between the root is off, so the component's creation step sees filled lists.
    const bool wasActive = root->activeSelf();
    root->SetActive(false);
    eng::Transform* r = &root->transform();
    Panel(e, r, "Shade", {0, -5}, {1000, 310}, kTextPlate);

    auto* track = root->AddComponent<RewarLevelCtrl>();
    track->finishTextColor = kTrackTextDone;
    track->unFinishTextColor = kWhite;
    track->finishCircleColor = kTrackDone;
    track->unFinishCircleColor = kTrackAhead;
    // Bars first, so the circles draw over their ends.
    for (size_t j = 0; j < track->rectImageList.size(); ++j) {
        // The 1.5 centres four bars: x is -285, -95, 95 and 285. The first covers -380 to -190,
        // the centres of the first two circles. A different number of bars needs a different
        // offset.
        const float x = (static_cast<float>(j) - 1.5f) * kStep;
        track->rectImageList[j] = eng::MakeHandle(Panel(e, r, "Bar", {x, -60}, {kStep, 18}, kTrackAhead, "rect"));
    }
    for (size_t i = 0; i < track->circleImageList.size(); ++i) {
        // The 2.0 centres five circles at -380, -190, 0, 190 and 380. The circle and its label are
        // stored under the same index, so entry i of both lists belongs to one level.
        const float x = (static_cast<float>(i) - 2.0f) * kStep;
        eng::UiImage* circle = Panel(e, r, "Circle", {x, -60}, {100, 100}, kTrackAhead, "circle");
        track->circleImageList[i] = eng::MakeHandle(circle);
        track->levelIDTextList[i] =
            eng::MakeHandle(Label(e, &circle->transform(), "Level", "", {0, 0}, {100, 100}, 46, kWhite, true));
    }
    // Icon templates; copies go above the circles.
    track->moneyRewardObj = eng::MakeHandle(&Picture(e, r, "MoneyIcon", "cash", {0, 0}, {96, 48})->gameObject());
    track->goldRewardObj = eng::MakeHandle(&Picture(e, r, "GoldIcon", "coin", {0, 0}, {62, 62})->gameObject());
    // The effect pair repeats the sprites and sizes of the plain pair; the animator added below is
    // what sets it apart.
    GameObject* moneyFx = &Picture(e, r, "MoneyIconFx", "cash", {0, 0}, {96, 48})->gameObject();
    GameObject* goldFx = &Picture(e, r, "GoldIconFx", "coin", {0, 0}, {62, 62})->gameObject();
    for (GameObject* fx : {moneyFx, goldFx}) {
        // The next level's icon bobs gently to draw the eye.
        auto* animator = fx->AddComponent<eng::Animator>();
        animator->AddState("Bob", 1.0f, true);
        const eng::Handle<GameObject> h = eng::MakeHandle(fx);
        // Grow from 0.01 s to 0.46 s, then shrink from 0.5 s to 0.95 s. Both tweens finish before
        // the next one starts and before the 1 s loop comes round, so they never compete for the
        // scale.
        for (const auto& key : std::array<std::pair<float, float>, 2>{{{0.01f, 1.15f}, {0.5f, 1.0f}}}) {
            const float s = key.second;
            animator->AddEvent("Bob", key.first, [h, s] {
                GameObject* o = h.Get();
                if (!o) return;
                // The scale is an absolute target, the next-icon size times 1.15 or 1, so repeated
                // loops cannot make the icon drift larger or smaller.
                o->engine()
                    .tweens()
                    .Scale(o->transform(), glm::vec3(RewarLevelCtrl::NEXT_ICON_SCALE * s), 0.45f)
                    .SetEase(eng::Ease::InOutQuad);
            });
        }
    }
    track->moneyRewardEffectObj = eng::MakeHandle(moneyFx);
    track->goldRewardEffectObj = eng::MakeHandle(goldFx);
    Label(e, r, "Caption", "LEVEL REWARDS", {0, 118}, {900, 56}, 38, kSoftWhite, true);
    root->SetActive(wasActive);
    return track;
}

RewardFirstCtrl* BuildRewardFirst(eng::Engine& e, eng::Transform* parent, glm::vec2 cashCounterPos) {
    GameObject* root = Stretched(e, parent, "FirstReward");
    root->SetActive(false);
    Backdrop(root, {0.02f, 0.03f, 0.08f, 0.70f});
    eng::Transform* r = &root->transform();

    // The window and the flying cash are siblings under the root, so the window can be hidden
    // while the cash is still on its way.
    GameObject* window = Element(e, r, "Window", {0, 60}, {820, 900});
    eng::Transform* w = &window->transform();
    Card(e, w, {0, 0}, {820, 900});
    Fit(Label(e, w, "Title", "Welcome Gift", {0, 340}, {760, 120}, 84, kGold, true), 48);
    Picture(e, w, "Glow", "circle", {0, 110}, {380, 380}, {1.0f, 0.95f, 0.6f, 0.14f});
    Picture(e, w, "Gift", "gift", {0, 110}, {260, 260});
    eng::UiText* amount =
        Fit(Label(e, w, "Amount", "", {0, -130}, {760, 140}, 110, {0.55f, 0.95f, 0.55f, 1.0f}, true), 52);
    eng::UiButton* claim = Button(e, w, "ClaimBtn", "Claim", {0, -320}, {460, 150}, kGreen, 68);

    // The root stretches over the parent, so a position given in the parent's space is valid under
    // the root as it stands.
    GameObject* target = Element(e, r, "MoneyTarget", cashCounterPos, {10, 10});
    // The size of the counter's icon it lands on, so it stops on the icon and on screen.
    GameObject* effect = &Picture(e, r, "Effect", "cash", {0, 170}, kCashIconSize * 1.5f)->gameObject();
    auto* move = effect->AddComponent<MoveCtrl>();
    // The flight starts at y 170, the centre of the gift picture: the window is at 60 and the gift
    // 110 above its centre.
    move->oriPos = effect->transform().localPosition();
    move->SetTarget(&target->transform());
    effect->SetActive(false);

    auto* ctrl = root->AddComponent<RewardFirstCtrl>();
    ctrl->m_MoneyText = eng::MakeHandle(amount);
    ctrl->windowObj = eng::MakeHandle(window);
    ctrl->effectObj = eng::MakeHandle(move);
    ctrl->clickOutBtn = eng::MakeHandle(claim);
    return ctrl;
}

SuperMoneyTips* BuildSuperMoneyTips(eng::Engine& e, eng::Transform* parent) {
    GameObject* root = Stretched(e, parent, "SuperMoneyTips");
    const bool wasActive = root->activeSelf();
    root->SetActive(false);
    eng::Transform* r = &root->transform();

    // Everything visible hangs under this child, and the component sits on the root. Hiding the
    // panel therefore does not switch the component off.
    GameObject* main = Stretched(e, r, "Main");
    Backdrop(main, {0.02f, 0.03f, 0.08f, 0.70f});
    eng::Transform* m = &main->transform();
    Card(e, m, {0, 60}, {860, 720});
    Picture(e, m, "Icon", "cash", {0, 300}, {200, 100}, {1, 1, 1, 0.6f});
    // The fixed label carries the message; the text below it counts down.
    // Two lines as written ("...today." / "Come back tomorrow."), each kept whole.
    Label(e, m, "Message", SuperMoneyTips::Message, {0, 140}, {840, 160}, 40, kWhite, true);
    eng::UiText* countdown = Label(e, m, "Countdown", "00:00:00", {0, -40}, {800, 150}, 120, kGold, true);
    eng::UiButton* close = Button(e, m, "CloseBtn", "OK", {0, -210}, {360, 130}, kBlue, 64);
    // Hidden before the root's active state is put back, so the tip does not appear when the
    // component wakes.
    main->SetActive(false);

    auto* tips = root->AddComponent<SuperMoneyTips>();
    tips->closeBtn = eng::MakeHandle(close);
    tips->mainObj = eng::MakeHandle(main);
    // The handle goes to the countdown label; the message label is fixed and has no handle.
    tips->contentText = eng::MakeHandle(countdown);
    root->SetActive(wasActive);
    return tips;
}
