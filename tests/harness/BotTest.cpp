// The tower bot plays hand-made levels through the input system and answers the screens
// around a run as a player does: a skilled bot clears them without a death; a careless one
// dies and, by its revive rate, watches the revive video or declines it and replays; it
// takes the first-launch gift, claims finished daily tasks and activity rewards, and
// rates or declines the rating request.
#include "gameplay/GameFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "cashsdk/KestroSDK.h"
#include "platform/ads/simulated/SimulatedAdNetwork.h"
#include "platform/java/standins/CashScreenOverlay.h"
#include "screens/RewardDailyCtrl.h"
#include "screens/RewardFirstCtrl.h"
#include "harness/TowerBot.h"
#include "screens/MainMenu.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"

using namespace gametest;

namespace {

// 16 rows, each with a third of its segments obstacles, the block turning row by row.
std::vector<std::vector<uint8_t>> Spiral(int shift) {
    std::vector<std::vector<uint8_t>> rows;
    for (int r = 0; r < 16; ++r) {
        std::vector<uint8_t> row(12, 0);
        for (int k = 0; k < 4; ++k) row[static_cast<size_t>((r * shift + k) % 12)] = 1;
        rows.push_back(row);
    }
    return rows;
}

class BotTest : public GameTest {
protected:
    using GameTest::GameTest;
    TowerBot* Start(float skill, int quitAfter, float reviveRate = 0.0f, float rateChance = 0.5f) {
        for (int shift : {1, 3, 5, 7, 9}) AddLevel(Spiral(shift));
        MainMenu::firstShowSuper = false;  // the tip covers the start control: the bot closes it
        Load();
        TowerBotOptions o;
        o.skill = skill;
        o.seed = 7;
        o.quitAfterLevels = quitAfter;
        o.reviveRate = reviveRate;
        o.rateChance = rateChance;
        return TowerBot::Install(engine, o);
    }
    // The simulated ad network behind the ad facade, as the program installs it.
    std::shared_ptr<eng::SimulatedAdNetwork> InstallAds() {
        auto net = eng::SimulatedAdNetwork::Install(engine, {});
        AdCtrl::Instance();
        return net;
    }
    int Count(const std::string& op) {
        const auto ops = Ops103();
        return static_cast<int>(std::count(ops.begin(), ops.end(), op));
    }
};

}  // namespace

TEST_F(BotTest, ASkilledBotClearsLevelAfterLevelWithoutADeath) {
    TowerBot* bot = Start(1.0f, 4);
    engine.RunHeadless(300.0);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(bot->levelsWon(), 4);
    EXPECT_EQ(bot->deaths(), 0);
    EXPECT_GE(bot->presses(), 4);
    // Each level went through the start control, a win, and the win screen's next button.
    const auto ops = Ops103();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "zindle_game_begin"), 4);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "zindle_game_win"), 4);
    EXPECT_EQ(store().GetInt("lastLevel", -1), 4);
    EXPECT_EQ(store().GetInt("playerScore", -1), 64);
}

TEST_F(BotTest, ACarelessBotDiesDeclinesTheReviveAndReplays) {
    const auto net = InstallAds();
    TowerBot* bot = Start(0.0f, 0, /*reviveRate=*/0.0f);
    engine.RunHeadless(60.0);
    EXPECT_GE(bot->deaths(), 3);
    EXPECT_EQ(bot->levelsWon(), 0);
    EXPECT_EQ(Count("zindle_game_fail"), bot->deaths());
    // A revive rate of 0: never a video, never a revive.
    EXPECT_EQ(Count("zindle_game_relive"), 0);
    EXPECT_EQ(net->counters().rewardedShown, 0);
    EXPECT_EQ(bot->answers().revivesAsked, 0);
    EXPECT_EQ(bot->answers().revivesDeclined, bot->deaths());
    // Every death after the first follows a declined revive.
    const auto rows = Uploads("upload103Statistics");
    int declined = 0;
    for (const Upload& u : rows)
        if (u.args[1] == "zindle_game_fail" && u.args[4] == "2") ++declined;
    EXPECT_EQ(declined, bot->deaths() - 1);
    EXPECT_GT(engine.scenes().loadCount(), 3);
    EXPECT_EQ(store().GetInt("lastLevel", -1), 0);
}

