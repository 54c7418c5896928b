#pragma once
// RollItem: one slot of the lucky-roll wheel, an icon and a name at a fixed distance from
// the wheel centre. Slots are clones of one template; the wheel places them by index.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class UiImage;
class UiText;
}  // namespace eng

class RollItem : public eng::Cloneable<RollItem> {
public:
    static constexpr float R = 250.0f;  // distance from the wheel centre, in the wheel's units
    static constexpr float kSlotDegrees = 72.0f;

    eng::Handle<eng::UiImage> itemImage;
    eng::Handle<eng::UiText> nameText;
    int32_t index = 0;

    // spr: the icon's sprite; none hides the icon.
    void SetData(const std::string& name, const std::optional<std::string>& spr);
    // Slot idx sits idx x 72 degrees clockwise from straight up, its top pointing outwards.
    void SetIndex(int32_t idx);

    void RemapAfterClone(const eng::CloneMap& map) override;
};
