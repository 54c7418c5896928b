#include "scenes/StartScene.h"

#include "app/GameMain.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"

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
        e.CreateGameObject("StartSceneLoader")->AddComponent<StartSceneLoader>();
    });
}
