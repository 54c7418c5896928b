/*
 * Runs a level from scene start to outcome around a static handle, through which callers without a
 * reference reach the current controller. Awake reads the stored scores; StartLevel then settles
 * the level index, creates the ring pool and initialises tower, player, HUD and camera in that
 * order. GameOver and WinGame write the outcome to the key-value store, and the next game scene
 * reads it back from there, which is why replay and next level can share one reload. A revive goes
 * on in the same scene instead.
 */
#include "gameplay/GameController.h"

#include "ads/AdCtrl.h"
#include "economy/PropCtrl.h"
#include "gameplay/CameraFollow.h"
#include "gameplay/GradientBackground.h"
#include "gameplay/Level.h"
#include "gameplay/LevelColorPreset.h"
#include "gameplay/LevelController.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/LevelPlatformType.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ProjectData.h"
#include "platform/core/PoolManager.h"
#include "platform/core/SceneManager.h"
#include "platform/scene/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/audio/AudioController.h"
#include "platform/store/KeyValueStore.h"
#include "screens/GameOverPanel.h"
#include "screens/RewardDailyCtrl.h"
#include "screens/UIController.h"
#include "services/CompanySDKInterfaces.h"
#include "platform/base/Saturating.h"
#include "services/StatisticEvents.h"

// --- static accessors ---

int32_t GameController::Score() {
    const GameController* g = instance.Get();
    return g ? g->score : 0;
}

// Changes the running score in memory only; the store sees it when the level is won.
void GameController::SetScore(int32_t value) {
    if (GameController* g = instance.Get()) g->score = value;
}

int32_t GameController::BestScore() {
    const GameController* g = instance.Get();
    return g ? g->bestScore : 0;
}

int32_t GameController::CurrentLevelIndex() {
    const GameController* g = instance.Get();
    return g ? g->currentLevelIndex : 0;
}

std::shared_ptr<eng::Material> GameController::DefaultPlatformMaterial() {
    const GameController* g = instance.Get();
    return g ? g->defaultPlatformMaterial : nullptr;
}

std::shared_ptr<eng::Material> GameController::ObstaclePlatformMaterial() {
    const GameController* g = instance.Get();
    return g ? g->obstaclePlatformMaterial : nullptr;
}

// --- lifecycle ---

void GameController::Awake() {
    // Both scores are read here, before Start, because StartLevel hands the score to the HUD.
    instance = eng::MakeHandle(this);
    eng::KeyValueStore& store = engine().store();
    score = store.GetInt(CURRENT_SCORE_PREFS_NAME, 0);
    bestScore = store.GetInt(BEST_SCORE_PREFS_NAME, 0);
}

void GameController::OnDestroy() {
    // A newer controller may already have taken the handle when this one is destroyed; without the
    // test, the old one would clear the new one's entry.
    if (instance.Is(this)) instance.Reset();
}

void GameController::Start() { StartLevel(); }

void GameController::StartLevel() {
    eng::Engine& e = engine();
    eng::KeyValueStore& store = e.store();

    e.Get<eng::AudioController>().PlayRandomMusic();

    const int32_t saved = store.GetInt(LAST_LEVEL_PREFS_NAME, 0);
    store.SetInt(LAST_LEVEL_PREFS_NAME, saved);
    currentLevelIndex = saved;
    // The override comes after the stored index is written back, so it is not saved at the start.
    // A win still counts from it: with startLevel 5, WinGame stores 6.
    if (startLevel >= 0) currentLevelIndex = startLevel;

    if (!levelDatabase) {
        e.log().Error("GameController: the game scene has no level database; nothing to play");
        return;
    }
    // GetLevel refuses negative indices too (a stored value the game never writes).
    Level* level = levelDatabase->GetLevel(currentLevelIndex);
    // An index without a level, such as the one stored after winning the last level, restarts at
    // level 0. The 0 is stored as well, so the next scene does not ask for the absent level again.
    if (!level) {
        currentLevelIndex = 0;
        level = levelDatabase->GetLevel(0);
        store.SetInt(LAST_LEVEL_PREFS_NAME, 0);
    }
    // One null test covers the level, its platform type and the template. Past the return below,
    // level is known to be set, so later uses need no check.
    eng::GameObject* ringTemplate =
        level && level->levelPlatformType ? level->levelPlatformType->ringTemplate.Get() : nullptr;
    if (!ringTemplate) {
        e.log().Error(level ? "GameController: the level's ring template is missing; nothing to play"
                            : "GameController: the level database has no level; nothing to play");
        return;
    }

    // The rings of the last level are reset and used again (see PoolManager).
    e.pools().CreatePool(PLATFORM_POOL_NAME, *ringTemplate, PLATFORMS_ON_START, 1, nullptr, true);

    LevelController* lc = levelController.Get();
    if (lc) {
        lc->Init(PLATFORM_POOL_NAME, level, currentLevelIndex);
        lc->SpawnPlatforms(PLATFORMS_ON_START);
    }
    if (PlayerController* p = playerController.Get()) p->Init();
    // The HUD gets the level number counted from 1, so index 0 is passed as 1, the same number
    // LevelNumberText puts in the statistics.
    if (UIController* ui = uiController.Get()) ui->Init(currentLevelIndex + 1, level->RowCount(), score);

    eng::Camera* camera = eng::Camera::Main(e);
    if (camera && projectData && projectData->isOrthographicCamera) camera->orthographic = true;
    if (const LevelColorPreset* preset = level->levelColorPreset) {
        if (GradientBackground* bg = gradientBackground.Get())
            bg->SetColor(preset->cameraStartColor, preset->cameraEndColor);
        if (camera) camera->backgroundColor = preset->cameraStartColor;
    }
    if (CameraFollow* follow = cameraFollow.Get()) follow->Init();
    // Reached only when a level and its ring template were found; the early returns above leave
    // the flag false.
    levelStarted_ = true;
}

