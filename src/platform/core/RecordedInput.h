#pragma once
// One call the window made into the input system, as a recording keeps it and a replay
// makes it again. Points are in reference units, fingers as the input system numbers them.
#include <cstdint>

namespace eng {

enum class RecordedInputKind : uint8_t {
    MouseDown,
    MouseUp,
    MouseMove,
    TouchDown,
    TouchUp,
    TouchMove,
    SpaceDown,
    SpaceUp,
    FocusGained,
    FocusLost
};

struct RecordedInput {
    RecordedInputKind kind = RecordedInputKind::MouseMove;
    int32_t finger = 0;
    float x = 0, y = 0;
    bool operator==(const RecordedInput&) const = default;
};

}  // namespace eng
