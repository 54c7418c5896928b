// A recording sees the window's input calls and not the bot's; a replay's Apply makes
// them again with the same effect on the UI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputSystem.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"

namespace {

// Plays the bot: taps from inside the frame every tenth frame.
class FrameTapper : public eng::Component {
public:
    void Update() override {
        if (++frames_ % 10 == 0) engine().Get<eng::InputSystem>().Tap({100, 100});
    }

private:
    int frames_ = 0;
};

struct Session {
    eng::Engine engine{eng::EngineOptions{}};
    std::vector<std::string> log;
    Session() {
        auto* canvas = engine.CreateGameObject("c");
        canvas->AddComponent<eng::RectTransform>();
        canvas->AddComponent<eng::Canvas>();
        auto* zone = engine.CreateGameObject("zone", &canvas->transform());
        zone->AddComponent<eng::RectTransform>()->Stretch();
        zone->AddComponent<eng::UiImage>();
        auto* events = zone->AddComponent<eng::UiPointerEvents>();
        auto note = [this](const char* what) {
            return [this, what](const eng::PointerEventData& e) {
                log.push_back(std::string(what) + std::to_string(e.pointerId) + "@" +
                              std::to_string(static_cast<int>(e.position.x)) + "," +
                              std::to_string(static_cast<int>(e.position.y)) + " f" +
                              std::to_string(engine.time().frameCount()));
            };
        };
        events->onDown = note("down");
        events->onUp = note("up");
        engine.CreateGameObject("bot")->AddComponent<FrameTapper>();
    }
};

// What the window's event pump does before frame `frame` of the session.
void WindowCalls(eng::InputSystem& input, int frame) {
    switch (frame) {
        case 3:
            input.MouseMove({400, 500});
            input.MouseDown({400, 500});
            break;
        case 5:
            input.MouseUp({410, 505});
            break;
        case 12:
            input.SpaceDown();
            input.SpaceDown();
            break;  // with a key repeat
        case 14:
            input.SetFocus(false);
            break;  // Space still held
        case 15:
            input.SetFocus(true);
            input.TouchDown(1, {50, 60});
            break;
        case 18:
            input.TouchMove(1, {55, 66});
            input.TouchUp(1, {55, 66});
            break;
        default:
            break;
    }
}

}  // namespace

TEST(InputRecordingTest, TheWindowsCallsAreRecordedAndApplyMakesThemAgain) {
    std::vector<std::vector<eng::RecordedInput>> perFrame;
    Session recorded;
    {
        auto& input = recorded.engine.Get<eng::InputSystem>();
        std::vector<eng::RecordedInput> pending;
        input.SetExternalTap([&](const eng::RecordedInput& in) { pending.push_back(in); });
        for (int f = 0; f < 25; ++f) {
            {
                const eng::InputSystem::ExternalScope external(input);
                WindowCalls(input, f);
            }
            perFrame.push_back(pending);
            pending.clear();
            recorded.engine.Frame(1.0f / 60);
        }
    }
    // The bot's taps (from inside frames) are not in the recording; the window's all are.
    size_t calls = 0;
    for (const auto& f : perFrame) calls += f.size();
    EXPECT_EQ(calls, 10u);
    EXPECT_EQ(perFrame[12].size(), 2u);  // the repeat too: the input system drops it itself
    EXPECT_EQ(perFrame[14], (std::vector<eng::RecordedInput>{
                                {eng::RecordedInputKind::FocusLost, 0, 100, 100}}));  // where the bot last tapped

    Session replayed;
    auto& input = replayed.engine.Get<eng::InputSystem>();
    for (int f = 0; f < 25; ++f) {
        for (const auto& in : perFrame[static_cast<size_t>(f)]) input.Apply(in);
        replayed.engine.Frame(1.0f / 60);
    }
    EXPECT_GE(recorded.log.size(), 8u);  // the window's presses and the bot's taps
    EXPECT_EQ(replayed.log, recorded.log);
    EXPECT_EQ(replayed.engine.focused(), recorded.engine.focused());
}
