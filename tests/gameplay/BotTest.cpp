// The tower bot plays hand-made levels through the input system and answers the screens
// of a run's end: a skilled bot clears them without a death, a careless one dies, declines
// the revive and replays.
#include "GameFixture.h"

#include <algorithm>

#include "scenes/TowerBot.h"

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
    TowerBot* Start(float skill, int quitAfter) {
        for (int shift : {1, 3, 5, 7}) AddLevel(Spiral(shift));
        MainMenu::firstShowSuper = false;  // the tip covers the start control: the bot closes it
        Load();
        TowerBotOptions o;
        o.skill = skill;
        o.seed = 7;
        o.quitAfterLevels = quitAfter;
        return TowerBot::Install(engine, o);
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
    TowerBot* bot = Start(0.0f, 0);
    engine.RunHeadless(60.0);
    EXPECT_GE(bot->deaths(), 3);
    EXPECT_EQ(bot->levelsWon(), 0);
    const auto ops = Ops103();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "zindle_game_fail"), bot->deaths());
    // Every death after the first follows a declined revive.
    const auto rows = Uploads("upload103Statistics");
    int declined = 0;
    for (const Upload& u : rows)
        if (u.args[1] == "zindle_game_fail" && u.args[4] == "2") ++declined;
    EXPECT_EQ(declined, bot->deaths() - 1);
    EXPECT_GT(engine.scenes().loadCount(), 3);
    EXPECT_EQ(store().GetInt("lastLevel", -1), 0);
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
