// The smash effect: which template, the cap of four instances and the half-second throttle.
#include "gameplay/TowerFixture.h"
#include "platform/store/KeyValueStore.h"

namespace {

class EffectTest : public TowerTest {
protected:
    eng::GameObject* canvas = nullptr;
    eng::GameObject* player = nullptr;

    EffectTest() {
        // Reward table: id 1 cash (level 1), id 3 coins (levels 13 and 18); nothing granted yet.
        DataMgr::s_RewardPoolList = {CRewardPool(1, 1, 5, 5, 1, 0.1f), CRewardPool(2, 1, 5, 5, 1, 0.2f),
                                     CRewardPool(3, 1, 5, 5, 2, 100.0f)};
        PropCtrl::s_TodayRewardPoolCount.assign(23, 0);
        PropCtrl::s_LifeRewardPoolCount.assign(23, 0);
        for (int i = 0; i < 13; ++i) AddLevel(30);
        Build();
        canvas = engine.CreateGameObject("Canvas");
        player = engine.CreateGameObject("Player");
        player->transform().SetLocalPosition({0, 0.25f, 0});
        lc->uiCanvasTrans = TransformHandle(&canvas->transform());
        lc->playerControl = TransformHandle(&player->transform());
        Steps(5);  // a hand-out at time 0 would never pass the throttle's "last > 0" test
    }
    std::vector<std::string> EffectNames() const {
        std::vector<std::string> names;
        for (const auto& h : lc->playEffectList) names.push_back(h.Get() ? h.Get()->gameObject().name() : "<gone>");
        return names;
    }
    eng::ParticleEffect* Effect(size_t i) const { return lc->playEffectList.at(i).Get(); }
};

}  // namespace

TEST_F(EffectTest, RewardKindOfTheLevelPicksTheEffect) {
    struct Case {
        int levelIndex;
        int storedItem;  // -1: none stored
        int rewardType;
        std::vector<std::string> effects;  // after two smashes
    } const cases[] = {
        {0, 3, 1, {"MoneyEffect", "MoneyEffect"}},  // cash level: cash effect whatever the item
        {12, -1, 2, {"GoldEffect", "GoldEffect"}},  // coins level
        {1, 7, 0, {}},                              // no reward, item "Nothing": no effect
        {1, -1, 0, {}},                             // no reward, nothing stored
        {1, 2, 0, {"ItemEffect 2", "ItemEffect 2"}},
        {1, 6, 0, {"ItemEffect 6", "ItemEffect 6"}},
        {1, 12, 0, {}},  // an id no lucky roll writes: nothing, not a read past the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level index " + std::to_string(c.levelIndex) + " item " + std::to_string(c.storedItem));
        if (c.storedItem < 0)
            engine.store().DeleteKey("lucky_roll_item");
        else
            engine.store().SetInt("lucky_roll_item", c.storedItem);
        lc->playEffectList.clear();
        Start(c.levelIndex);
        EXPECT_EQ(lc->rewardType, c.rewardType);
        Smash();
        Smash();
        EXPECT_EQ(EffectNames(), c.effects);
        for (const auto& h : lc->playEffectList) {
            EXPECT_TRUE(h.Get()->isPlaying());
            EXPECT_TRUE(h.Get()->gameObject().activeSelf());
            EXPECT_EQ(h.Get()->transform().parent(), &canvas->transform());
            EXPECT_EQ(h.Get()->transform().localPosition(), glm::vec3(0, 250, 0));
        }
        Steps(60);
    }
}

TEST_F(EffectTest, AtMostFourInstancesAndOneHandOutPerHalfSecondWhenAllAreBusy) {
    Start(0);  // cash level
    for (int i = 0; i < 4; ++i) Smash();
    ASSERT_EQ(lc->playEffectList.size(), 4u);
    const double firstStart = Effect(0)->playStartTime();
    player->transform().SetLocalPosition({0, 0.5f, 0});

    Smash();    // all four busy, no time since the last hand-out
    Steps(10);  // 0.2 s: still busy, still within the half second
    Smash();
    EXPECT_EQ(lc->playEffectList.size(), 4u);
    EXPECT_EQ(Effect(0)->playStartTime(), firstStart);

    Steps(16);  // 0.52 s since the last hand-out, every instance still alive
    ASSERT_FALSE(Effect(0)->isStopped());
    Smash();
    EXPECT_EQ(lc->playEffectList.size(), 4u);
    EXPECT_GT(Effect(0)->playStartTime(), firstStart) << "the oldest instance restarts";
    EXPECT_EQ(Effect(0)->transform().localPosition(), glm::vec3(0, 500, 0)) << "at the current height";
    std::vector<double> starts;
    for (size_t i = 0; i < 4; ++i) starts.push_back(Effect(i)->playStartTime());
    Steps(5);  // 0.1 s later: all busy again and within the half second
    Smash();
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Effect(i)->playStartTime(), starts[i]) << "instance " << i;
    EXPECT_EQ(Effect(1)->transform().localPosition(), glm::vec3(0, 250, 0));
}

TEST_F(EffectTest, AStoppedInstanceIsHandedOutUnmovedBeforeANewOneIsMade) {
    Start(0);
    Smash();
    Smash();
    ASSERT_EQ(lc->playEffectList.size(), 2u);
    Steps(60);  // both finished
    ASSERT_TRUE(Effect(0)->isStopped());
    player->transform().SetLocalPosition({0, 0.75f, 0});
    Smash();
    EXPECT_EQ(lc->playEffectList.size(), 2u);
    EXPECT_TRUE(Effect(0)->isPlaying());
    EXPECT_EQ(Effect(0)->transform().localPosition(), glm::vec3(0, 250, 0));  // not reset
    EXPECT_TRUE(Effect(1)->isStopped());
}
