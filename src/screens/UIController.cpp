/*
 * Drives the level display from the player's events and shows or hides the panels around it. Init
 * sets the labels, reward icon, score and empty bar for a level; the handlers subscribed in
 * OnEnable then reveal the score and move the bar. The bar is computed from the platform total
 * stored by Init, so Init has to run again for each new level.
 */
#include "screens/UIController.h"

#include <string>

#include "gameplay/GameController.h"
#include "gameplay/Platform.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/audio/AudioController.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "screens/GameOverPanel.h"
#include "screens/GameWinPanel.h"
#include "screens/LuckyRollCtrl.h"
#include "screens/MainMenu.h"

// Without a player at this moment nothing is subscribed, and setting playerController later does
// not make up for it until the next enable.
void UIController::OnEnable() {
    PlayerController* p = playerController.Get();
    if (!p) return;
    p->OnPlayerDestructPlatform.Add(this, [this](Platform* platform) { OnPlayerDestructPlatform(platform); });
    p->OnGameStarted.Add(this, [this] { OnGameStarted(); });
    // Remembers which player was subscribed, so OnDisable unsubscribes from that one even if
    // playerController has been changed since.
    subscribedTo_ = playerController;
}

void UIController::OnDisable() {
    if (PlayerController* p = subscribedTo_.Get()) {
        p->OnPlayerDestructPlatform.Remove(this);
        p->OnGameStarted.Remove(this);
    }
    subscribedTo_.Reset();
}

void UIController::Init(int32_t levelID, int32_t totalPlatforms, int32_t score) {
    totalPlatformsCount = totalPlatforms;
    if (eng::UiText* t = currentLevelText.Get()) t->text = std::to_string(levelID);
    if (eng::UiText* t = nextLevelText.Get()) t->text = std::to_string(levelID + 1);
    // Both icons are cleared first, because the previous level may have left one on; at most one
    // is shown below.
    SetShown(levelMoneyObj, false);
    SetShown(levelGoldObj, false);
    const int32_t id = KestroHelper::GetRewardID(levelID);
    // An id the table does not hold (a table shorter than the rules expect) shows no icon.
    if (id > 0 && static_cast<size_t>(id) <= DataMgr::s_RewardPoolList.size()) {
        // Reward ids count from 1 and the list from 0, so id 3 reads entry 2. With 24 entries, id
        // 24 is the last that passes the check above.
        if (DataMgr::s_RewardPoolList[static_cast<size_t>(id - 1)].IsMoney())
            SetShown(levelMoneyObj, true);
        else
            SetShown(levelGoldObj, true);
    }
    if (eng::UiText* t = scoreText.Get()) t->text = std::to_string(score);
    if (eng::UiImage* img = levelProgressImage.Get()) img->SetFillAmount(0.0f);
}

void UIController::OnGameStarted() {
    if (eng::UiText* t = scoreText.Get()) t->gameObject().SetActive(true);
    SetShown(levelProgressObj, true);
    if (MainMenu* menu = mainMenu.Get()) menu->OnGameStarted();
}

void UIController::OnPlayerDestructPlatform(Platform* platform) {
    // The total is checked to avoid dividing by zero. When the bar is skipped, the score below is
    // still refreshed.
    if (platform && totalPlatformsCount > 0) {
        // The bar fills as the index falls: with 40 platforms, index 30 gives 1 - 30/40 = 0.25 and
        // index 0 gives a full bar. The casts keep the division from being cut to a whole number.
        if (eng::UiImage* img = levelProgressImage.Get())
            img->SetFillAmount(1.0f -
                               static_cast<float>(platform->platformIndex) / static_cast<float>(totalPlatformsCount));
    }
    if (eng::UiText* t = scoreText.Get()) t->text = std::to_string(GameController::Score());
}

void UIController::ShowGameOverPanel() {
    eng::GameObject* panel = gameOverPanel.Get();
    if (!panel) return;
    panel->SetActive(true);
    // A panel object without this component is still shown; only the continue step is left out.
    if (GameOverPanel* p = panel->GetComponent<GameOverPanel>()) p->ShowContinue();
}

void UIController::DisableGameOverPanel() { SetShown(gameOverPanel, false); }

void UIController::ShowWinPanel() {
    eng::GameObject* panel = winPanel.Get();
    if (!panel) return;
    panel->SetActive(true);
    if (GameWinPanel* p = panel->GetComponent<GameWinPanel>()) p->UpdateUI();
}

void UIController::ShowHowToWin() {
    engine().Get<eng::AudioController>().PlayButtonSound();
    SetShown(howWinObj, true);
}

void UIController::CloseHowToWin() {
    engine().Get<eng::AudioController>().PlayButtonSound();
    SetShown(howWinObj, false);
}

void UIController::ShowRatingPanel() { SetShown(ratingPanel, true); }

void UIController::ShowLuckyRoll(bool bShow) {
    if (LuckyRollCtrl* roll = luckyRollObj.Get()) roll->gameObject().SetActive(bShow);
}

// Does nothing when the handle yields no object, so callers need no check of their own.
void UIController::SetShown(const eng::Handle<eng::GameObject>& h, bool on) {
    if (eng::GameObject* o = h.Get()) o->SetActive(on);
}