// --- statistics ---

void GameController::Upload103(const char* operationCode, const std::string& statisticsObject,
                               const std::string& entrance, const std::string& tab) {
    CompanySDKInterfaces::Statistics::Upload103Statistics(0, operationCode, statisticsObject, entrance, tab);
}

std::string GameController::LevelNumberText() const { return std::to_string(currentLevelIndex + 1); }

// --- run outcomes ---

void GameController::GameOver() {
    GameController* g = instance.Get();
    if (!g) return;
    Upload103(StatisticEvents::GAME_FAIL, g->LevelNumberText(), GameOverPanel::sNothanks ? "2" : "1",
              std::to_string(PropCtrl::s_LoginDays));
    eng::KeyValueStore& store = g->engine().store();
    // An equal score writes nothing. A win does not make this comparison: its score is carried
    // into the next level and meets the best score at a later game over.
    if (g->score > g->bestScore) {
        g->bestScore = g->score;
        store.SetInt(BEST_SCORE_PREFS_NAME, g->bestScore);
    }
    PropCtrl::UpdateMaxScore(g->score);
    // Only the stored score is cleared, so a new scene begins at 0. The running score is left
    // alone here, so a revived run can go on with it, and a win after that stores it again.
    store.SetInt(CURRENT_SCORE_PREFS_NAME, 0);
    if (UIController* ui = g->uiController.Get()) ui->ShowGameOverPanel();
}

void GameController::WinGame() {
    GameController* g = instance.Get();
    if (!g) return;
    Upload103(StatisticEvents::GAME_WIN, g->LevelNumberText(), "", std::to_string(PropCtrl::s_LoginDays));
    // Index 49 is level number 50, and the event is sent only if it is won while the login-day
    // count is still 1.
    if (g->currentLevelIndex == ACTIVE_USER_LEVEL_INDEX && PropCtrl::s_LoginDays == 1)
        CompanySDKInterfaces::BuySDK::AFStaitistic("", "", StatisticEvents::ACTIVE_USER);
    PropCtrl::AddLevelCount();
    PropCtrl::UpdateMaxScore(g->score);
    eng::Engine& e = g->engine();
    e.Get<eng::AudioController>().PlaySound(g->audioSettings.winClip, 1.0f);
    // Awake and StartLevel of the next scene read these two values back: winning index 6 with 340
    // points makes it start index 7 with 340. The increment saturates, so the largest index does
    // not wrap to a negative one.
    e.store().SetInt(CURRENT_SCORE_PREFS_NAME, g->score);
    e.store().SetInt(LAST_LEVEL_PREFS_NAME, eng::SaturatingIncrement(g->currentLevelIndex));
    if (eng::ParticleEffect* p = g->winParticle.Get()) {
        p->gameObject().SetActive(true);
        p->Play();
    }
    if (UIController* ui = g->uiController.Get()) ui->ShowWinPanel();
}

void GameController::ReviveByAds() {
    eng::Engine::Current().Get<eng::AudioController>().PlayButtonSound();
    // The completion reaches the controller of the scene that is current when the video
    // ends; a video that outlives its scene revives nothing.
    AdCtrl::Instance()->ShowContinueAds([] {
        if (GameController* g = instance.Get()) g->ReviveAdsButton();
    });
}

// Runs once the video's completion arrives. It sends the statistic and counts the revive even when
// there is no player controller to bring back.
void GameController::ReviveAdsButton() {
    Upload103(StatisticEvents::GAME_RELIVE, LevelNumberText(), "", std::to_string(PropCtrl::s_LoginDays));
    PropCtrl::AddReviveCount();
    if (PlayerController* p = playerController.Get()) p->Revive();
}

// Only closes the game-over panel; counting the revive and calling the player's Revive are done in
// ReviveAdsButton.
void GameController::Revive() {
    GameController* g = instance.Get();
    if (!g) return;
    if (UIController* ui = g->uiController.Get()) ui->DisableGameOverPanel();
}

void GameController::ReplayLevelButton() {
    eng::Engine& e = engine();
    e.Get<eng::AudioController>().PlayButtonSound();
    // No level is passed on, since the reloaded scene takes it from the store: the same index
    // after a game over, the next one after a win. The ad call below gets no completion callback,
    // so the load does not wait for one.
    e.scenes().LoadScene(GAME_SCENE_NAME, SCENE_FADE_SECONDS);
    AdCtrl::Instance()->HandleAdInWinDialog(nullptr);
}

void GameController::ShowNextLevel() {
    if (GameController* g = instance.Get()) g->ReplayLevelButton();
}

void GameController::ShowLuckyRoll() {
    GameController* g = instance.Get();
    if (UIController* ui = g ? g->uiController.Get() : nullptr) ui->ShowLuckyRoll(true);
}

void GameController::ShowDailyReward(bool bShow) {
    GameController* g = instance.Get();
    UIController* ui = g ? g->uiController.Get() : nullptr;
    RewardDailyCtrl* daily = ui ? ui->rewardDailyCtrl.Get() : nullptr;
    if (!daily) return;
    // The panel is made active before its contents are updated, and hiding it skips the update.
    daily->gameObject().SetActive(bShow);
    if (bShow) daily->UpdateUI();
}

void GameController::ShowRatingPanel() {
    GameController* g = instance.Get();
    if (UIController* ui = g ? g->uiController.Get() : nullptr) ui->ShowRatingPanel();
}
