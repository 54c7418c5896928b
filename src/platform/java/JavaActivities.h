#pragma once
// The Java side's own screens — activities on the phone: a full-screen ad, the cash SDK's
// cash-out, detail and slot screens. While one is up the game does not have the focus,
// and it gets the focus back when the last one closes, in the window and headless alike,
// so the components' OnApplicationFocus handlers run as they would on the phone.
//
// The change reaches the components at the start of the next frame (before Update), as
// the phone's engine delivers pause and resume, never inside the call that opened or
// closed the screen; a screen opened and closed within one frame changes nothing.
// Window focus events still reach the engine directly.
//
//   engine.Get<eng::JavaActivities>().Opened();   ...   .Closed();
#include <memory>

namespace eng {

class Engine;

class JavaActivities {
public:
    explicit JavaActivities(Engine& engine);
    ~JavaActivities();
    JavaActivities(const JavaActivities&) = delete;
    JavaActivities& operator=(const JavaActivities&) = delete;

    void Opened();
    void Closed();
    int open() const { return open_; }

private:
    void Apply();

    Engine& engine_;
    int open_ = 0;
    bool gaveFocus_ = true;  // what this facility last told the engine
    // Shared with the frame hook: this facility (null once it is gone), and whether a screen
    // opened or closed since the hook last applied the focus.
    struct Cell {
        JavaActivities* self;
        bool changed;
    };
    std::shared_ptr<Cell> cell_;
};

}  // namespace eng
