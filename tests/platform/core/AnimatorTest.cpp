// The animator keeps which state is current by name: playing, transitions (also to a
// state added only later), events that change or restart the state, and duplicate names.
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/core/Animator.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AnimatorTest : public EngineTest {
protected:
    eng::Animator* anim = engine.CreateGameObject("animated")->AddComponent<eng::Animator>();
    std::vector<std::string> fired;
    void Event(const std::string& state, float time, const std::string& name) {
        anim->AddEvent(state, time, [this, name] { fired.push_back(name); });
    }
};

TEST_F(AnimatorTest, PlaysTheNamedStateAndTransitionsFollowTheirParameter) {
    anim->AddState("idle", 1.0f, true);
    anim->AddState("down", 0.5f);
    anim->AddTransition("idle", "down", "Down", true);
    anim->AddTransition("down", "idle", "Down", false);
    Frames(6);
    EXPECT_EQ(anim->currentState(), "idle");
    EXPECT_NEAR(anim->normalizedTime(), 6 * kFrame, 1e-5f);
    anim->SetBool("Down", true);
    EXPECT_EQ(anim->currentState(), "down");
    EXPECT_EQ(anim->stateTime(), 0.0f);
    Frames(15);
    EXPECT_NEAR(anim->normalizedTime(), 15 * kFrame / 0.5f, 1e-5f);
    EXPECT_FALSE(anim->finished());
    Frames(16);
    EXPECT_TRUE(anim->finished());  // not looping
    anim->SetBool("Down", false);
    EXPECT_EQ(anim->currentState(), "idle");
    EXPECT_FALSE(anim->finished());  // looping
    anim->Play("down");
    EXPECT_EQ(anim->currentState(), "down");
    EXPECT_EQ(anim->normalizedTime(), 0.0f);
    anim->Play("missing");  // refused: the state stays
    EXPECT_EQ(anim->currentState(), "down");
}

TEST_F(AnimatorTest, ATransitionToAStateAddedLaterWaitsForIt) {
    anim->AddState("idle", 1.0f, true);
    anim->AddTransition("idle", "late", "Go", true);
    anim->SetBool("Go", true);
    EXPECT_EQ(anim->currentState(), "late");
    Frames(3);  // no such state yet: nothing runs
    EXPECT_EQ(anim->stateTime(), 0.0f);
    EXPECT_EQ(anim->normalizedTime(), 0.0f);
    EXPECT_TRUE(anim->finished());
    anim->AddState("late", 2.0f);
    Event("late", 0.0f, "late start");
    Frames(3);
    EXPECT_NEAR(anim->stateTime(), 3 * kFrame, 1e-6f);
    EXPECT_NEAR(anim->normalizedTime(), 3 * kFrame / 2.0f, 1e-5f);
    EXPECT_EQ(fired, std::vector<std::string>{"late start"});
}

TEST_F(AnimatorTest, TheFirstStateOfANameIsTheOneThatRuns) {
    anim->AddState("pop", 0.5f);
    anim->AddState("pop", 4.0f, true);  // a second state of the same name is never current
    anim->AddState("other", 1.0f);
    Frames(30);
    EXPECT_TRUE(anim->finished());
    anim->Play("other");
    anim->Play("pop");
    Frames(15);
    EXPECT_NEAR(anim->normalizedTime(), 15 * kFrame / 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, AnEventThatChangesTheStateEndsTheOldStatesEventsARestartDoesNot) {
    anim->AddState("a", 1.0f);
    anim->AddState("b", 1.0f);
    Event("a", 0.0f, "a0");
    anim->AddEvent("a", 0.0f, [this] { anim->Play("b"); });
    Event("a", 0.0f, "a0 after the change");
    Frames(1);
    EXPECT_EQ(fired, std::vector<std::string>{"a0"});
    EXPECT_EQ(anim->currentState(), "b");

    // Played again from an event, the same state keeps firing this update's events.
    fired.clear();
    anim->AddState("loop", 0.1f, true);
    Event("loop", 0.0f, "l0");
    anim->AddEvent("loop", 0.0f, [this] {
        anim->Play("loop");
        // An event may add states (the list may move): the update carries on safely.
        for (int i = 0; i < 40; ++i) anim->AddState("extra" + std::to_string(i), 1.0f);
    });
    Event("loop", 0.0f, "l0 after the restart");
    anim->Play("loop");
    Frames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"l0", "l0 after the restart"}));
    EXPECT_EQ(anim->currentState(), "loop");
}

}  // namespace
