#pragma once
// The in-game overlay: the current and next level numbers with the progress bar between
// them, the score, the icon of the level's reward, and the switches of the panels that
// open over the game (game over, win, how-to-win help, rating, lucky roll, daily tasks).
// It follows the run through the ball's events and is driven by the game flow.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class GameObject;
class UiImage;
class UiText;
}  // namespace eng

class LuckyRollCtrl;
class MainMenu;
class Platform;
class PlayerController;
class RewardDailyCtrl;

class UIController : public eng::Component {
public:
    // --- scene references ---
    eng::Handle<PlayerController> playerController;
    eng::Handle<eng::UiText> currentLevelText;
    eng::Handle<eng::UiText> nextLevelText;
    eng::Handle<eng::UiImage> levelProgressImage;
    eng::Handle<eng::UiText> scoreText;
    eng::Handle<eng::GameObject> levelProgressObj;
    eng::Handle<eng::GameObject> levelMoneyObj;
    eng::Handle<eng::GameObject> levelGoldObj;
    eng::Handle<eng::GameObject> gameOverPanel;
    eng::Handle<eng::GameObject> winPanel;
    eng::Handle<eng::GameObject> howWinObj;
    eng::Handle<eng::GameObject> ratingPanel;
    eng::Handle<LuckyRollCtrl> luckyRollObj;
    eng::Handle<RewardDailyCtrl> rewardDailyCtrl;
    eng::Handle<MainMenu> mainMenu;

    // --- run-time ---
    int32_t totalPlatformsCount = 0;

    void Init(int32_t levelID, int32_t totalPlatforms, int32_t score);
    void OnGameStarted();
    void OnPlayerDestructPlatform(Platform* platform);
    void ShowGameOverPanel();
    void DisableGameOverPanel();
    void ShowWinPanel();
    void ShowHowToWin();
    void CloseHowToWin();
    void ShowRatingPanel();
    void ShowLuckyRoll(bool bShow);

    void OnEnable() override;
    void OnDisable() override;

private:
    static void SetShown(const eng::Handle<eng::GameObject>& h, bool on);
    eng::Handle<PlayerController> subscribedTo_;
};
