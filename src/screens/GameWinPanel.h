#pragma once
// GameWinPanel: the screen shown when the player clears a level. It plays the victory
// animation, shows "Level " and the number, and when the level carries a reward records
// the grant, asks the cash SDK for it and opens the cash or coin pop-up with the amount
// from the reward table (the pop-up does not wait for the SDK's answer). Closing a pop-up
// flies a star to the matching counter. The next button goes to the next level, or after
// levels 15, 20, 25, ... to the lucky roll first.
//
// The HUD shows the panel's object and calls UpdateUI right after. Nothing is kept
// between showings.
#include <cstdint>
#include <optional>
#include <string>

#include "cashsdk/KestroSDK.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class Animator;
class GameObject;
class UiButton;
class UiText;
}  // namespace eng

class GameWinPanel : public eng::Component {
public:
    static constexpr const char* kVictoryState = "victory";
    static constexpr const char* kCashPopupState = "Daily_Rewards_cash";
    static constexpr const char* kCoinPopupState = "Daily_Rewards_clip";

    // --- scene wiring ---
    eng::Handle<eng::GameObject> moneyEffect;  // cash pop-up, with an animator
    eng::Handle<eng::GameObject> goldEffect;   // coin pop-up, with an animator
    eng::Handle<eng::GameObject> starEffect;   // star with a MoveCtrl
    eng::Handle<eng::UiButton> moneyClick;
    eng::Handle<eng::UiButton> goldClick;
    eng::Handle<eng::GameObject> moneyTarget;  // where the star flies after the cash pop-up
    eng::Handle<eng::GameObject> goldTarget;   // ... and after the coin pop-up
    eng::Handle<eng::UiText> levelText;
    eng::Handle<eng::UiText> moneyText;
    eng::Handle<eng::UiText> goldText;
    eng::Handle<eng::Animator> winAni;  // the screen's animated content
    eng::Handle<eng::UiButton> nextBtn;
    eng::Handle<eng::GameObject> giftObj;  // the gift box, shown when the level has a reward

    // Whether the lucky roll is offered after the level with this index.
    static bool IsLuckyRollLevel(int32_t levelIndex) { return levelIndex % 5 == 4 && levelIndex >= 14; }

    void Start() override;

    void UpdateUI();
    void PlayMoneyEffect(const std::string& content);
    void PlayGoldEffect(const std::string& content);
    // The answer to the reward request. Static: the answer may come after this screen's
    // scene is gone, and what it does (log, balance refresh) concerns no screen.
    static void OnLaunchBack(bool bSuccess, std::optional<KestroSDK::RewardInCustomEvent> reward);
    void OnCloseMoneyEffect();
    void OnCloseGoldEffect();
    void OnClickNext();

    // "#0.00" of the money factor x the table's value; the float's default text for coins.
    static std::string MoneyAmountText(float moneyFactor, float value);
    static std::string CoinAmountText(float value);

private:
    void FlyStarTo(const eng::Handle<eng::GameObject>& popup, const eng::Handle<eng::GameObject>& target);
};
