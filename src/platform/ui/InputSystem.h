#pragma once
// Input from the window (mouse, touch, the Space key held as a touch, focus changes), or
// injected by tests and the bot with the same calls. Events are queued and dispatched to
// the UI system at the start of the next frame (before its physics steps), so a window, a
// bot and a test see them at the same point of the loop; DispatchPending() delivers them
// at once. Points are in reference units (see UiSystem::WindowToReference).
//
// The Space key presses the pointer kKeyPointer at the last mouse position (the screen
// centre before the mouse has moved). Losing the focus releases every held pointer, as a
// cancelled touch, before the focus change reaches the components.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/RecordedInput.h"

namespace eng {

class Engine;

class InputSystem {
public:
    explicit InputSystem(Engine& engine);
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void MouseDown(const glm::vec2& point);
    void MouseUp(const glm::vec2& point);
    void MouseMove(const glm::vec2& point);
    void TouchDown(int finger, const glm::vec2& point);
    void TouchUp(int finger, const glm::vec2& point);
    void TouchMove(int finger, const glm::vec2& point);
    void SpaceDown();
    void SpaceUp();
    void SetFocus(bool focused);

    // A tap: down and up at the same point (mouse pointer), queued like the rest.
    void Tap(const glm::vec2& point);

    // A session recording sees the window's calls: those made while an ExternalScope is
    // open (the window's event pump), not the bot's or a test's. A replay makes them again
    // with Apply.
    void SetExternalTap(std::function<void(const RecordedInput&)> tap) { tap_ = std::move(tap); }
    class ExternalScope {
    public:
        explicit ExternalScope(InputSystem& input) : input_(input) { input_.external_ = true; }
        ~ExternalScope() { input_.external_ = false; }
        ExternalScope(const ExternalScope&) = delete;
        ExternalScope& operator=(const ExternalScope&) = delete;

    private:
        InputSystem& input_;
    };
    void Apply(const RecordedInput& input);

    void DispatchPending();
    size_t pendingCount() const { return queue_.size(); }
    // Any pointer (mouse button, finger or Space) held, as dispatched so far.
    bool anyHeld() const { return held_ > 0; }
    const glm::vec2& mousePosition() const { return mouse_; }

private:
    enum class Kind { Down, Up, Move, Leave, Focus };
    struct Event {
        Kind kind;
        int pointer;
        glm::vec2 point;
        bool flag;
    };
    void Push(Kind k, int pointer, const glm::vec2& p, bool flag = false);
    void Note(RecordedInputKind kind, int finger, const glm::vec2& p) {
        if (external_ && tap_) tap_(RecordedInput{kind, finger, p.x, p.y});
    }

    Engine& engine_;
    std::vector<Event> queue_, dispatching_;
    std::vector<int> heldPointers_;
    glm::vec2 mouse_;
    glm::vec2 spacePoint_;
    bool spaceHeld_ = false;
    int held_ = 0;
    bool external_ = false;
    std::function<void(const RecordedInput&)> tap_;
};

}  // namespace eng
