// The animator keeps which state is current by name: playing, transitions (also to a
// state added only later), events that change or restart the state, and duplicate names.
#include <bit>
#include <cstdint>
#include <iterator>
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

// An update that only adds time (no event due, no loop end reached) must leave the state
// time and the events exactly as a full update does: against a model of one full update a
// frame, over frame lengths that vary (0, odd lengths, long frames), restarts mid-state,
// events at 0, at the loop's end, past it and past a state's end.
struct OneState {
    float length;
    bool loop;
    std::vector<float> events;
};

struct StateModel {
    OneState state;
    float time = 0;
    void Update(float dt, int frame, std::vector<std::string>& fired) {
        const float before = time;
        time += dt;
        float after = time;
        const bool wrapped = state.loop && state.length > 0 && after >= state.length;
        if (wrapped) after = state.length;
        for (size_t i = 0; i < state.events.size(); ++i) {
            const float t = state.events[i];
            if ((before == 0 && t == 0) || (t > before && t <= after))
                fired.push_back(std::to_string(i) + "@" + std::to_string(frame));
        }
        if (wrapped) time -= state.length;
    }
};

TEST_F(AnimatorTest, UpdatesThatOnlyAddTimeMatchFullUpdatesFrameByFrame) {
    const OneState cases[] = {
        {0.45f, true, {0.0f, 0.45f}},             // the ball's bounce and its two contacts
        {0.1f, true, {0.0f, 0.05f, 0.1f, 0.2f}},  // one past the end never fires
        {0.3f, false, {0.0f, 0.3f, 0.5f}},        // past the end of a state that stops
        {0.0f, true, {0.0f, 0.01f}},              // a loop of no length never wraps
        {0.25f, true, {}},
        {1.0f, false, {0.5f, 0.5f, 0.999f, 1.0f}},  // two at one time
    };
    // Two frames of no time in a row right after a restart: an event at 0 fires on both.
    const float lengths[] = {1.0f / 60.0f, 1.0f / 60.0f, 0.0f, 0.0f, 1.0f / 30.0f, 0.0071f, 0.25f, 1.0f / 60.0f};
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        eng::GameObject* owner = engine.CreateGameObject("case");
        eng::Animator* a = owner->AddComponent<eng::Animator>();
        const std::string name = "s" + std::to_string(c);
        a->AddState(name, cases[c].length, cases[c].loop);
        std::vector<std::string> got, want;
        int frame = 0;
        for (size_t i = 0; i < cases[c].events.size(); ++i)
            a->AddEvent(name, cases[c].events[i],
                        [&got, &frame, i] { got.push_back(std::to_string(i) + "@" + std::to_string(frame)); });
        StateModel model{cases[c]};
        for (frame = 1; frame <= 400; ++frame) {
            if (frame == 120 || frame == 202 || frame == 301) {
                a->Play(name);
                model.time = 0;
            }
            engine.Frame(lengths[static_cast<size_t>(frame) % std::size(lengths)]);
            model.Update(engine.time().deltaTime(), frame, want);
            ASSERT_EQ(std::bit_cast<uint32_t>(a->stateTime()), std::bit_cast<uint32_t>(model.time)) << frame;
        }
        EXPECT_EQ(got, want);
        if (!cases[c].events.empty()) {
            EXPECT_FALSE(want.empty());
        }
        engine.Destroy(owner);  // its events write to this case's lists
        engine.Frame(0.0f);
    }
}

}  // namespace
