#pragma once
// StarClickHandler: one star of the rating row; the pointer entering it chooses its grade.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

class StarClickHandler : public eng::Component, public eng::PointerEnterHandler {
public:
    int32_t Grade = 1;  // 1 to 5, set with the scene

    void OnPointerEnter(const eng::PointerEventData& e) override;
};
