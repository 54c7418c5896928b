#pragma once
// A component that records each focus change it receives, with the frame it came in.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace testsupport {

class FocusRecorder : public eng::Component {
public:
    struct Change {
        bool focused;
        int frame;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    void OnApplicationFocus(bool focused) override {
        changes.push_back({focused, static_cast<int>(engine().time().frameCount())});
    }
};

inline FocusRecorder* MakeFocusRecorder(eng::Engine& e) {
    return e.CreateGameObject("FocusRecorder")->AddComponent<FocusRecorder>();
}

}  // namespace testsupport
