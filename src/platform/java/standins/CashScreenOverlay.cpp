#include "platform/java/standins/CashScreenOverlay.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/java/standins/JavaSide.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace eng::javaside {

namespace {

constexpr glm::vec4 kPanelColor{0.05f, 0.16f, 0.11f, 1.0f};  // opaque: a screen of its own
constexpr glm::vec4 kGold{1.0f, 0.84f, 0.30f, 1.0f};
constexpr glm::vec4 kSoft{0.85f, 0.92f, 0.88f, 1.0f};
// White at 16% alpha, so the panel's green shows through the unfilled part of the bar.
constexpr glm::vec4 kTrack{1.0f, 1.0f, 1.0f, 0.16f};
constexpr glm::vec4 kFill{0.30f, 0.85f, 0.45f, 1.0f};
// Faces of the withdraw button: kLive once the balance reaches the threshold, kDead before that.
constexpr glm::vec4 kLive{0.22f, 0.76f, 0.34f, 1.0f};
constexpr glm::vec4 kDead{0.35f, 0.40f, 0.38f, 1.0f};

// The RectTransform is added here, before anything else, so callers use
// GetComponent<RectTransform>() on the result without a null check.
GameObject* Child(Engine& e, const char* name, GameObject& parent) {
    GameObject* o = e.CreateGameObject(name, &parent.transform());
    o->AddComponent<RectTransform>();
    return o;
}

UiText* Label(Engine& e, const char* name, GameObject& parent, int size, glm::vec2 anchor, glm::vec2 offset,
              glm::vec2 box) {
    GameObject* o = Child(e, name, parent);
    o->GetComponent<RectTransform>()->Place(anchor, offset, box);
    auto* t = o->AddComponent<UiText>();
    t->fontSize = size;
    return t;
}

// The default covers the cash-out and detail screens, which share one icon.
const char* IconOf(OrboKestroSDKStandIn::Screen s) {
    using Screen = OrboKestroSDKStandIn::Screen;
    switch (s) {
        case Screen::Slot:
            return "wheel";
        case Screen::GiftCard:
            return "gift";
        default:
            return "cash";
    }
}

// Grants are stored oldest first, so the list is read from the back: with 7 grants and a count of
// 5, indexes 6 down to 2 are printed. A coin grant numbered 7 and worth 120 reads "#7  +120
// coins"; a cash grant shows the currency symbol and amount instead.
std::string LedgerLines(const OrboKestroSDKStandIn::Account& a, size_t count) {
    if (a.ledger.empty()) return "No rewards yet";
    std::string out;
    const size_t n = std::min(count, a.ledger.size());
    for (size_t i = 0; i < n; ++i) {
        const auto& g = a.ledger[a.ledger.size() - 1 - i];
        if (!out.empty()) out += '\n';
        out += "#" + std::to_string(g.number) + "  ";
        if (g.type == OrboKestroSDKStandIn::kTypeCash)
            out += "+" + a.currencySymbol + OrboKestroSDKStandIn::Money(g.cash);
        else
            out += "+" + std::to_string(g.coins) + " coins";
    }
    return out;
}

// Called each frame, so the text is assigned only when it differs. A null target is skipped, which
// lets callers pass a handle's Get() straight in.
void SetText(UiText* t, const std::string& text) {
    if (t && t->text != text) t->text = text;
}

// Same contract as SetText: null is skipped, and SetActive is called only on a real change of
// state.
void SetShown(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

UiImage* Box(Engine& e, const char* name, GameObject& parent, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
             const char* sprite, const glm::vec4& color) {
    GameObject* o = Child(e, name, parent);
    o->GetComponent<RectTransform>()->Place(anchor, offset, size);
    auto* image = o->AddComponent<UiImage>();
    image->sprite = sprite;
    image->color = color;
    // Decoration only: a touch on the bar is left to the panel's own image.
    image->raycastTarget = false;
    return image;
}

}  // namespace

const char* CashScreenOverlay::Title(Screen s) {
    switch (s) {
        case Screen::CashOut:
            return "Cash out";
        case Screen::Detail:
            return "Details";
        case Screen::Slot:
            return "Slot";
        default:
            return "Gift card";
    }
}

CashScreenOverlay* CashScreenOverlay::Install(Engine& e) {
    if (e.options().headless) return nullptr;
    // The search includes inactive objects, and the root survives scene loads, so a repeated call
    // returns the existing overlay and does not stack a second canvas.
    if (GameObject* kept = e.FindIncludingInactive(kObjectName))
        if (auto* overlay = kept->GetComponent<CashScreenOverlay>()) return overlay;
    return Create(e);
}

CashScreenOverlay* CashScreenOverlay::Create(Engine& e) {
    GameObject* root = e.CreateGameObject(kObjectName);
    e.DontDestroyOnLoad(root);
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;

    // The panel's image is a raycast target over the whole screen: the game below gets no touch.
    GameObject* panel = Child(e, "CashScreen", *root);
    panel->GetComponent<RectTransform>()->Stretch();
    panel->AddComponent<UiImage>()->color = kPanelColor;

    UiText* title = Label(e, "CashScreenTitle", *panel, 96, {0.5f, 1.0f}, {0, -260}, {1000, 192});
    title->bold = true;

    GameObject* icon = Child(e, "CashScreenIcon", *panel);
    icon->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 370}, {400, 280});
    auto* iconImage = icon->AddComponent<UiImage>();
    iconImage->preserveAspect = true;
    iconImage->raycastTarget = false;

    UiText* balance = Label(e, "CashScreenBalance", *panel, 112, {0.5f, 0.5f}, {0, 120}, {1000, 224});
    balance->bold = true;
    balance->color = kGold;
    UiText* coins = Label(e, "CashScreenCoins", *panel, 64, {0.5f, 0.5f}, {0, -30}, {1000, 128});
    coins->color = kSoft;
    // The height allows 96 units a line, twice the font size: 5 lines make 480. Ledger, note and
    // cash-out part overlap in the lower half of the panel, which works because Refresh shows at
    // most one of them for a given screen.
    UiText* ledger = Label(e, "CashScreenLedger", *panel, 48, {0.5f, 0.5f}, {0, -400},
                           {960, 96.0f * static_cast<float>(kLedgerLines)});
    ledger->color = kSoft;
    // Aligned to the top, so a short list starts at the same height as a full one.
    ledger->alignment = TextAnchor::UpperCenter;
    UiText* note = Label(e, "CashScreenNote", *panel, 52, {0.5f, 0.5f}, {0, -330}, {980, 300});
    note->color = kSoft;
    note->text = kSlotNote;

    // The cash-out screen: the threshold, the progress bar to it, the withdraw button.
    GameObject* cashOut = Child(e, "CashOut", *panel);
    cashOut->GetComponent<RectTransform>()->Stretch();
    UiText* threshold = Label(e, "CashOutThreshold", *cashOut, 52, {0.5f, 0.5f}, {0, -170}, {1000, 90});
    threshold->color = kSoft;
    UiImage* track = Box(e, "CashOutProgress", *cashOut, {0.5f, 0.5f}, {0, -270}, {820, 56}, "rounded", kTrack);
    // As large as its track; the fill amount, not the width, decides how much of it is drawn.
    UiImage* fill = Box(e, "Fill", track->gameObject(), {0.5f, 0.5f}, {0, 0}, {820, 56}, "rounded", kFill);
    fill->fillMethod = FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    UiText* progressText = Label(e, "CashOutProgressText", *cashOut, 48, {0.5f, 0.5f}, {0, -350}, {1000, 80});
    progressText->color = kSoft;
    GameObject* withdraw = Child(e, kWithdrawName, *cashOut);
    withdraw->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, -510}, {600, 160});
    auto* withdrawFace = withdraw->AddComponent<UiImage>();
    withdrawFace->sprite = "rounded";
    withdrawFace->color = kDead;
    auto* withdrawButton = withdraw->AddComponent<UiButton>();
    UiText* withdrawLabel = Label(e, "Text", *withdraw, 64, {0.5f, 0.5f}, {0, 0}, {600, 160});
    withdrawLabel->text = "Withdraw";
    withdrawLabel->bold = true;
    UiText* status = Label(e, "CashOutStatus", *cashOut, 48, {0.5f, 0.5f}, {0, -660}, {1000, 80});
    status->color = kGold;

    GameObject* close = Child(e, kCloseName, *panel);
    close->GetComponent<RectTransform>()->Place({1, 1}, {-80, -80}, {120, 120});
    close->AddComponent<UiImage>()->sprite = "close";
    auto* closeButton = close->AddComponent<UiButton>();

    // The component sits on the root and not on the panel: hiding the panel then leaves LateUpdate
    // running, which is what brings the panel back when a screen opens.
    auto* overlay = root->AddComponent<CashScreenOverlay>();
    overlay->panel_ = MakeHandle(panel);
    overlay->title_ = MakeHandle(title);
    overlay->icon_ = MakeHandle(iconImage);
    overlay->balance_ = MakeHandle(balance);
    overlay->coins_ = MakeHandle(coins);
    overlay->ledger_ = MakeHandle(ledger);
    overlay->note_ = MakeHandle(note);
    overlay->cashOut_ = MakeHandle(cashOut);
    overlay->threshold_ = MakeHandle(threshold);
    overlay->progress_ = MakeHandle(fill);
    overlay->progressText_ = MakeHandle(progressText);
    overlay->withdraw_ = MakeHandle(withdrawButton);
    overlay->withdrawFace_ = MakeHandle(withdrawFace);
    overlay->status_ = MakeHandle(status);
    overlay->close_ = MakeHandle(closeButton);
    closeButton->AddListener(overlay, &CashScreenOverlay::CloseShown);
    withdrawButton->AddListener(overlay, &CashScreenOverlay::WithdrawShown);
    // Run once now, so that with no screen open the new panel is hidden at once and does not cover
    // the game until the next frame.
    overlay->LateUpdate();
    return overlay;
}

