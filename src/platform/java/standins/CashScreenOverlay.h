#pragma once
// What the player sees of the cash SDK stand-in's own screens in the window: while one of
// them (cash-out, detail, slot, gift card) is open, a full-screen panel with its title,
// the account's balance (currency symbol and amount in local currency) and coin count,
// and a close control that closes the screen in the stand-in. The cash-out screen shows
// the threshold, the progress to it and a withdraw button, live at the threshold (the
// stand-in records the withdrawal); the detail screen lists the latest grants; the slot
// screen says plainly that the stand-in has no slot game. The panel covers the whole
// game, its banner included, and catches every touch while it shows, as a screen opened
// on top of the game does on a phone. With several screens open the one opened last
// shows; closing it reveals the one below. Built from the UI model on its own kept
// canvas, over the banner's and under full-screen ads; it follows the stand-in each frame
// (a reinstalled Java side too).
//
// Objects (kept across scene loads): "CashScreenOverlay" (canvas) with "CashScreen"
// (the panel) holding "CashScreenTitle", "CashScreenIcon", "CashScreenBalance",
// "CashScreenCoins", "CashScreenLedger", "CashScreenNote", "CashOut" (with
// "CashOutThreshold", "CashOutProgress" and its "Fill", "CashOutProgressText",
// "CashOutWithdraw" (button) and "CashOutStatus") and "CashScreenClose" (button).
//
// Windowed runs only: JavaSide::Install creates it when the engine is not headless;
// headless runs log the screens instead.
#include <array>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/java/standins/OrboKestroSDKStandIn.h"

namespace eng {
class Engine;
class GameObject;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

namespace eng::javaside {

class CashScreenOverlay : public Component {
public:
    using Screen = OrboKestroSDKStandIn::Screen;

    static constexpr int kSortingOrder = 29000;  // over the banner (28000), under full-screen ads (30000)
    static constexpr const char* kObjectName = "CashScreenOverlay";
    static constexpr const char* kCloseName = "CashScreenClose";
    static constexpr const char* kWithdrawName = "CashOutWithdraw";
    static constexpr size_t kLedgerLines = 5;  // grants the detail screen lists, newest first

    // The overlay of this engine, created on the first call (a second call finds the kept
    // one again); null for a headless engine, which creates nothing.
    static CashScreenOverlay* Install(Engine& engine);
    static const char* Title(Screen s);  // "Cash out", "Details", "Slot", "Gift card"
    static constexpr const char* kSlotNote =
        "The cash service's slot game.\nThis stand-in has no slot to play:\nclose it to go back to the game.";

    // Late in the frame, so a screen opened by any Update of the frame shows in that frame.
    void LateUpdate() override;

    // The screen on display, if any.
    std::optional<Screen> shown() const { return shown_; }
    // Closes the screen on display in the stand-in (what the close control does).
    void CloseShown();
    // The withdraw button's action: the stand-in's withdrawal, shown at once.
    void WithdrawShown();

    GameObject* panel() const { return panel_.Get(); }
    UiText* titleText() const { return title_.Get(); }
    UiText* balanceText() const { return balance_.Get(); }
    UiText* coinsText() const { return coins_.Get(); }
    UiText* ledgerText() const { return ledger_.Get(); }
    UiText* noteText() const { return note_.Get(); }
    GameObject* cashOutPart() const { return cashOut_.Get(); }
    UiText* thresholdText() const { return threshold_.Get(); }
    UiImage* progressFill() const { return progress_.Get(); }
    UiText* progressText() const { return progressText_.Get(); }
    UiButton* withdrawButton() const { return withdraw_.Get(); }
    UiText* statusText() const { return status_.Get(); }
    UiButton* closeButton() const { return close_.Get(); }

private:
    static CashScreenOverlay* Create(Engine& engine);
    OrboKestroSDKStandIn* StandIn();
    void Track(OrboKestroSDKStandIn* cash);
    void Refresh(const OrboKestroSDKStandIn& cash);
    void RefreshCashOut(const OrboKestroSDKStandIn& cash);

    Handle<GameObject> panel_;
    Handle<UiText> title_, balance_, coins_, ledger_, note_;
    Handle<GameObject> cashOut_;
    Handle<UiText> threshold_, progressText_, status_;
    Handle<UiImage> icon_, progress_, withdrawFace_;
    Handle<UiButton> close_, withdraw_;

    const OrboKestroSDKStandIn* tracked_ = nullptr;  // the stand-in the counts below belong to
    std::array<int, OrboKestroSDKStandIn::kScreenCount> seenOpenings_{};
    std::vector<Screen> stack_;  // open screens, the one opened last at the back
    std::optional<Screen> shown_;
};

}  // namespace eng::javaside
