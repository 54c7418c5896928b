#pragma once
// Flies a reward icon on the screen to a target (a cash or coin counter under the same
// parent), then hides it and puts it back. Each FlyTarget starts a flight from oriPos; a
// flight still running goes on in parallel.
#include <functional>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace eng {
class Transform;
}

class MoveCtrl : public eng::Component {
public:
    static constexpr float SNAP_DISTANCE = 2.0f;
    static constexpr float STEP_FRACTION = 0.1f;
    static constexpr float HIDE_DELAY = 1.0f;

    glm::vec3 oriPos{0.0f};                 // start position (local)
    eng::Handle<eng::Transform> targetObj;  // where the icon flies to
    std::function<void()> callBack;         // run when a flight ends

    void SetTarget(eng::Transform* obj);
    void FlyTarget(float delay);
    void FlyTarget(float delay, std::function<void()> f);

private:
    eng::Routine Flight(float delay);
};