// Looked up afresh on each use and never cached for calls, because the Java side can be
// reinstalled. Null when there is no Java side or it is not installed yet; callers must check.
OrboKestroSDKStandIn* CashScreenOverlay::StandIn() {
    JavaSide* side = engine().Find<JavaSide>();
    return side && side->installed() ? &side->cash() : nullptr;
}

void CashScreenOverlay::Track(OrboKestroSDKStandIn* cash) {
    if (cash != tracked_) {  // a (re)installed Java side: a fresh stand-in, nothing open yet
        tracked_ = cash;
        seenOpenings_.fill(0);
        stack_.clear();
    }
    if (!cash) return;
    for (size_t i = 0; i < OrboKestroSDKStandIn::kScreenCount; ++i) {
        const auto s = static_cast<Screen>(i);
        const int openings = cash->screensOpened(s);
        // The counter reveals a screen closed and opened again between two looks, which the open
        // flag alone would miss. With the stack at cash-out, detail and the cash-out count going
        // from 1 to 2, cash-out moves to the top.
        const bool reopened = openings > seenOpenings_[i];
        seenOpenings_[i] = openings;
        auto it = std::find(stack_.begin(), stack_.end(), s);
        if (!cash->IsScreenOpen(s)) {
            if (it != stack_.end()) stack_.erase(it);
            continue;
        }
        // An opening since the last look puts the screen on top; one still open stays where it is.
        if (it != stack_.end() && !reopened) continue;
        // The old entry goes before the new one is added, so a screen is on the stack at most once
        // and one close removes it completely.
        if (it != stack_.end()) stack_.erase(it);
        stack_.push_back(s);
    }
}

