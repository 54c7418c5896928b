/*
 * Gathers a snapshot of the game as JSON, joining live scene and player state with values from the
 * key-value store. The stored figures are filled in whatever scene is active, with defaults for
 * absent keys.
 */
#include "harness/PageState.h"

#include "cashsdk/KestroSDK.h"
#include "gameplay/GameController.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"
#include "scenes/StartScene.h"

nlohmann::json BuildPageState(eng::Engine& engine, uint64_t framesDrawn) {
    const eng::KeyValueStore& store = engine.store();
    const std::string& scene = engine.scenes().activeScene();
    nlohmann::json s;
    s["scene"] = scene;
    const PlayerController* player = PlayerController::instance.Get();
    const bool playing = scene == kGameSceneName && player && player->IsGameStarted();
    s["playing"] = playing;
    // Counts from one, so index 0 reads as level 1 and 0 is left to mean that no game is being
    // played.
    s["level"] = playing ? GameController::CurrentLevelIndex() + 1 : 0;
    s["last_level"] = store.GetInt(GameController::LAST_LEVEL_PREFS_NAME, 0);
    s["cash"] = store.GetString(KestroSDK::KeyLocalKestroCash, "0");
    s["coins"] = store.GetInt(KestroSDK::KeyLocalKestroCoin, 0);
    s["best_score"] = store.GetInt("playerBestScore", 0);
    s["frames"] = framesDrawn;
    return s;
}
