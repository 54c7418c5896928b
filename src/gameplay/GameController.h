#pragma once
// The conductor of one level. When the game scene starts it reads the saved progress,
// fetches the level, has the tower built, places the ball and sets up the HUD, the camera
// and the background. It owns the running and the best score and is the one place where
// a run ends: game over, win or revive; replay and next level reload the game scene. It
// also opens a few panels on behalf of other screens, and sends the run's statistics.
//
// Stored progress (key-value store, int): "playerScore" (score carried into the next
// level; the score at a win, 0 at a game over), "playerBestScore", "lastLevel" (index of
// the level to play next).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/scene/Material.h"
#include "platform/audio/AudioSettings.h"

namespace eng {
class ParticleEffect;
}

class CameraFollow;
class GradientBackground;
class LevelController;
class LevelDatabase;
class PlayerController;
class ProjectData;
class UIController;

class GameController : public eng::Component {
public:
    static constexpr int32_t PLATFORMS_ON_START = 20;
    static constexpr const char* CURRENT_SCORE_PREFS_NAME = "playerScore";
    static constexpr const char* BEST_SCORE_PREFS_NAME = "playerBestScore";
    static constexpr const char* LAST_LEVEL_PREFS_NAME = "lastLevel";
    static constexpr const char* PLATFORM_POOL_NAME = "Platform";
    static constexpr const char* GAME_SCENE_NAME = "Game";
    static constexpr float SCENE_FADE_SECONDS = 0.35f;
    static constexpr int32_t ACTIVE_USER_LEVEL_INDEX = 49;

    // The controller of the newest game scene.
    static inline eng::Handle<GameController> instance;

    // --- scene references ---
    int32_t startLevel = -1;  // authoring override: play this index (and do not save it)
    eng::Handle<PlayerController> playerController;
    eng::Handle<LevelController> levelController;
    eng::Handle<CameraFollow> cameraFollow;
    eng::Handle<GradientBackground> gradientBackground;
    eng::Handle<UIController> uiController;
    ProjectData* projectData = nullptr;
    eng::AudioSettings audioSettings;
    LevelDatabase* levelDatabase = nullptr;
    std::shared_ptr<eng::Material> defaultPlatformMaterial;
    std::shared_ptr<eng::Material> obstaclePlatformMaterial;
    eng::Handle<eng::ParticleEffect> winParticle;

    // --- run-time state ---
    int32_t score = 0;
    int32_t bestScore = 0;
    int32_t currentLevelIndex = 0;

    // --- static accessors (of the instance; 0 / null when there is none) ---
    static int32_t Score();
    static void SetScore(int32_t value);
    static int32_t BestScore();
    static int32_t CurrentLevelIndex();
    static std::shared_ptr<eng::Material> DefaultPlatformMaterial();
    static std::shared_ptr<eng::Material> ObstaclePlatformMaterial();

    // --- instance operations ---
    void ReplayLevelButton();
    void ReviveAdsButton();

    // --- static operations, acting on the instance ---
    static void GameOver();
    static void WinGame();
    static void Revive();
    static void ReviveByAds();
    static void ShowNextLevel();
    static void ShowLuckyRoll();
    static void ShowDailyReward(bool bShow);
    static void ShowRatingPanel();

    // The level start ran and found a level to play.
    bool levelStarted() const { return levelStarted_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void StartLevel();
    static void Upload103(const char* operationCode, const std::string& statisticsObject, const std::string& entrance,
                          const std::string& tab);
    std::string LevelNumberText() const;
    bool levelStarted_ = false;
};