void CashScreenOverlay::LateUpdate() {
    OrboKestroSDKStandIn* cash = StandIn();
    Track(cash);
    shown_ = stack_.empty() ? std::nullopt : std::optional<Screen>(stack_.back());
    if (auto* p = panel_.Get(); p && p->activeSelf() != shown_.has_value()) p->SetActive(shown_.has_value());
    if (shown_ && cash) Refresh(*cash);
}

// Needs shown_ to be set, as it is dereferenced unchecked; LateUpdate sees to that.
void CashScreenOverlay::Refresh(const OrboKestroSDKStandIn& cash) {
    const Screen s = *shown_;
    const auto& a = cash.account();
    SetText(title_.Get(), Title(s));
    if (auto* icon = icon_.Get(); icon && icon->sprite != IconOf(s)) icon->sprite = IconOf(s);
    SetText(balance_.Get(), a.currencySymbol + OrboKestroSDKStandIn::Money(a.cash));
    SetText(coins_.Get(), std::to_string(a.coins) + " coins");
    if (auto* l = ledger_.Get()) {
        const bool detail = s == Screen::Detail;
        SetShown(&l->gameObject(), detail);
        if (detail) SetText(l, LedgerLines(a, kLedgerLines));
    }
    if (auto* n = note_.Get()) SetShown(&n->gameObject(), s == Screen::Slot);
    SetShown(cashOut_.Get(), s == Screen::CashOut);
    if (s == Screen::CashOut) RefreshCashOut(cash);
}

void CashScreenOverlay::RefreshCashOut(const OrboKestroSDKStandIn& cash) {
    const auto& a = cash.account();
    const double threshold = cash.CashOutThreshold();
    const std::string target = a.currencySymbol + OrboKestroSDKStandIn::Money(threshold);
    SetText(threshold_.Get(), "Cash out from " + target);
    // The balance must also be above zero, so a threshold of 0 does not enable the button on an
    // empty account.
    const bool reached = a.cash > 0 && a.cash >= threshold;
    if (auto* fill = progress_.Get()) {
        // A threshold of 0 or less counts as a full bar, which avoids the division. Otherwise 12.5
        // of 50 gives 0.25, and 75 of 50 gives 1.5, clamped to 1.
        const double share = threshold > 0 ? a.cash / threshold : 1.0;
        fill->SetFillAmount(static_cast<float>(std::clamp(share, 0.0, 1.0)));
    }
    SetText(progressText_.Get(), reached ? "You can withdraw your balance"
                                         : a.currencySymbol + OrboKestroSDKStandIn::Money(a.cash) + " of " + target);
    if (auto* b = withdraw_.Get()) b->interactable = reached;
    if (auto* face = withdrawFace_.Get()) face->color = reached ? kLive : kDead;
    const auto& w = cash.lastWithdrawal();
    SetText(status_.Get(),
            w ? a.currencySymbol + OrboKestroSDKStandIn::Money(w->cash) + " withdrawn: on its way" : std::string());
}

void CashScreenOverlay::WithdrawShown() {
    // An empty shown_ also compares unequal, so this one test covers both no screen and a
    // different one.
    if (shown_ != Screen::CashOut) return;
    if (auto* cash = StandIn()) cash->Withdraw();
    // Reads the account again, so balance, bar, button and status line reflect the outcome without
    // waiting for the next frame.
    LateUpdate();
}

void CashScreenOverlay::CloseShown() {
    // Guards the dereference below, for a call made while nothing is on display.
    if (!shown_) return;
    if (auto* cash = StandIn()) cash->CloseScreen(*shown_);
    // At once, so the screen below (or nothing) shows before the next frame.
    LateUpdate();
}

}  // namespace eng::javaside
