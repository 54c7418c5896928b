#pragma once
// The window's notice while progress cannot be saved (the disk is full...): a strip under
// the score line with the engine's store notice, above every other canvas, shown
// only while the store has changes waiting. Kept across scene loads.
//
// Objects: "StoreNotice" (canvas) holding "StoreNoticeStrip" with "StoreNoticeText".
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class Engine;
class GameObject;
class UiText;

class StoreNotice : public Component {
public:
    static constexpr int kSortingOrder = 31000;
    static StoreNotice* Create(Engine& engine);
    void Update() override;

private:
    Handle<GameObject> strip_;
    Handle<UiText> text_;
};

}  // namespace eng
