#include "harness/RunSummary.h"

#include <iostream>

#include "economy/PropCtrl.h"
#include "cashsdk/KestroSDK.h"
#include "gameplay/GameController.h"
#include "gameplay/PlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "scenes/StartScene.h"
#include "platform/core/Engine.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/java/standins/JavaSide.h"
#include "services/StatisticEvents.h"
#include "platform/store/KeyValueStore.h"

namespace {

// Gives 0 when the Java side is absent or not installed, so callers need no test of their own.
int Operations(eng::Engine& e, const char* op) {
    auto* side = e.Find<eng::JavaSide>();
    return side && side->installed() ? side->statistics().operations(op) : 0;
}

}  // namespace

int LevelsWonThisRun(eng::Engine& engine) { return Operations(engine, StatisticEvents::GAME_WIN); }

nlohmann::json BuildRunSummary(eng::Engine& e, const eng::SimulatedAdNetwork* net, double wallSeconds) {
    nlohmann::json s;
    // While changes wait to be committed, the figures read from the store are those on
    // disk: a summary never reports progress that a relaunch would not find.
    const eng::KeyValueStore& store = e.store();
    // A store with an empty path has no file to prefer, so its current values are reported even
    // while changes are uncommitted.
    const bool waiting = store.uncommitted() > 0 && !store.path().empty();
    const auto number = [&](const char* key) { return waiting ? store.CommittedInt(key) : store.GetInt(key); };
    s["levels_won"] = LevelsWonThisRun(e);
    s["deaths"] = Operations(e, StatisticEvents::GAME_FAIL);
    s["revives"] = Operations(e, StatisticEvents::GAME_RELIVE);
    s["score"] = number("playerScore");
    s["best_score"] = number("playerBestScore");
    s["last_level"] = number("lastLevel");
    s["login_days"] = number("login_days");
    // The cash balance is text, so it cannot go through number(); both branches fall back to "0"
    // for a missing key.
    s["cash"] = waiting ? store.CommittedString(KestroSDK::KeyLocalKestroCash, "0")
                        : store.GetString(KestroSDK::KeyLocalKestroCash, "0");
    s["coins"] = number(KestroSDK::KeyLocalKestroCoin);
    int grants = 0, slots = 0, stats = 0;
    if (auto* side = e.Find<eng::JavaSide>(); side && side->installed()) {
        // Counts the entries in the account's ledger, not the amounts they hold.
        grants = static_cast<int>(side->cash().account().ledger.size());
        slots = side->cash().screensOpened(eng::javaside::OrboKestroSDKStandIn::Screen::Slot);
        stats = side->statistics().totalUploads();
    }
    s["rewards_granted"] = grants;
    nlohmann::json ads;
    ads["interstitial"] = 0;
    ads["rewarded"] = 0;
    if (net) {
        ads["interstitial"] = net->counters().interstitialsShown;
        ads["rewarded"] = net->counters().rewardedShown;
    }
    ads["slot"] = slots;
    s["ads_shown"] = ads;
    s["stats_events"] = stats;
    s["sim_seconds"] = e.time().realtimeSinceStartup();
    s["wall_seconds"] = wallSeconds;
    if (e.store().errorCount() > 0) s["store_errors"] = e.store().errorCount();
    return s;
}

int FinishHeadlessRun(eng::Engine& engine, const eng::SimulatedAdNetwork* ads, double wallSeconds) {
    auto& store = engine.store();
    // A last try for what the disk had no room for during the run.
    if (store.uncommitted() > 0) store.Retry();
    // Has to follow Retry: BuildRunSummary chooses between committed and current values by the
    // uncommitted count at this moment.
    std::cout << BuildRunSummary(engine, ads, wallSeconds).dump() << std::endl;
    // The count is read again because Retry may have brought it to zero. The message below goes to
    // stderr, which keeps stdout to the one JSON line.
    if (store.uncommitted() == 0) return 0;
    std::cerr << "zindle: " << store.uncommitted() << " changes to the progress could not be saved in "
              << store.path().string() << " (" << store.lastError() << "); the summary shows what is on disk.\n";
    return kExitUnsaved;
}

nlohmann::json BuildPageState(eng::Engine& engine, uint64_t framesDrawn) {
    const eng::KeyValueStore& store = engine.store();
    const std::string& scene = engine.scenes().activeScene();
    nlohmann::json s;
    s["scene"] = scene;
    const PlayerController* player = PlayerController::instance.Get();
    const bool playing = scene == kGameSceneName && player && player->IsGameStarted();
    s["playing"] = playing;
    // The index starts at 0 and the page counts from 1, so index 4 shows as level 5 and 0 is free
    // to mean no level in play.
    s["level"] = playing ? GameController::CurrentLevelIndex() + 1 : 0;
    // These are the store's current values, including changes not yet committed, unlike the
    // figures in BuildRunSummary.
    s["last_level"] = store.GetInt(GameController::LAST_LEVEL_PREFS_NAME, 0);
    s["cash"] = store.GetString(KestroSDK::KeyLocalKestroCash, "0");
    s["coins"] = store.GetInt(KestroSDK::KeyLocalKestroCoin, 0);
    s["best_score"] = store.GetInt("playerBestScore", 0);
    s["frames"] = framesDrawn;
    // Where the start control is while it shows, as fractions of the 9:16 picture from the
    // top left (a test taps there), else null.
    s["start"] = nullptr;
    // Left unset here; they are read only after ScreenRect has returned true.
    glm::vec2 mn, mx;
    if (const eng::GameObject* start = engine.Find("StartButton");
        start && start->activeInHierarchy() && engine.Get<eng::UiSystem>().ScreenRect(*start, mn, mx)) {
        const glm::vec2 c = (mn + mx) * 0.5f;
        // The rectangle's y grows upwards while the page counts from the top, hence the flip: a
        // centre at a quarter of the reference height gives 0.75.
        s["start"] = {c.x / eng::UiSystem::kReferenceWidth, 1.0f - c.y / eng::UiSystem::kReferenceHeight};
    }
    return s;
}
