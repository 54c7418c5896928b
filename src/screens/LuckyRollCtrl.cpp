/*
 * Runs one lucky roll from set-up to stored prize. UpdateUI fills randomItemList and builds the
 * wheel's slots from its first entries; a tap then starts the IRoll coroutine, which turns the
 * wheel frame by frame and ends in EndRoll. EndRoll converts the final wheel angle into a slot
 * index and looks that index up in the same randomItemList, so list and slots must stay in step.
 * gameState decides what a tap does.
 */
#include "screens/LuckyRollCtrl.h"

#include <cmath>

#include "gameplay/GameController.h"
#include "platform/core/Engine.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "screens/RollItem.h"

namespace {

// Brings an angle into [0, 360). fmod keeps the sign of its input, so -143 stays -143 and needs
// the added turn to become 217.
float Normalized(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;  // fmod of a tiny negative value can round up to 360
    return a;
}

void SetShown(const eng::Handle<eng::UiButton>& button, bool on) {
    if (auto* b = button.Get()) b->gameObject().SetActive(on);
}

}  // namespace

void LuckyRollCtrl::Awake() { UpdateUI(); }

void LuckyRollCtrl::UpdateUI() {
    gameState = kReady;
    RollItem* slotTemplate = rollItemObj.Get();
    if (slotTemplate) slotTemplate->gameObject().SetActive(false);
    if (auto* highlight = selectItemObj.Get()) highlight->SetActive(false);
    if (auto* label = wonText.Get()) label->text.clear();
    randomItemList = GetRandomItemList();
    SetShown(clickMaskBtn, true);
    SetShown(okBtn, true);
    if (auto* label = okText.Get()) label->text = "START";

    eng::UiImage* wheel = circleImage.Get();
    if (!wheel) {
        engine().log().Error("LuckyRollCtrl: no wheel image; the lucky roll cannot be set up");
        return;
    }
    if (!circleSprList.empty())
        wheel->sprite =
            circleSprList[static_cast<size_t>(engine().random().Range(0, static_cast<int>(circleSprList.size())))];
    SetWheelAngle(0.0f);

    // Slots of an earlier set-up go first, otherwise a second run would stack new ones over them.
    for (auto& old : slots_)
        if (auto* slot = old.Get()) engine().Destroy(&slot->gameObject());
    slots_.clear();
    if (!slotTemplate) {
        engine().log().Error("LuckyRollCtrl: no slot template; the wheel shows no items");
        return;
    }
    for (int32_t i = 0; i < kSlotCount; ++i) {
        eng::GameObject* copy = engine().Instantiate(slotTemplate->gameObject(), &wheel->transform());
        copy->SetActive(true);
        auto* slot = copy->GetComponent<RollItem>();
        if (!slot) continue;
        const int32_t id = randomItemList[static_cast<size_t>(i)];
        std::optional<std::string> icon;
        // Ids are indexes into sNameList, but the icon list may be shorter; such an item is passed
        // no icon.
        if (static_cast<size_t>(id) < iconSprList.size()) icon = iconSprList[static_cast<size_t>(id)];
        slot->SetData(sNameList[static_cast<size_t>(id)], icon);
        slot->SetIndex(i);
        slots_.push_back(eng::MakeHandle(slot));
    }
}

// Shuffles all item ids by drawing from a shrinking list, so none repeats. With eight names the
// cap of 80 is not reached, and the last three ids stay off the wheel.
std::vector<int32_t> LuckyRollCtrl::GetRandomItemList() {
    std::vector<int32_t> remaining;
    for (int32_t id = 0; id < static_cast<int32_t>(sNameList.size()); ++id) remaining.push_back(id);
    std::vector<int32_t> result;
    auto& random = engine().random();
    for (int picks = 0; picks < 80 && !remaining.empty(); ++picks) {
        const int at = random.Range(0, static_cast<int>(remaining.size()));
        result.push_back(remaining[static_cast<size_t>(at)]);
        remaining.erase(remaining.begin() + at);
    }
    return result;
}

// Both tap targets vanish before the state is looked at, so a running roll offers nothing to tap;
// EndRoll brings back only okBtn.
void LuckyRollCtrl::OnClickStart() {
    SetShown(clickMaskBtn, false);
    SetShown(okBtn, false);
    if (gameState == kReady) {
        StarRoll();
    } else if (gameState == kStopped) {
        gameObject().SetActive(false);
        GameController::ShowNextLevel();
    }
    // Spinning: the tap is ignored.
}

void LuckyRollCtrl::StarRoll() {
    rollSoundCase = engine().Get<eng::AudioController>().PlayRollingSound();
    gameState = kSpinning;
    rollRoutine_ = StartCoroutine(IRoll());
}

