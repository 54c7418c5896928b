// The level reward track of the menu and the first-launch gift.
#include <gtest/gtest.h>

#include "screens/MenuFixture.h"
#include "platform/core/Animator.h"
#include "screens/RewarLevelCtrl.h"
#include "screens/RewardFirstCtrl.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"

namespace {

using menutest::MenuTest;

// Checks two parts of the menu on a loaded level: the five-slot reward track and the pop-up of the
// first gift. The track tests load a level by index and reduce what is shown to plain values
// (numbers, scales, colour letters and an Icon per slot) that can be compared directly. The gift
// tests open the pop-up, tap it, let an answer arrive, fail, come late or stay away, and then look
// at the stored mark and at what is still visible.
struct Icon {
    std::string sprite;  // "" when the slot has no icon
    bool animated = false;
    float scale = 0;
    glm::vec2 pos{0};
};

class TrackTest : public MenuTest {
protected:
    // The index counts from 0 and the track's numbers from 1, so Track(7) shows level 8 as the
    // current one.
    RewarLevelCtrl& Track(int levelIndex) { return *LoadLevel(levelIndex).menu->rewardLevelCtrl.Get(); }

    // The reward icon above slot i: an active child of the circle with a cash or coin image.
    static Icon IconAt(const RewarLevelCtrl& t, size_t i) {
        Icon found;
        int count = 0;
        for (eng::Transform* child : t.circleImageList[i].Get()->transform().children()) {
            eng::GameObject& o = child->gameObject();
            auto* image = o.GetComponent<eng::UiImage>();
            // Destroyed and hidden children are skipped too, so an icon counts only while it is
            // really shown.
            if (o.destroyed() || !o.activeSelf() || !image || (image->sprite != "cash" && image->sprite != "coin"))
                continue;
            ++count;
            found.sprite = image->sprite;
            found.animated = o.GetComponent<eng::Animator>() != nullptr;
            found.scale = o.transform().localScale().x;
            found.pos = {o.transform().localPosition().x, o.transform().localPosition().y};
        }
        // The loop keeps the last match, so a second icon on the same circle would go unnoticed
        // without this check. No match is fine and leaves the sprite empty.
        EXPECT_LE(count, 1) << "slot " << i;
        return found;
    }
    static std::vector<std::string> Numbers(const RewarLevelCtrl& t) {
        std::vector<std::string> out;
        for (const auto& h : t.levelIDTextList) out.push_back(h.Get()->text);
        return out;
    }
    static std::vector<float> Scales(const RewarLevelCtrl& t) {
        std::vector<float> out;
        for (const auto& h : t.circleImageList) out.push_back(h.Get()->transform().localScale().x);
        return out;
    }
    // 'F' finished colours, 'U' unfinished, for circles (with their numbers) and bars.
    static std::string Circles(const RewarLevelCtrl& t) {
        std::string out;
        for (size_t i = 0; i < t.circleImageList.size(); ++i) {
            // Any colour other than the finished one reads as 'U'. The letter follows the circle,
            // and the check below makes sure its number changed colour with it.
            const bool done = t.circleImageList[i].Get()->color == t.finishCircleColor;
            const bool textDone = t.levelIDTextList[i].Get()->color == t.finishTextColor;
            EXPECT_EQ(done, textDone) << "slot " << i;
            out += done ? 'F' : 'U';
        }
        return out;
    }
    static std::string Bars(const RewarLevelCtrl& t) {
        std::string out;
        for (const auto& h : t.rectImageList) out += h.Get()->color == t.finishCircleColor ? 'F' : 'U';
        return out;
    }
};

TEST_F(TrackTest, FirstLevel) {
    const RewarLevelCtrl& t = Track(0);
    EXPECT_EQ(Numbers(t), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Scales(t), (std::vector<float>{1.9f, 1, 1, 1, 1}));
    EXPECT_EQ(Circles(t), "FUUUU");
    EXPECT_EQ(Bars(t), "UUUU");
    // Level 1: id 1 (cash), the animated icon, smaller and lower; levels 3 and 5: id 2 (coins).
    const Icon first = IconAt(t, 0);
    EXPECT_EQ(first.sprite, "cash");
    EXPECT_TRUE(first.animated);
    EXPECT_FLOAT_EQ(first.scale, 0.7f);
    EXPECT_EQ(first.pos, glm::vec2(0, 70));
    for (size_t slot : {2u, 4u}) {
        const Icon icon = IconAt(t, slot);
        EXPECT_EQ(icon.sprite, "coin") << slot;
        EXPECT_FALSE(icon.animated) << slot;
        EXPECT_FLOAT_EQ(icon.scale, 1.0f);
        EXPECT_EQ(icon.pos, glm::vec2(0, 90));
    }
    EXPECT_EQ(IconAt(t, 1).sprite, "");
    EXPECT_EQ(IconAt(t, 3).sprite, "");
}

TEST_F(TrackTest, MiddleOfTheSecondBlock) {
    const RewarLevelCtrl& t = Track(7);
    // The numbers come in blocks of five: index 7 gives 7 / 5 * 5 + 1 = 6 as the first number, and
    // 7 % 5 = 2 as the enlarged slot.
    EXPECT_EQ(Numbers(t), (std::vector<std::string>{"6", "7", "8", "9", "10"}));
    EXPECT_EQ(Scales(t), (std::vector<float>{1, 1, 1.9f, 1, 1}));
    EXPECT_EQ(Circles(t), "FFFUU");
    // There are four bars for five circles, so three finished circles (6, 7 and 8) go with two
    // finished bars.
    EXPECT_EQ(Bars(t), "FFUU");
    EXPECT_TRUE(IconAt(t, 2).animated);
    EXPECT_EQ(IconAt(t, 2).sprite, "coin");
    EXPECT_FALSE(IconAt(t, 4).animated);
    EXPECT_EQ(IconAt(t, 4).sprite, "coin");
    for (size_t slot : {0u, 1u, 3u}) EXPECT_EQ(IconAt(t, slot).sprite, "") << slot;
}

TEST_F(TrackTest, LastSlotIsTheNextLevel) {
    // Index 4 is the edge of the first block: 4 / 5 is still 0, so the track must not move on to 6
    // to 10 yet.
    const RewarLevelCtrl& t = Track(4);
    EXPECT_EQ(Numbers(t), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Scales(t), (std::vector<float>{1, 1, 1, 1, 1.9f}));
    EXPECT_EQ(Circles(t), "FFFFF");
    EXPECT_EQ(Bars(t), "FFFF");
    EXPECT_TRUE(IconAt(t, 4).animated);
    // Levels 1 and 3 have icons while level 1 is current, but none here: a level already passed
    // shows no icon.
    for (size_t slot : {0u, 1u, 2u, 3u}) EXPECT_EQ(IconAt(t, slot).sprite, "") << slot;
}

TEST_F(TrackTest, NoIconWhereTheLevelGrantsNothing) {
    // This has to run before the level is loaded, so that the grant is already used up when the
    // track is built. Slot 0 is then still enlarged as the current level, only without its icon.
    PropCtrl::GetRewardID(1);  // id 1 may be granted once in a lifetime; level 1 has no fallback
    const RewarLevelCtrl& t = Track(0);
    EXPECT_EQ(IconAt(t, 0).sprite, "");
    EXPECT_EQ(Scales(t)[0], 1.9f);
    EXPECT_EQ(IconAt(t, 2).sprite, "coin");
    // The templates themselves stay hidden.
    EXPECT_FALSE(Shown(t.moneyRewardObj));
    EXPECT_FALSE(Shown(t.goldRewardEffectObj));
}

class GiftTest : public MenuTest {
protected:
    // Answers the balance first, then loads the first level and expects the pop-up to be open. The
    // returned reference belongs to that scene and must not be used after another one is loaded.
    RewardFirstCtrl& Gift() {
        java.AnswerBalance(true);
        menutest::Scene& s = LoadLevel(0);
        EXPECT_TRUE(Shown(s.menu->firstRewardObj));
        return *s.menu->firstRewardObj.Get()->GetComponent<RewardFirstCtrl>();
    }
    // Reads the store and not the pop-up, so it also works when the scene is gone. A key that was
    // never written counts as 0.
    int Taken() { return engine.store().GetInt(RewardFirstCtrl::KeyFirstReward, 0); }
};

TEST_F(GiftTest, TwoTapsSendOneRequestAndRecordNoGrant) {
    RewardFirstCtrl& g = Gift();
    ASSERT_TRUE(g.clickOutBtn.Get()->Click());
    ASSERT_TRUE(g.clickOutBtn.Get()->Click());
    // Both clicks above were accepted by the button, so the single request for id 24 shows that
    // the second tap is dropped behind it.
    EXPECT_EQ(java.launches, (std::vector<int32_t>{24}));
    for (int32_t c : PropCtrl::s_TodayRewardPoolCount) EXPECT_EQ(c, 0);
    EXPECT_EQ(Taken(), 0);  // not before an answer
}

TEST_F(GiftTest, AFailedAnswerStillMarksTheGiftTaken) {
    RewardFirstCtrl& g = Gift();
    ASSERT_TRUE(g.clickOutBtn.Get()->Click());
    // Taken after the tap, so the one extra refresh checked below can only come from the answer.
    const int refreshes = java.userInfoRequests;
    java.AnswerLaunch("0");
    EXPECT_EQ(Taken(), 1);
    EXPECT_FALSE(Shown(g.windowObj));
    EXPECT_TRUE(Shown(g.effectObj));
    EXPECT_EQ(java.userInfoRequests, refreshes + 1);
    EXPECT_TRUE(Shown(&g.gameObject()));
    Run(2.1);  // the effect's hold ends the pop-up
    EXPECT_FALSE(Shown(&g.gameObject()));
    // A newly loaded menu has to find the stored mark, since the state of the old pop-up is of no
    // use to it.
    EXPECT_FALSE(Shown(LoadLevel(0).menu->firstRewardObj));  // never again
}

TEST_F(GiftTest, GrantedGiftFliesToTheBalance) {
    RewardFirstCtrl& g = Gift();
    ASSERT_TRUE(g.clickOutBtn.Get()->Click());
    java.AnswerLaunch("24,4,0.10");
    EXPECT_EQ(Taken(), 1);
    EXPECT_TRUE(Shown(g.effectObj));
    // Longer than the 2.1 seconds used after a failed answer; only the closed pop-up at the end is
    // checked, not the moment it closes.
    Run(3.0);
    EXPECT_FALSE(Shown(&g.gameObject()));
}

TEST_F(GiftTest, NoAnswerMarksTheGiftAfterTenSeconds) {
    RewardFirstCtrl& g = Gift();
    ASSERT_TRUE(g.clickOutBtn.Get()->Click());
    // The two runs bracket the limit: at 9.9 seconds nothing is marked and the pop-up is open, at
    // 10.1 seconds it is marked and closed, with no answer sent at all.
    Run(9.9);
    EXPECT_EQ(Taken(), 0);
    EXPECT_TRUE(Shown(&g.gameObject()));
    Run(0.2);
    EXPECT_EQ(Taken(), 1);
    EXPECT_FALSE(Shown(&g.gameObject()));
}

TEST_F(GiftTest, LateAnswerAfterTheSceneIsGoneStillMarksIt) {
    RewardFirstCtrl& g = Gift();
    ASSERT_TRUE(g.clickOutBtn.Get()->Click());
    engine.scenes().Register("Empty", [](eng::Engine&) {});
    // Replaces the menu while the request is still open, so g must not be touched below. The mark
    // and the balance refresh have to come about without the pop-up.
    engine.scenes().LoadSceneNow("Empty");
    Frame();
    const int refreshes = java.userInfoRequests;
    java.AnswerLaunch("24,4,0.10");
    EXPECT_EQ(Taken(), 1);
    EXPECT_EQ(java.userInfoRequests, refreshes + 1);
}

}  // namespace
