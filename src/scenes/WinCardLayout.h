#pragma once
// The win card laid out for what it holds: with the gift of a rewarded level the card is
// tall, the gift under the cheer; without it the card closes up under the cheer and the
// whole card sits lower, so no empty half shows. Layout only: it follows whether the gift
// is shown (the win screen decides that) and moves the card's parts.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class GameObject;
}  // namespace eng

class WinCardLayout : public eng::Component {
public:
    struct Part {
        eng::Handle<eng::GameObject> object;
        glm::vec2 withGift, withoutGift;                // centre
        glm::vec2 sizeWithGift{0}, sizeWithoutGift{0};  // {0, 0}: the size stays
    };

    eng::Handle<eng::GameObject> gift;
    std::vector<Part> parts;

    void LateUpdate() override;
    // Lays the card out now for a gift shown or not.
    void Apply(bool withGift);

private:
    int applied_ = -1;  // -1 not yet, else the gift state laid out
};
