/*
 * Fills a wheel slot with its icon and name, turns its index into a place on the circle, and after
 * cloning points the copied handles at the clone's own views.
 */
#include "screens/RollItem.h"

#include <cmath>

#include "platform/base/PortableMath.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

void RollItem::SetData(const std::string& name, const std::optional<std::string>& spr) {
    if (auto* image = itemImage.Get()) {
        // Switched on first, because an earlier call without a sprite may have left the icon
        // hidden.
        image->gameObject().SetActive(true);
        if (spr)
            image->sprite = *spr;
        else
            image->gameObject().SetActive(false);
    }
    if (auto* text = nameText.Get()) text->text = name;
}

void RollItem::SetIndex(int32_t idx) {
    index = idx;
    const float degrees = static_cast<float>(idx) * kSlotDegrees;
    const float radians = glm::radians(degrees);
    // Sine gives x and cosine gives y, so index 0 lands at (0, 250) and index 1 near (238, 77).
    transform().SetLocalPosition({eng::pmath::Sin(radians) * R, eng::pmath::Cos(radians) * R, 0.0f});
    transform().SetLocalEulerAngles({0.0f, 0.0f, -degrees});
    transform().SetLocalScale({1.0f, 1.0f, 1.0f});
}

void RollItem::RemapAfterClone(const eng::CloneMap& map) {
    // A slot's own icon and label are inside the cloned slot; anything else stays shared.
    if (auto* image = map.MapComponent(itemImage.Get())) itemImage = eng::MakeHandle(image);
    if (auto* text = map.MapComponent(nameText.Get())) nameText = eng::MakeHandle(text);
}
