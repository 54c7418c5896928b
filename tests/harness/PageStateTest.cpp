// The browser page's state hook: the active scene, whether a run is under way and its
// level, the stored progress and balance as the store holds them, and the frame count
// it is given.
#include "gameplay/GameFixture.h"

#include "cashsdk/KestroSDK.h"
#include "harness/RunSummary.h"

using namespace gametest;

namespace {

class PageStateTest : public GameTest {
protected:
    using GameTest::GameTest;
    void Start(int level) {
        for (int i = 0; i < 3; ++i)
            AddLevel({{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0}});
        Load(level);
        Frames(2);
    }
};

TEST_F(PageStateTest, MenuThenRunOfTheLevelInPlay) {
    Start(1);
    nlohmann::json s = BuildPageState(engine, 42);
    EXPECT_EQ(s["scene"], GameController::GAME_SCENE_NAME);
    EXPECT_EQ(s["playing"], false);
    EXPECT_EQ(s["level"], 0);  // the menu: no level in play
    EXPECT_EQ(s["frames"], 42);
    // The start control is centred, in the lower half of the picture.
    ASSERT_TRUE(s["start"].is_array());
    EXPECT_NEAR(s["start"][0].get<double>(), 0.5, 0.01);
    EXPECT_GT(s["start"][1].get<double>(), 0.5);
    EXPECT_LT(s["start"][1].get<double>(), 1.0);
    PressStart();
    s = BuildPageState(engine, 43);
    EXPECT_TRUE(s["start"].is_null());  // hidden once the run starts
    EXPECT_EQ(s["playing"], true);
    EXPECT_EQ(s["level"], 2);  // index 1, as the HUD numbers it
}

TEST_F(PageStateTest, StoredProgressAndBalanceAsTheStoreHoldsThem) {
    Start(0);
    store().SetInt(GameController::LAST_LEVEL_PREFS_NAME, 7);
    store().SetString(KestroSDK::KeyLocalKestroCash, "12.50");
    store().SetInt(KestroSDK::KeyLocalKestroCoin, 340);
    store().SetInt("playerBestScore", 91);
    const nlohmann::json s = BuildPageState(engine, 0);
    EXPECT_EQ(s["last_level"], 7);
    EXPECT_EQ(s["cash"], "12.50");
    EXPECT_EQ(s["coins"], 340);
    EXPECT_EQ(s["best_score"], 91);
}

}  // namespace