TEST_F(BotTest, AReviveRateOfOneWatchesTheVideoToItsEndAtEveryDeath) {
    const auto net = InstallAds();
    TowerBot* bot = Start(0.0f, 0, /*reviveRate=*/1.0f);
    engine.RunHeadless(60.0);
    // Every revive came from a video watched to its end, none from anything else.
    EXPECT_GE(bot->answers().revives, 3);
    EXPECT_EQ(Count("zindle_game_relive"), bot->answers().revives);
    EXPECT_EQ(net->counters().rewardedShown, bot->answers().revivesAsked);
    EXPECT_EQ(net->counters().rewardsGranted, bot->answers().revives);
    EXPECT_EQ(net->counters().closedEarly, 0);
    EXPECT_EQ(bot->answers().revivesDeclined, 0);
    EXPECT_EQ(PropCtrl::s_ReviveCount, bot->answers().revives);
    // Revived each time, it never replayed a level: one start per level played.
    EXPECT_EQ(Count("zindle_game_begin"), bot->levelsWon() + 1);
    EXPECT_LE(bot->deaths() - bot->answers().revives, 1);  // the last death may still be on screen
}

TEST_F(BotTest, WithNoVideoTheBotClosesTheMessageAndReplays) {
    eng::SimulatedAdOptions ads;
    ads.alwaysFail = true;
    eng::SimulatedAdNetwork::Install(engine, ads);
    AdCtrl::Instance();
    TowerBot* bot = Start(0.0f, 0, /*reviveRate=*/1.0f);
    engine.RunHeadless(40.0);
    EXPECT_GE(bot->deaths(), 2);
    // Asked at every death (the last one may still be counting down).
    EXPECT_GE(bot->answers().revivesAsked, bot->deaths() - 1);
    EXPECT_LE(bot->answers().revivesAsked, bot->deaths());
    EXPECT_EQ(bot->answers().revives, 0);
    EXPECT_GE(bot->answers().popupsClosed, bot->answers().revivesAsked);  // "no videos", each time
    EXPECT_GT(Count("zindle_game_begin"), 1);
}

