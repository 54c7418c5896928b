/*
 * Counts the Java screens that are open and, in a hook before each frame's Update, passes on a
 * focus change to the engine just when the outcome differs from the last one.
 */
#include "platform/java/JavaActivities.h"

#include "platform/core/Engine.h"

namespace eng {

JavaActivities::JavaActivities(Engine& engine) : engine_(engine), alive_(std::make_shared<JavaActivities*>(this)) {
    // The hook stays in the engine; once this object is gone, lock() gives null and the hook does
    // nothing.
    std::weak_ptr<JavaActivities*> weak = alive_;
    engine_.AddHook(EnginePhase::BeforeUpdate, [weak] {
        if (auto p = weak.lock()) (*p)->Apply();
    });
}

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
