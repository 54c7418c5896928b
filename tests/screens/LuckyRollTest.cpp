// The lucky-roll wheel in a small game scene: its set-up, the frame-counted spin and the
// won slot for every possible length of the full-speed phase, the highlight, the burst,
// the stored item, taps while it turns, and the tap that leads to the next level.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "screens/EndScreensFixture.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/audio/AudioController.h"
#include "screens/RollItem.h"
#include "platform/store/KeyValueStore.h"

namespace endscreens {
namespace {

float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}
// Smallest signed difference a - b in degrees.
float AngleDiff(float a, float b) {
    float d = Wrap360(a - b);
    return d > 180.0f ? d - 360.0f : d;
}

class LuckyRoll : public EndScreensTest {
protected:
    // The scene after level 15 with the wheel opened as the win screen opens it, the
    // random source at `seed` from the set-up on.
    void Open(uint64_t seed) {
        LoadLevel(14);
        e.random().Seed(seed);
        GameController::ShowLuckyRoll();
        ASSERT_TRUE(Shown(hud->luckyRollObj));
    }
    // Frames until the wheel has stopped (at most `limit`).
    int RunUntilStopped(int limit = 400) {
        int frames = 0;
        while (roll->gameState != LuckyRollCtrl::kStopped && frames < limit) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    int StoredItem() { return e.store().GetInt("lucky_roll_item", -1); }
    // Bursts playing beside the wheel (copies of the hidden templates).
    int Bursts() const {
        int n = 0;
        for (eng::Transform* ch : roll->circleImage.Get()->transform().parent()->children())
            if (ch->gameObject().activeSelf() && ch->gameObject().GetComponent<eng::ParticleEffect>()) ++n;
        return n;
    }
    eng::AudioController& Audio() { return e.Get<eng::AudioController>(); }
};

TEST_F(LuckyRoll, SetUpFillsFiveSlotsFromARandomOrderOfTheEightItems) {
    Open(11);
    EXPECT_EQ(roll->gameState, LuckyRollCtrl::kReady);
    EXPECT_EQ(Text(roll->okText), "START");
    EXPECT_TRUE(Shown(roll->okBtn));
    EXPECT_TRUE(Shown(roll->clickMaskBtn));
    EXPECT_FALSE(Shown(roll->selectItemObj));
    EXPECT_FALSE(roll->rollItemObj.Get()->gameObject().activeSelf()) << "the template stays hidden";
    std::vector<int32_t> sorted = roll->randomItemList;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_NEAR(roll->circleImage.Get()->transform().localEulerAngles().z, 0.0f, 1e-4f);

    ASSERT_EQ(roll->slots().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        RollItem* slot = roll->slots()[static_cast<size_t>(i)].Get();
        ASSERT_NE(slot, nullptr);
        const int32_t id = roll->randomItemList[static_cast<size_t>(i)];
        EXPECT_TRUE(slot->gameObject().activeSelf());
        EXPECT_EQ(slot->index, i);
        EXPECT_EQ(slot->transform().parent(), &roll->circleImage.Get()->transform()) << "turns with the wheel";
        EXPECT_EQ(Text(slot->nameText), LuckyRollCtrl::sNameList[static_cast<size_t>(id)]);
        EXPECT_EQ(Shown(slot->itemImage), id < 7) << "Nothing has no icon in this scene";
        if (id < 7) {
            EXPECT_EQ(slot->itemImage.Get()->sprite, roll->iconSprList[static_cast<size_t>(id)]);
        }
        const float a = glm::radians(72.0f * static_cast<float>(i));
        const glm::vec3 p = slot->transform().localPosition();
        EXPECT_NEAR(p.x, std::sin(a) * 250.0f, 1e-3f);
        EXPECT_NEAR(p.y, std::cos(a) * 250.0f, 1e-3f);
        EXPECT_NEAR(AngleDiff(slot->transform().localEulerAngles().z, -72.0f * static_cast<float>(i)), 0.0f, 1e-3f);
    }
}

TEST(LuckyRollSpeed, AcceleratesRunsAtFullSpeedThenSlowsToZero) {
    EXPECT_EQ(LuckyRollCtrl::GetSpeed(0, 65), 2.0f);
    EXPECT_EQ(LuckyRollCtrl::GetSpeed(30, 65), 32.0f);
    EXPECT_EQ(LuckyRollCtrl::GetSpeed(31, 65), 32.0f);
    EXPECT_EQ(LuckyRollCtrl::GetSpeed(65, 65), 32.0f);
    EXPECT_EQ(LuckyRollCtrl::GetSpeed(66, 65), 31.0f);
    EXPECT_EQ(LuckyRollCtrl::GetSpeed(97, 65), 0.0f);
}

// Every length of the full-speed phase, reached through the engine's seeded random source:
// each stops on the slot nearest straight up, and each slot wins for exactly 9 of the 45.
TEST_F(LuckyRoll, EveryEndTimeStopsOnTheSlotNearestTheTopAndEachSlotWinsNineOfThem) {
    std::map<int32_t, int32_t> slotByEndTime;
    bool nothingWon = false, itemWon = false;
    for (uint64_t seed = 1; seed < 4000 && slotByEndTime.size() < 45; ++seed) {
        Open(seed);
        EXPECT_EQ(Text(roll->wonText), "") << "no prize named before the spin";
        ASSERT_TRUE(roll->clickMaskBtn.Get()->Click());
        ASSERT_EQ(roll->gameState, LuckyRollCtrl::kSpinning);
        const int32_t endTime = roll->endTime;
        ASSERT_GE(endTime, 65);
        ASSERT_LE(endTime, 109);
        const int frames = RunUntilStopped();
        if (slotByEndTime.count(endTime)) continue;
        SCOPED_TRACE("endTime " + std::to_string(endTime));

        EXPECT_EQ(frames, endTime + 33);
        EXPECT_EQ(roll->curZ, 63.0f + 32.0f * static_cast<float>(endTime));
        const float angle = Wrap360(-roll->curZ);
        EXPECT_NEAR(AngleDiff(roll->circleImage.Get()->transform().localEulerAngles().z, angle), 0.0f, 1e-2f);

        // The slot nearest the top, by where each slot's centre ended up: slot k started
        // 72k degrees clockwise from the top and the wheel turned curZ degrees clockwise.
        auto fromTop = [&](int32_t k) {
            return std::fabs(AngleDiff(72.0f * static_cast<float>(k) + roll->curZ, 0.0f));
        };
        int32_t nearest = 0;
        for (int32_t k = 1; k < 5; ++k)
            if (fromTop(k) < fromTop(nearest)) nearest = k;
        const int32_t item = roll->randomItemList[static_cast<size_t>(nearest)];
        EXPECT_EQ(StoredItem(), item);
        EXPECT_EQ(Bursts(), item < 7 ? 1 : 0) << "Nothing bursts no effect";
        nothingWon = nothingWon || item == 7;
        itemWon = itemWon || item < 7;

        // The highlight leans exactly like the won slot.
        ASSERT_TRUE(Shown(roll->selectItemObj));
        const float slotTilt = angle - 72.0f * static_cast<float>(nearest);
        EXPECT_NEAR(AngleDiff(roll->selectItemObj.Get()->transform().localEulerAngles().z, slotTilt), 0.0f, 1e-2f);
        EXPECT_TRUE(Shown(roll->okBtn));
        EXPECT_FALSE(Shown(roll->clickMaskBtn));
        EXPECT_EQ(Text(roll->okText), "OK");
        // The label names what was won.
        EXPECT_EQ(Text(roll->wonText), item < 7
                                           ? "You won the " + LuckyRollCtrl::sNameList[static_cast<size_t>(item)] + "!"
                                           : std::string("No prize this time"));
        slotByEndTime[endTime] = nearest;
    }
    ASSERT_EQ(slotByEndTime.size(), 45u);
    EXPECT_EQ(slotByEndTime[65], 0) << "2143 degrees: the wheel stands at 17";
    EXPECT_EQ(slotByEndTime[109], 1) << "3551 degrees: the wheel stands at 49";
    int wins[5] = {};
    for (const auto& [endTime, slot] : slotByEndTime) ++wins[slot];
    for (int k = 0; k < 5; ++k) EXPECT_EQ(wins[k], 9) << "slot " << k;
    EXPECT_TRUE(nothingWon);
    EXPECT_TRUE(itemWon);
}

TEST(LuckyRollSlots, WinningSlotAndLeanByAngle) {
    struct Case {
        float angle;
        int32_t slot;
        float lean;
    };
    const Case cases[] = {{17, 0, 17},   {49, 1, -23}, {36, 0, -36},   {36.5f, 1, -35.5f}, {324, 4, -36},
                          {330, 0, -30}, {359, 0, -1}, {-2143, 0, 17}, {-3551, 1, -23},    {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(LuckyRollCtrl::WinningSlot(c.angle), c.slot);
        EXPECT_NEAR(LuckyRollCtrl::HighlightLean(c.angle), c.lean, 1e-3f);
    }
}

TEST_F(LuckyRoll, TapsWhileTurningAreIgnoredAndTheTapAfterTheStopStartsTheNextLevel) {
    Open(5);
    ASSERT_TRUE(roll->okBtn.Get()->Click());
    ASSERT_EQ(Audio().CountPlayed("roll"), 1u);
    const int32_t endTime = roll->endTime;
    Frames(20);
    EXPECT_FALSE(roll->okBtn.Get()->Click()) << "the buttons are hidden while it turns";
    EXPECT_FALSE(roll->clickMaskBtn.Get()->Click());
    roll->OnClickStart();  // even a tap that gets through changes nothing
    EXPECT_EQ(roll->gameState, LuckyRollCtrl::kSpinning);
    EXPECT_TRUE(Shown(hud->luckyRollObj));
    const int frames = 20 + RunUntilStopped();
    EXPECT_EQ(frames, endTime + 33);
    EXPECT_EQ(roll->curZ, 63.0f + 32.0f * static_cast<float>(endTime)) << "one spin, not two";
    EXPECT_EQ(Audio().CountPlayed("roll"), 1u);
    EXPECT_FALSE(roll->rollSoundCase.IsPlaying());
    EXPECT_EQ(Audio().CountPlayed("roll_end"), 1u);

    const int loads = e.scenes().loadCount();
    ASSERT_TRUE(roll->okBtn.Get()->Click());
    EXPECT_FALSE(Shown(hud->luckyRollObj));
    Run(1);
    EXPECT_EQ(e.scenes().loadCount(), loads + 1);
    EXPECT_EQ(StoredItem(), e.store().GetInt("lucky_roll_item")) << "kept across the load";
}

TEST_F(LuckyRoll, ItemsPastTheIconAndEffectListsShowTheirNameOnly) {
    LoadLevel(14);
    roll->iconSprList = {"star"};  // only Candy has an icon
    roll->effectList.resize(1);    // and only Candy bursts
    e.random().Seed(3);
    GameController::ShowLuckyRoll();
    for (const auto& h : roll->slots()) {
        const RollItem* slot = h.Get();
        const bool candy = roll->randomItemList[static_cast<size_t>(slot->index)] == 0;
        EXPECT_EQ(Shown(slot->itemImage), candy);
        EXPECT_FALSE(Text(slot->nameText).empty());
    }
    roll->okBtn.Get()->Click();
    RunUntilStopped();
    const int item = StoredItem();
    ASSERT_GE(item, 0);
    EXPECT_EQ(Bursts(), item == 0 ? 1 : 0);
    EXPECT_TRUE(Shown(roll->okBtn));
}

}  // namespace
}  // namespace endscreens