TEST_F(BotTest, TheBotTakesTheGiftAndClaimsFinishedTasksAndTheActivityReward) {
    // Tasks 1 (5 levels), 2 (3 revives) and 3 (10 levels) finished today; the cash SDK
    // client has had a good refresh, so the menu shows the gift and opens the daily tasks.
    PropCtrl::s_TodayFinishLevel = 10;
    PropCtrl::s_ReviveCount = 3;
    KestroSDK::Instance()->bUpdateSuccess = true;
    TowerBot* bot = Start(1.0f, 1);
    ASSERT_TRUE(hud().rewardDailyCtrl.Get()->gameObject().activeSelf());
    ASSERT_TRUE(hud().mainMenu.Get()->firstRewardObj.Get()->activeSelf());
    engine.RunHeadless(120.0);

    EXPECT_EQ(PropCtrl::s_DailyRewardList, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(PropCtrl::s_DailyActiveRewardList, (std::vector<int32_t>{2}));
    EXPECT_EQ(Count("zindle_daily_get"), 4);
    EXPECT_EQ(bot->answers().tasksClaimed, 3);
    EXPECT_EQ(bot->answers().activityClaimed, 1);
    EXPECT_EQ(bot->answers().giftsTaken, 1);
    EXPECT_EQ(store().GetInt(RewardFirstCtrl::KeyFirstReward, 0), 1);
    const auto launches = Uploads("launchEvent");
    ASSERT_FALSE(launches.empty());
    EXPECT_EQ(launches.front().args[0], RewardFirstCtrl::FIRST_REWARD_ID);
    // Then it closed the screens and played the level.
    EXPECT_EQ(bot->levelsWon(), 1);
    EXPECT_EQ(Count("zindle_game_begin"), 1);
}

TEST_F(BotTest, TheBotRatesTheGameWhenItsChanceSaysSo) {
    store().DeleteKey("comentgrade");
    store().SetInt("lastLevel", 4);  // level 5: the menu asks for a rating
    TowerBot* bot = Start(1.0f, 1, 0.0f, /*rateChance=*/1.0f);
    ASSERT_TRUE(hud().ratingPanel.Get()->activeSelf());
    engine.RunHeadless(60.0);
    EXPECT_EQ(bot->answers().ratings, 1);
    const int grade = store().GetInt("comentgrade", 0);
    EXPECT_GE(grade, 1);
    EXPECT_LE(grade, 5);
    EXPECT_EQ(bot->levelsWon(), 1);
}

TEST_F(BotTest, TheBotSaysNotNowToTheRatingWhenItsChanceSaysSo) {
    store().DeleteKey("comentgrade");
    store().SetInt("lastLevel", 4);
    TowerBot* bot = Start(1.0f, 1, 0.0f, /*rateChance=*/0.0f);
    ASSERT_TRUE(hud().ratingPanel.Get()->activeSelf());
    engine.RunHeadless(60.0);
    EXPECT_EQ(bot->answers().ratingsDeclined, 1);
    EXPECT_FALSE(store().HasKey("comentgrade"));
    EXPECT_EQ(bot->levelsWon(), 1);
}

// In a window the cash SDK's screens and the ads are overlays that catch every touch: the
// bot closes them with their own close controls and never taps the ad itself.
class WindowedBotTest : public BotTest {
protected:
    WindowedBotTest() : BotTest(Windowed()) {}
};

TEST_F(WindowedBotTest, TheBotClosesTheCashScreenAndTheInterstitialWithTheirCloseControls) {
    eng::SimulatedAdOptions ads;
    ads.overlay = true;
    auto net = eng::SimulatedAdNetwork::Install(engine, ads);
    AdCtrl::Instance();
    CompanySDKInterfacesKestro::Android::Init("1", "1", 1, 0, "k", "s", false, false, "", "");
    auto& cash = engine.Get<eng::JavaSide>().cash();
    TowerBot* bot = Start(1.0f, 0);
    Frames(100);  // the cash SDK is ready, the interstitial loaded
    ASSERT_TRUE(cash.ready());

    CompanySDKInterfacesKestro::ShowSlot(1);
    ASSERT_TRUE(cash.IsScreenOpen(eng::javaside::OrboKestroSDKStandIn::Screen::Slot));
    FramesUntil([&] { return !cash.anyScreenOpen(); }, 200);
    EXPECT_FALSE(cash.anyScreenOpen());
    EXPECT_EQ(bot->answers().cashScreensClosed, 1);

    ASSERT_TRUE(AdCtrl::Instance()->HandleAdInWinDialog(nullptr));
    Frames(2);
    ASSERT_TRUE(net->showing());
    // Closed before the ad would close itself (5 s).
    FramesUntil([&] { return !net->showing(); }, 200);
    EXPECT_FALSE(net->showing());
    EXPECT_EQ(net->counters().closedEarly, 1);
    EXPECT_EQ(net->counters().clicks, 0);
    EXPECT_EQ(bot->answers().adsWatched, 1);
    // Then it plays on under no overlay.
    FramesUntil([&] { return bot->levelsWon() > 0; }, 3000);
    EXPECT_EQ(bot->levelsWon(), 1);
}

TEST_F(BotTest, TheBotSeesTheSegmentUnderTheBallAsTheTowerTurns) {
    AddLevel({{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}});
    Load();
    PlayerController& b = ball();
    const Platform& ring = *tower().NextPlatform();
    const glm::vec3 at = b.playerTransform.Get()->position();
    // The bot's reading agrees with the ball's own ground query, now and a turn later,
    // except where the query's sphere straddles two segments (a few degrees either side of
    // the two borders).
    int samples = 0, disagree = 0;
    for (int i = 0; i < 60; ++i) {
        disagree += TowerBot::ShowsObstacleUnderBall(ring, at, 0.0f, tower()) != b.CheckPlatformGround(&ring);
        const bool later = TowerBot::ShowsObstacleUnderBall(ring, at, 12.0f, tower());
        Frames(10);  // 0.2 s: 12 degrees
        disagree += later != b.CheckPlatformGround(&ring);
        samples += 2;
    }
    EXPECT_LE(disagree, samples / 10);
}

// The bot's view of the ball in a ring's frame works out part of the inverse: it must match
// the transform's own inverse to the bit as the tower turns, when it looks at several
// rings in turn, and after a ring is moved, turned or scaled (a bump, a reuse from the pool).
TEST_F(BotTest, TheBallInARingsFrameIsTheTransformsOwnToTheBit) {
    AddLevel({{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
              {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
              {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    Load();
    TowerBot* bot = TowerBot::Install(engine, {});
    ASSERT_GE(tower().platformsQueue.size(), 3u);
    const glm::vec3 at = ball().playerTransform.Get()->position();
    auto check = [&](Platform& ring, const char* when) {
        const glm::vec3 want = ring.transform().InverseTransformPoint(at);
        const glm::vec2 got = bot->BallInRing(ring, at);
        EXPECT_EQ(std::memcmp(&got.x, &want.x, sizeof(float)), 0) << when << ": " << got.x << " vs " << want.x;
        EXPECT_EQ(std::memcmp(&got.y, &want.z, sizeof(float)), 0) << when << ": " << got.y << " vs " << want.z;
    };
    for (int i = 0; i < 20; ++i) {
        for (size_t k = 0; k < 3; ++k) check(*tower().platformsQueue[k].Get(), "turning");
        Frames(3);
    }
    eng::Transform& t = tower().platformsQueue[0].Get()->transform();
    check(*tower().platformsQueue[0].Get(), "before the changes");
    t.SetLocalPosition(t.localPosition() + glm::vec3(0.25f, 0.5f, -0.125f));
    check(*tower().platformsQueue[0].Get(), "moved");
    t.SetLocalEulerAngles({0.0f, 47.0f, 3.0f});
    check(*tower().platformsQueue[0].Get(), "turned");
    t.SetLocalScale({1.4f, 1.0f, 1.4f});
    check(*tower().platformsQueue[0].Get(), "scaled");
    t.SetLocalScale({1.0f, 1.0f, 1.0f});
    check(*tower().platformsQueue[0].Get(), "scaled back");
}

// The bot's reading of the window ahead keeps the ball's angle in a ring between steps and
// moves it by the tower's turn: every answer must be the one worked out afresh, as the tower
// turns, for several rings and windows, and after each change that the kept angle does not
// follow (a ring moved, turned or bumped, the ball moved, the tower moved or
// tilted, the node above the tower moved or tilted).
TEST_F(BotTest, TheWindowAheadIsTheOneWorkedOutAfreshThroughEveryChange) {
    AddLevel(Spiral(1));
    AddLevel(Spiral(5));
    Load();
    TowerBot* bot = TowerBot::Install(engine, {});
    bot->SetEnabled(false);  // it only reads: the game waits at the menu while the tower turns
    eng::Transform* ballNode = ball().playerTransform.Get();
    eng::Transform* container = tower().platformsQueue[0].Get()->transform().parent();
    ASSERT_NE(container, nullptr);
    eng::Transform* above = container->parent();
    ASSERT_NE(above, nullptr);
    int asked = 0, obstacles = 0;
    auto compare = [&](const char* when) {
        for (size_t k = 0; k < 3 && k < tower().platformsQueue.size(); ++k) {
            const Platform& ring = *tower().platformsQueue[k].Get();
            const glm::vec3 at = ballNode->position();
            for (float ahead : {0.0f, 8.0f, 19.5f}) {
                const bool fresh =
                    TowerBot::ObstacleInWindow(ring, at, -TowerBot::kFootprint, ahead + TowerBot::kFootprint, tower());
                ASSERT_EQ(bot->ObstacleAhead(ring, at, ahead, tower()), fresh)
                    << when << ", ring " << k << ", ahead " << ahead << ", turn " << container->localEulerAngles().y;
                ++asked;
                obstacles += fresh;
            }
        }
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"ring moved",
         [&] {
             tower().platformsQueue[0].Get()->transform().Translate({0.0f, 0.25f, 0.0f});
         }},
        {"ring turned",
         [&] {
             tower().platformsQueue[1].Get()->transform().Rotate({0.0f, 40.0f, 0.0f});
         }},
        {"ring bumped",
         [&] {
             tower().platformsQueue[0].Get()->transform().SetLocalScale({1.3f, 1.0f, 1.3f});
         }},
        {"ring pushed off the axis",
         [&] {
             tower().platformsQueue[2].Get()->transform().SetLocalPosition({0.3f, -1.0f, 0.0f});
         }},
        {"ball moved along x",
         [&] {
             ballNode->Translate({0.2f, 0.0f, 0.0f});
         }},
        {"ball moved along z",
         [&] {
             ballNode->Translate({0.0f, 0.0f, 1.5f});  // off the axis now: the angle moves
         }},
        {"ball moved down",
         [&] {
             ballNode->Translate({0.0f, -0.3f, 0.0f});
         }},
        {"tower moved",
         [&] {
             container->Translate({0.0f, 0.5f, 0.0f});
         }},
        {"tower tilted",
         [&] {
             container->Rotate({6.0f, 0.0f, 0.0f});
         }},
        {"tower upright", [&] { container->SetLocalRotation(glm::quat(1, 0, 0, 0)); }},
        {"above turned",
         [&] {
             above->Rotate({0.0f, 25.0f, 0.0f});
         }},
        {"above tilted",
         [&] {
             above->Rotate({0.0f, 0.0f, 4.0f});
         }},
        {"above upright", [&] { above->SetLocalRotation(glm::quat(1, 0, 0, 0)); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        for (int step = 0; step < 150; ++step) {  // three seconds of turning
            compare(what);
            Frames(1);
        }
    }
    EXPECT_GT(obstacles, asked / 20);  // windows with obstacles and without
    EXPECT_LT(obstacles, asked - asked / 20);
    // The kept angle served most readings.
    EXPECT_LT(bot->anglesWorkedOut(), bot->anglesAsked() / 2);
}
