#include "platform/java/JavaActivities.h"

#include "platform/core/Engine.h"

namespace eng {

JavaActivities::JavaActivities(Engine& engine) : engine_(engine), alive_(std::make_shared<JavaActivities*>(this)) {
    // The hook shares the cell, not this facility: reading it every frame takes no
    // reference count (a weak pointer's lock would, twice a frame).
    engine_.AddHook(EnginePhase::BeforeUpdate, [cell = alive_] {
        if (JavaActivities* p = *cell) p->Apply();
    });
}

JavaActivities::~JavaActivities() { *alive_ = nullptr; }

void JavaActivities::Opened() { ++open_; }

void JavaActivities::Closed() {
    if (open_ > 0) --open_;
}

void JavaActivities::Apply() {
    const bool focus = open_ == 0;
    if (focus == gaveFocus_) return;
    gaveFocus_ = focus;
    engine_.SetFocus(focus);
}

}  // namespace eng
