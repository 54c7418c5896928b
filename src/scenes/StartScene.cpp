#include "scenes/StartScene.h"

#include "app/GameMain.h"
#include "gameplay/LevelAssets.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"

namespace {

// Moves on to the game scene once start-up has run (one frame later, at a frame boundary).
class StartSceneLoader : public eng::Component {
public:
    void Start() override {
        if (!GameMain::s_StartupError.empty()) return;  // a broken install: main reports it
        if (engine().scenes().Has(kGameSceneName))
            engine().scenes().LoadScene(kGameSceneName);
        else
            engine().log().Warning("Start scene: no game scene registered");
    }
};

}  // namespace

void RegisterStartScene(eng::Engine& engine) {
    engine.scenes().Register(kStartSceneName, [](eng::Engine& e) {
        e.CreateGameObject("GameMain")->AddComponent<GameMain>();
        // The level files ship with the game like the tables: a broken one stops start-up.
        if (GameMain::s_StartupError.empty() && !LevelAssets::EnsureLoaded())
            GameMain::s_StartupError = "The level data cannot be used: " + LevelAssets::Error();
        e.CreateGameObject("StartSceneLoader")->AddComponent<StartSceneLoader>();
    });
}
