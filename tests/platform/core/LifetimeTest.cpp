// Late answers must never touch a view of an unloaded scene.
#include "support/EngineFixture.h"
#include "platform/core/Component.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TweenManager.h"

namespace {

class Panel : public eng::Component {
public:
    int refreshed = 0;
    eng::Routine Wait() {
        co_await eng::WaitForSeconds{1};
        ++refreshed;
    }
};

// The coroutine, the delayed call and the tween belong to the old panel and use it directly, so
// they must be dropped when the scene reload destroys it. The engine's own timer outlives the
// panel and therefore goes through a handle.
TEST(LifetimeTest, AnswersAfterASceneReloadReachOnlyLiveViews) {
    eng::Engine engine;
    int balance = 0;  // process-long state
    engine.scenes().Register("Game", [](eng::Engine& e) { e.CreateGameObject("panel")->AddComponent<Panel>(); });
    engine.scenes().LoadSceneNow("Game");
    auto* panel = engine.Find("panel")->GetComponent<Panel>();
    eng::Handle<Panel> view = eng::MakeHandle(panel);
    panel->StartCoroutine(panel->Wait());
    panel->Invoke(
        "late", [panel] { ++panel->refreshed; }, 1.0f);
    engine.tweens().MoveX(panel->transform(), 3, 1).OnComplete([panel] { ++panel->refreshed; });
    // The request's answer comes back later through a process-long timer.
    engine.ScheduleCall(1.0, [&balance, view] {
        ++balance;
        if (auto* p = view.Get()) ++p->refreshed;
    });

    engine.scenes().LoadScene("Game");
    engine.RunHeadless(2);

    // The count of 1 proves that the timer did run after the reload; only its access to the old
    // panel was skipped.
    EXPECT_EQ(balance, 1);
    EXPECT_EQ(view.Get(), nullptr);
    auto* fresh = engine.Find("panel")->GetComponent<Panel>();
    // Anything but 0 would mean that an old answer reached the new panel.
    EXPECT_EQ(fresh->refreshed, 0);
    EXPECT_EQ(engine.routines().activeCount(), 0u);
    EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

}  // namespace
