#include "platform/java/JavaActivities.h"

#include "platform/core/Engine.h"

namespace eng {

JavaActivities::JavaActivities(Engine& engine) : engine_(engine), cell_(std::make_shared<Cell>(Cell{this, false})) {
    // The hook shares the cell, not this facility: reading it every frame takes no
    // reference count (a weak pointer's lock would, twice a frame). Only a frame after a
    // screen opened or closed has anything to apply.
    engine_.AddHook(EnginePhase::BeforeUpdate, [cell = cell_] {
        if (!cell->changed || !cell->self) return;
        cell->changed = false;
        cell->self->Apply();
    });
}

JavaActivities::~JavaActivities() { cell_->self = nullptr; }

void JavaActivities::Opened() {
    ++open_;
    cell_->changed = true;
}

void JavaActivities::Closed() {
    if (open_ > 0) --open_;
    cell_->changed = true;
}

void JavaActivities::Apply() {
    const bool focus = open_ == 0;
    if (focus == gaveFocus_) return;
    gaveFocus_ = focus;
    engine_.SetFocus(focus);
}

}  // namespace eng
