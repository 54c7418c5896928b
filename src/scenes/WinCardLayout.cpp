/*
 * Re-places the card's parts during the late update, and only when the gift's shown state differs
 * from the one last laid out.
 */
#include "scenes/WinCardLayout.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

void WinCardLayout::LateUpdate() {
    const eng::GameObject* g = gift.Get();
    const bool withGift = g && g->activeSelf();
    // applied_ starts at -1, which matches neither 0 nor 1, so the first late update lays the card
    // out even without a gift.
    if (applied_ != static_cast<int>(withGift)) Apply(withGift);
}

void WinCardLayout::Apply(bool withGift) {
    applied_ = static_cast<int>(withGift);
    for (const Part& p : parts) {
        eng::GameObject* o = p.object.Get();
        if (!o) continue;
        const glm::vec2 pos = withGift ? p.withGift : p.withoutGift;
        const glm::vec3 now = o->transform().localPosition();
        o->transform().SetLocalPosition({pos.x, pos.y, now.z});
        const glm::vec2 size = withGift ? p.sizeWithGift : p.sizeWithoutGift;
        if (size != glm::vec2(0))
            if (auto* rt = o->GetComponent<eng::RectTransform>()) rt->sizeDelta = size;
    }
}
