#pragma once
// LuckyRollCtrl: the lucky-roll wheel of five item slots, offered by the win screen after
// certain levels. A tap spins it (frame-counted: it accelerates, turns at full speed for a
// random number of frames, slows down and stops); the slot nearest the top wins, its
// effect bursts and its item id is stored under "lucky_roll_item", which decides the
// tower's smash effect in the following levels. A tap after the stop starts the next level.
//
// The screen sets itself up when its object is first shown (once per game scene).
// Scene wiring: the fields below; the scene binds both the start / OK button and the tap
// area to OnClickStart.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/audio/AudioController.h"

namespace eng {
class GameObject;
class ParticleEffect;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

class RollItem;

class LuckyRollCtrl : public eng::Component {
public:
    static constexpr const char* KeyLuckyRollItem = "lucky_roll_item";
    static constexpr int32_t kSlotCount = 5;
    static constexpr int32_t kNothingItem = 7;
    static constexpr int32_t kMinEndTime = 65;  // full-speed frames, inclusive range
    static constexpr int32_t kMaxEndTime = 109;
    static constexpr int32_t kAccelerationFrames = 30;
    static constexpr float kFullSpeed = 32.0f;  // degrees per frame

    enum State : int32_t { kReady = 0, kSpinning = 1, kStopped = 2 };

    // Item names by item id.
    static inline const std::array<std::string, 8> sNameList{"Candy", "Feather", "Flower", "Gear",
                                                             "Leaf",  "Note",    "Tetris", "Nothing"};

    // --- scene wiring ---
    eng::Handle<eng::UiImage> circleImage;       // the wheel; its rotation about the viewing axis is the wheel angle
    std::vector<std::string> circleSprList;      // wheel faces, one picked per set-up
    std::vector<std::string> iconSprList;        // icons by item id; ids past the end have none
    eng::Handle<RollItem> rollItemObj;           // slot template, hidden
    eng::Handle<eng::GameObject> selectItemObj;  // highlight of the won slot
    eng::Handle<eng::UiButton> clickMaskBtn;     // full-screen tap area
    eng::Handle<eng::UiButton> okBtn;
    eng::Handle<eng::UiText> okText;
    eng::Handle<eng::UiText> wonText;                          // names the item won once the wheel stops
    std::vector<eng::Handle<eng::ParticleEffect>> effectList;  // burst templates by item id

    // --- state ---
    std::vector<int32_t> randomItemList;  // item ids in random order; the first five fill the slots
    int32_t gameState = kReady;
    eng::SoundHandle rollSoundCase;  // the rolling sound while it plays (invalid: none)
    // The spin routine's state, readable while it runs and after it ends.
    float curZ = 0.0f;    // degrees turned so far
    int32_t t = 0;        // frame counter
    int32_t endTime = 0;  // frames of the full-speed phase

    void Awake() override;

    void UpdateUI();
    std::vector<int32_t> GetRandomItemList();
    void OnClickStart();
    void StarRoll();
    eng::Routine IRoll();
    static float GetSpeed(int32_t t, int32_t endTime);
    void EndRoll();
    void PlayEffect(int32_t itemID);

    // The slot nearest straight up for a wheel angle in degrees (counter-clockwise positive).
    static int32_t WinningSlot(float wheelAngle);
    // What the prize label says for an item id.
    static std::string WonMessage(int32_t itemID);
    // The highlight's lean for a wheel angle: the won slot's own tilt, in (-36, 36].
    static float HighlightLean(float wheelAngle);
    // The slots made by the last set-up, slot 0 first.
    const std::vector<eng::Handle<RollItem>>& slots() const { return slots_; }

private:
    float WheelAngle() const;
    void SetWheelAngle(float degrees);

    std::vector<eng::Handle<RollItem>> slots_;
    eng::RoutineHandle rollRoutine_;
};