// Degrees to turn in frame t. endTime is the last frame number at full speed, not a count: with 65
// the speed climbs from 2 to 32 over frames 0 to 30, holds 32 through frame 65, then drops by 1 a
// frame to 0 at frame 97.
float LuckyRollCtrl::GetSpeed(int32_t t, int32_t endTime) {
    if (t <= kAccelerationFrames) return static_cast<float>(t + 2);
    if (t <= endTime) return kFullSpeed;
    return kFullSpeed - static_cast<float>(t - endTime);
}

eng::Routine LuckyRollCtrl::IRoll() {
    t = 0;
    curZ = 0.0f;
    // This draw alone settles which slot wins. A value of 70 turns the wheel 527 + 40 * 32 + 496 =
    // 2303 degrees; -2303 normalizes to 217, which is slot 3.
    endTime = engine().random().Range(kMinEndTime, kMaxEndTime + 1);
    while (true) {
        const float speed = GetSpeed(t, endTime);
        curZ += speed;
        SetWheelAngle(-curZ);  // clockwise
        if (speed <= 0.0f) break;
        ++t;
        co_await eng::NextFrame{};
    }
    co_await eng::NextFrame{};
    EndRoll();
}

// Slot k owns the 72 degrees centred on 72 * k, upper edge included: 217 lies in (180, 252] and
// gives 3.
int32_t LuckyRollCtrl::WinningSlot(float wheelAngle) {
    const float a = Normalized(wheelAngle);
    for (int32_t k = 0; k < kSlotCount; ++k) {
        const float centre = 72.0f * static_cast<float>(k);
        if (a > centre - 36.0f && a <= centre + 36.0f) return k;
    }
    return 0;  // (324, 360): slot 0 seen from the other side of 0
}

std::string LuckyRollCtrl::WonMessage(int32_t itemID) {
    if (itemID < 0 || itemID >= kNothingItem || static_cast<size_t>(itemID) >= sNameList.size())
        return "No prize this time";
    return "You won the " + sNameList[static_cast<size_t>(itemID)] + "!";
}

// The remainder is the distance past the last slot centre; beyond halfway it is measured from the
// next centre instead. 217 leaves 1, while 345 leaves 57 and becomes -15.
float LuckyRollCtrl::HighlightLean(float wheelAngle) {
    const float r = std::fmod(Normalized(wheelAngle), 72.0f);
    return r < 36.0f ? r : r - 72.0f;
}

void LuckyRollCtrl::EndRoll() {
    if (rollSoundCase.valid()) rollSoundCase.Stop();
    rollSoundCase = {};
    engine().Get<eng::AudioController>().PlayRollEndSound();
    gameState = kStopped;

    // Read back from the wheel, not from curZ; a missing wheel reads as 0, which makes slot 0 the
    // winner.
    const float angle = WheelAngle();
    const int32_t k = WinningSlot(angle);
    const int32_t itemID =
        static_cast<size_t>(k) < randomItemList.size() ? randomItemList[static_cast<size_t>(k)] : kNothingItem;
    PlayEffect(itemID);

    if (auto* highlight = selectItemObj.Get()) {
        highlight->transform().SetLocalEulerAngles({0.0f, 0.0f, HighlightLean(angle)});
        highlight->SetActive(true);
    }
    SetShown(okBtn, true);
    if (auto* label = okText.Get()) label->text = "OK";
    if (auto* label = wonText.Get()) label->text = WonMessage(itemID);
    // kNothingItem is stored as well, so a roll without a prize replaces an earlier item.
    engine().store().SetInt(KeyLuckyRollItem, itemID);
}

void LuckyRollCtrl::PlayEffect(int32_t itemID) {
    if (itemID < 0 || static_cast<size_t>(itemID) >= effectList.size()) return;
    eng::ParticleEffect* effect = effectList[static_cast<size_t>(itemID)].Get();
    if (!effect) return;
    // The burst hangs under the wheel's parent, not the wheel, so it does not inherit the wheel's
    // final rotation.
    eng::Transform* parent = nullptr;
    if (auto* wheel = circleImage.Get()) parent = wheel->transform().parent();
    eng::GameObject* copy = engine().Instantiate(effect->gameObject(), parent);
    copy->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    copy->transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    copy->SetActive(true);
    if (auto* burst = copy->GetComponent<eng::ParticleEffect>(); burst && !burst->isPlaying()) burst->Play();
}

float LuckyRollCtrl::WheelAngle() const {
    if (auto* wheel = circleImage.Get()) return wheel->transform().localEulerAngles().z;
    return 0.0f;
}

void LuckyRollCtrl::SetWheelAngle(float degrees) {
    if (auto* wheel = circleImage.Get()) wheel->transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
}
