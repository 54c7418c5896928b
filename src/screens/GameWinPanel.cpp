/*
 * Fills the win screen for the level just cleared and takes its reward from request to pop-up to
 * flying star. UpdateUI turns the level into a reward id, sends the request, then picks the cash
 * or coin pop-up from the reward table. The reply goes to OnLaunchBack, which logs it and on
 * success refreshes the user info, so the amounts shown come from the table alone. Clicking a
 * pop-up hides it and launches the star; OnClickNext leaves for the lucky roll or the next level.
 */
#include "screens/GameWinPanel.h"

#include <cmath>
#include <cstdio>

#include "economy/PropCtrl.h"
#include "gameplay/GameController.h"
#include "gameplay/MoveCtrl.h"
#include "platform/core/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "screens/LuckyRollCtrl.h"
#include "services/CompanySDKInterfaces.h"
#include "services/Log.h"
#include "services/StatisticEvents.h"

namespace {

void Replay(eng::GameObject* o, const char* state) {
    if (!o) return;
    if (auto* animator = o->GetComponent<eng::Animator>()) animator->Play(state);
}

}  // namespace

void GameWinPanel::Start() {
    if (auto* b = moneyClick.Get()) b->AddListener(this, &GameWinPanel::OnCloseMoneyEffect);
    if (auto* b = goldClick.Get()) b->AddListener(this, &GameWinPanel::OnCloseGoldEffect);
    if (auto* b = nextBtn.Get()) b->AddListener(this, &GameWinPanel::OnClickNext);
}

// Rounds to whole cents before formatting, so "%.2f" is not left to settle a tie: factor 0.5 and
// value 0.25 give 0.125, then 12.5 cents, then 13, shown as "0.13". An infinite or NaN product
// shows as "0.00".
std::string GameWinPanel::MoneyAmountText(float moneyFactor, float value) {
    double amount = static_cast<double>(moneyFactor) * static_cast<double>(value);
    if (!std::isfinite(amount)) amount = 0.0;
    // Away from zero at the half cent, as the "#0.00" format rounds; the small nudge
    // undoes the binary representation (0.125 stays 0.13, 1.005 reads as 1.01).
    const double cents = std::round(amount * 100.0 + (amount >= 0 ? 1e-7 : -1e-7));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", cents / 100.0);
    std::string text = buffer;
    // A tiny negative amount such as -0.001 rounds to negative zero cents, which printf writes
    // with its sign.
    if (text == "-0.00") text = "0.00";
    return text;
}

std::string GameWinPanel::CoinAmountText(float value) { return KestroSDK::FloatToText(value); }

void GameWinPanel::UpdateUI() {
    if (auto* animator = winAni.Get()) {
        // OnClickNext switches this object off before the lucky roll, so each showing has to
        // switch it on again.
        animator->gameObject().SetActive(true);
        animator->Play(kVictoryState);
    }
    // The index counts from 0 and the level from 1: rewards are looked up by level, the lucky roll
    // by index.
    const int32_t i = GameController::CurrentLevelIndex();
    const int32_t level = i + 1;
    if (auto* t = levelText.Get()) t->text = "Level " + std::to_string(level);

    const int32_t rewardID = KestroHelper::GetRewardID(level);
    if (auto* gift = giftObj.Get())
        gift->SetActive(rewardID >= 1 && static_cast<size_t>(rewardID) <= DataMgr::s_RewardPoolList.size());
    if (rewardID >= 1) {
        Log::printc("Kestro want Get", rewardID);
        // Static callback: nothing of this screen is touched by the answer.
        KestroHelper::RequestReward(rewardID, &GameWinPanel::OnLaunchBack);

        const auto& table = DataMgr::s_RewardPoolList;
        if (static_cast<size_t>(rewardID) > table.size()) {
            // The grant is requested; only the pop-up, which needs the table's amount, is skipped.
            engine().log().Warning("GameWinPanel: reward id " + std::to_string(rewardID) +
                                   " is not in the reward table; no pop-up");
        } else {
            // Reward ids count from 1, so id 1 reads entry 0; the checks above keep the
            // subtraction and the access in range.
            const CRewardPool& entry = table[static_cast<size_t>(rewardID) - 1];
            const std::string loginDays = std::to_string(PropCtrl::s_LoginDays);
            if (entry.m_RewardType == 1) {
                CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::GIFT, "1", "", loginDays);
                PlayMoneyEffect(MoneyAmountText(KestroHelper::GetMoneyK(), entry.m_Value));
            } else {
                CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::GIFT, "2", "", loginDays);
                PlayGoldEffect(CoinAmountText(entry.m_Value));
            }
        }
    }
    // Uses the same test as OnClickNext, so the stored item is reset before the button can open
    // the roll. Index 14 (level 15) is the first to pass, as 14 % 5 is 4.
    if (IsLuckyRollLevel(i)) engine().store().SetInt(LuckyRollCtrl::KeyLuckyRollItem, LuckyRollCtrl::kNothingItem);
}

void GameWinPanel::PlayMoneyEffect(const std::string& content) {
    if (auto* o = moneyEffect.Get()) o->SetActive(true);
    if (auto* o = goldEffect.Get()) o->SetActive(false);
    if (auto* t = moneyText.Get()) t->text = KestroHelper::GetMoneyFlag() + content;
    Replay(moneyEffect.Get(), kCashPopupState);
}

void GameWinPanel::PlayGoldEffect(const std::string& content) {
    if (auto* o = moneyEffect.Get()) o->SetActive(false);
    if (auto* o = goldEffect.Get()) o->SetActive(true);
    if (auto* t = goldText.Get()) t->text = content;
    Replay(goldEffect.Get(), kCoinPopupState);
}

// A success may still come without a reward, in which case the log shows the money flag alone.
void GameWinPanel::OnLaunchBack(bool bSuccess, std::optional<KestroSDK::RewardInCustomEvent> reward) {
    if (bSuccess) {
        Log::printc("Kestro LevelReward Back", KestroHelper::GetMoneyFlag() + (reward ? reward->RewardContent : ""));
        KestroSDK::Instance()->UpdateUserInfo(nullptr);
    } else {
        Log::printc("Kestro LevelReward Back Fails");
    }
}

// The pop-up closes first, so it goes away even when no star is wired. The target is set before
// the flight starts, and is null when its object is gone.
void GameWinPanel::FlyStarTo(const eng::Handle<eng::GameObject>& popup, const eng::Handle<eng::GameObject>& target) {
    if (auto* o = popup.Get()) o->SetActive(false);
    eng::GameObject* star = starEffect.Get();
    if (!star) return;
    star->SetActive(true);
    if (auto* move = star->GetComponent<MoveCtrl>()) {
        eng::GameObject* to = target.Get();
        move->SetTarget(to ? &to->transform() : nullptr);
        move->FlyTarget(0);
    }
}

void GameWinPanel::OnCloseMoneyEffect() { FlyStarTo(moneyEffect, moneyTarget); }

void GameWinPanel::OnCloseGoldEffect() { FlyStarTo(goldEffect, goldTarget); }

void GameWinPanel::OnClickNext() {
    const int32_t i = GameController::CurrentLevelIndex();
    Log::printc("next lv", i);
    if (IsLuckyRollLevel(i)) {
        if (auto* animator = winAni.Get()) animator->gameObject().SetActive(false);
        GameController::ShowLuckyRoll();
    } else {
        GameController::ShowNextLevel();
    }
}
