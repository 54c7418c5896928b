#pragma once
// Keeps the camera a fixed height above the ball as it descends, blending towards it on
// every physics step, and freezes once the camera has come down to minYPosition. Nothing
// but drawing reads the camera: while visual work is skipped (headless) it stays put.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class Transform;
}

class CameraFollow : public eng::Component {
public:
    eng::Handle<eng::Transform> target;  // the ball node
    float offsetY = 2.0f;
    float speed = 5.0f;
    float minYPosition = 5.0f;
    eng::Transform* refTransform = nullptr;  // the camera's own node

    void Awake() override;
    void Init();
    void FixedUpdate() override;
};
