#pragma once
// The ball's bounce animation as scene content: while the animator plays "Bounce" the
// model hops above the ball node along a parabola; the state's contact event (at its
// start) is where the ball meets the ring. In "Down" (the touch held) it stays on the node.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class Animator;
}

class BallBounce : public eng::Component {
public:
    static constexpr const char* BOUNCE_STATE = "Bounce";
    static constexpr const char* DOWN_STATE = "Down";
    static constexpr float BOUNCE_SECONDS = 0.45f;

    eng::Handle<eng::Animator> animator;
    float baseY = 0.0f;   // the model's local height when it touches the ring
    float height = 0.7f;  // top of the hop above baseY

    void LateUpdate() override;
};
