// The game flow across scene loads: the three stored values, the level choice, the run's
// outcomes and the statistics rows they send.
#include "GameFixture.h"

#include "platform/scene/Camera.h"
#include "platform/scene/Texture2D.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "gameplay/GradientBackground.h"
#include "platform/core/PoolManager.h"
#include "platform/core/SceneManager.h"
#include "platform/store/KeyValueStore.h"

using namespace gametest;

namespace {

class FlowTest : public GameTest {
protected:
    // Levels of a single normal ring: a win adds exactly 1 to the score, which keeps the expected
    // totals easy to follow.
    void AddOneRowLevels(int n) {
        for (int i = 0; i < n; ++i) AddLevel(Rows(1));
    }
    // Plays the loaded level to its end on normal rings.
    void Win() {
        PressStart();
        TouchDown();
        // The ball is disabled by a win and by a death alike, so this wait alone does not tell
        // them apart; the empty ring queue checked below does.
        FramesUntil([&] { return !ball().isEnabled; });
        TouchUp();
        Frames(1);
        ASSERT_EQ(tower().PlatformsQueueCount(), 0);
    }
    // Dies on the first ring (an obstacle ring) with the first touch.
    void DieAtOnce() {
        PressStart();
        TouchDown();
        // A touch is delivered at the start of the next frame, so down and up each need a frame of
        // their own.
        Frames(1);
        TouchUp();
        Frames(1);
        ASSERT_FALSE(ball().isEnabled);
    }
    // The next level or replay, as the screens ask for it: a reload after the fade.
    void Reload() {
        // The count is taken before the request, because the load comes only after the fade. 200
        // frames give it 4 s.
        const int loads = engine.scenes().loadCount();
        GameController::ShowNextLevel();
        FramesUntil([&] { return engine.scenes().loadCount() > loads; }, 200);
        ASSERT_GT(engine.scenes().loadCount(), loads);
        // The first frame after a load starts the level; before it the new scene's values are not
        // ready to check.
        Frames(1);
    }
    // An empty handle gives a text that no expectation matches, so the test fails with a message
    // and does not crash on a null pointer.
    std::string Text(const eng::Handle<eng::UiText>& h) { return h.Get() ? h.Get()->text : "<none>"; }
};

}  // namespace

TEST_F(FlowTest, FirstLaunchStartsLevelOneWithNothingStoredAndWritesTheLevelBack) {
    AddLevel(Rows(3));
    ASSERT_FALSE(store().HasKey("lastLevel"));
    Load();
    ASSERT_TRUE(game().levelStarted());
    EXPECT_TRUE(store().HasKey("lastLevel"));
    // The default of -1 keeps a missing key from passing for a stored 0. The other store checks
    // use it for the same reason.
    EXPECT_EQ(store().GetInt("lastLevel", -1), 0);
    EXPECT_EQ(GameController::CurrentLevelIndex(), 0);
    EXPECT_EQ(GameController::Score(), 0);
    EXPECT_EQ(GameController::BestScore(), 0);
    EXPECT_EQ(tower().PlatformsQueueCount(), 3);
    // The pool's size does not depend on the level: it holds 20 rings though this one uses 3.
    EXPECT_EQ(engine.pools().Size(GameController::PLATFORM_POOL_NAME), 20u);
    EXPECT_FALSE(engine.Get<eng::AudioController>().currentMusic().empty());

    // The ball rests on the top ring; the camera is above it; colours from the preset.
    const float top = tower().NextPlatform()->transform().position().y;
    EXPECT_FLOAT_EQ(ball().playerTransform.Get()->position().y, top + ball().playerOffset);
    const eng::Camera* camera = eng::Camera::Main(engine);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->orthographic);
    EXPECT_EQ(camera->backgroundColor, db.levelColorPresets[0].cameraStartColor);
    // The camera sits 2 above the ball, the same offset it keeps while following.
    EXPECT_FLOAT_EQ(camera->transform().position().y, top + ball().playerOffset + 2.0f);
    const auto& bg = *game().gradientBackground.Get()->backgroundTexture;
    // Row 0 is the bottom of the gradient and row 8 the top. The bottom has the same colour as the
    // camera's background.
    EXPECT_EQ(bg.GetPixel(0, 0), db.levelColorPresets[0].cameraStartColor);
    EXPECT_EQ(bg.GetPixel(0, 8), db.levelColorPresets[0].cameraEndColor);

    EXPECT_EQ(Text(hud().currentLevelText), "1");
    EXPECT_EQ(Text(hud().nextLevelText), "2");
    EXPECT_EQ(Text(hud().scoreText), "0");
    // The score text is filled in but stays hidden until the run starts.
    EXPECT_FALSE(hud().scoreText.Get()->gameObject().activeSelf());
}

TEST_F(FlowTest, AnOrthographicTuningSwitchesTheCamera) {
    AddLevel(Rows(3));
    tuning.isOrthographicCamera = true;
    Load();
    EXPECT_TRUE(eng::Camera::Main(engine)->orthographic);
}

TEST_F(FlowTest, WinningLevelThreeWithScore57CarriesBothIntoTheNextScene) {
    AddOneRowLevels(4);
    // The stored index counts from 0, so 2 is level three. All three values are written before
    // Load, which reads them into the running game.
    store().SetInt("lastLevel", 2);
    store().SetInt("playerScore", 56);
    store().SetInt("playerBestScore", 30);
    Load();
    EXPECT_EQ(GameController::CurrentLevelIndex(), 2);
    EXPECT_EQ(GameController::Score(), 56);
    Win();
    EXPECT_EQ(GameController::Score(), 57);
    EXPECT_EQ(store().GetInt("playerScore", -1), 57);
    EXPECT_EQ(store().GetInt("lastLevel", -1), 3);
    EXPECT_EQ(store().GetInt("playerBestScore", -1), 30);  // a win leaves the best alone
    EXPECT_EQ(PropCtrl::s_TodayFinishLevel, 1);
    EXPECT_EQ(PropCtrl::s_TodayMaxScore, 57);
    EXPECT_GE(engine.Get<eng::AudioController>().CountPlayed("win"), 1u);
    EXPECT_TRUE(game().winParticle.Get()->isPlaying());

    // The reload has to find the index and score that the win stored; nothing is set by hand in
    // between.
    Reload();
    EXPECT_EQ(GameController::CurrentLevelIndex(), 3);
    EXPECT_EQ(GameController::Score(), 57);
    EXPECT_EQ(Text(hud().scoreText), "57");
    EXPECT_EQ(Text(hud().currentLevelText), "4");
}

TEST_F(FlowTest, GameOverStoresABetterBestAndClearsTheStoredScoreButNotTheRunningOne) {
    AddLevel(Rows(0, 1, 2));
    // 57 beats a best of 40 and replaces it, but leaves a best of 80 as it is.
    const struct { int best, expectedBest; } cases[] = {{40, 57}, {80, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE("best " + std::to_string(c.best));
        // Set again for each case, because the game over of the case before has cleared the stored
        // score to 0.
        store().SetInt("playerScore", 57);
        store().SetInt("playerBestScore", c.best);
        Load();
        DieAtOnce();
        EXPECT_EQ(store().GetInt("playerBestScore", -1), c.expectedBest);
        EXPECT_EQ(GameController::BestScore(), c.expectedBest);
        EXPECT_EQ(store().GetInt("playerScore", -1), 0);
        EXPECT_EQ(GameController::Score(), 57);  // the game-over screen shows it; a revive keeps it
        EXPECT_EQ(PropCtrl::s_TodayMaxScore, 57);
    }
    // The replay starts the same level from the stored score.
    Reload();
    EXPECT_EQ(GameController::CurrentLevelIndex(), 0);
    EXPECT_EQ(GameController::Score(), 0);
}

TEST_F(FlowTest, ARevivedRunThatWinsStoresTheFullScore) {
    // The top ring is half obstacle, half normal: which half is under the ball depends on
    // the tower's turn.
    AddLevel({{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, kNormal});
    store().SetInt("playerScore", 10);
    Load();
    PressStart();
    // CheckPlatformGround is true over an obstacle, so this waits for the half that kills.
    FramesUntil([&] { return ball().CheckPlatformGround(tower().NextPlatform()); });
    TouchDown();
    // Delivers the touch at once. Waiting for the next frame would let the tower turn on, perhaps
    // to the normal half.
    input().DispatchPending();
    ASSERT_FALSE(ball().isEnabled);
    TouchUp();
    Frames(1);
    EXPECT_EQ(store().GetInt("playerScore", -1), 0);
    EXPECT_EQ(GameController::Score(), 10);

    AdCtrl::Instance()->bEditor = true;
    // The revive goes on from the running score of 10, not from the 0 now in the store.
    GameController::ReviveByAds();
    ASSERT_TRUE(ball().isEnabled);
    // The ring that killed the ball is still next in the queue, so the touch waits until its
    // normal half is below.
    FramesUntil([&] { return !ball().CheckPlatformGround(tower().NextPlatform()); });
    TouchDown();
    FramesUntil([&] { return !ball().isEnabled; });
    EXPECT_EQ(tower().PlatformsQueueCount(), 0);
    // 10 plus the two rings. A run resumed from the stored score would have ended at 2.
    EXPECT_EQ(store().GetInt("playerScore", -1), 12);
    EXPECT_EQ(store().GetInt("lastLevel", -1), 1);
}

TEST_F(FlowTest, PastTheLastLevelTheGameStartsOverAtTheFirst) {
    AddOneRowLevels(3);
    store().SetInt("lastLevel", 2);
    Load();
    Win();
    EXPECT_EQ(store().GetInt("lastLevel", -1), 3);  // the number of levels
    // Index 3 is one past the last of the three levels. The load falls back to 0 and also writes
    // that back, so the store is valid again.
    Reload();
    EXPECT_EQ(GameController::CurrentLevelIndex(), 0);
    EXPECT_EQ(store().GetInt("lastLevel", -1), 0);
    EXPECT_TRUE(game().levelStarted());

    // A stored index the game never writes (negative) falls back the same way.
    store().SetInt("lastLevel", -4);
    Load();
    EXPECT_EQ(GameController::CurrentLevelIndex(), 0);
    EXPECT_EQ(store().GetInt("lastLevel", -1), 0);
}

TEST_F(FlowTest, StartLevelOverridesTheSavedIndexWithoutSavingIt) {
    AddOneRowLevels(7);
    store().SetInt("lastLevel", 1);
    Load(5);
    EXPECT_EQ(GameController::CurrentLevelIndex(), 5);
    // Only the running index is overridden; the saved one is still 1 after the load.
    EXPECT_EQ(store().GetInt("lastLevel", -1), 1);
    EXPECT_EQ(Text(hud().currentLevelText), "6");
    Win();
    // The win saves the index after the level that was played, 5 + 1, and not the one after the
    // saved index, which would be 2.
    EXPECT_EQ(store().GetInt("lastLevel", -1), 6);
}

TEST_F(FlowTest, ActiveUserAttributionOnlyForLevelFiftyOnLoginDayOne) {
    // The smallest number of levels that contains index 49, which is level fifty.
    AddOneRowLevels(50);
    const struct {
        int index, loginDays;
        bool sent;
    } cases[] = {{49, 1, true}, {49, 2, false}, {48, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + " day " + std::to_string(c.loginDays));
        PropCtrl::s_LoginDays = c.loginDays;
        // The call log keeps the uploads of earlier cases, so each case compares with the count
        // before it.
        const size_t before = Uploads("afStaitistic").size();
        Load(c.index);
        Win();
        const auto sent = Uploads("afStaitistic");
        ASSERT_EQ(sent.size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(sent.back().cls, "com.orbo.companysdk.buysdk.OrboBuySDKManager");
            EXPECT_EQ(sent.back().args, nlohmann::json::parse(R"(["","","zindle_active user"])"));
        }
    }
    EXPECT_EQ(JavaFailures(), 0u);
}

TEST_F(FlowTest, StatisticsRowsOfARunWithTheirArgumentsInJavaOrder) {
    // Indexes 0 and 1 can be won with one ring; index 2 opens with an obstacle ring and kills at
    // the first touch.
    AddOneRowLevels(2);
    AddLevel(Rows(0, 1, 2));
    PropCtrl::s_LoginDays = 4;
    Load(2);  // level number 3
    DieAtOnce();
    // Continue through the game-over screen; the video counts as watched at once.
    AdCtrl::Instance()->bEditor = true;
    GameOverPanel* over = hud().gameOverPanel.Get()->GetComponent<GameOverPanel>();
    ASSERT_NE(over, nullptr);
    over->OnClickContinue();
    ASSERT_TRUE(ball().isEnabled);
    // The run goes on after a revive without the start control, so no begin row comes between the
    // relive row and the second fail. The obstacle ring is still under the ball and kills again.
    TouchDown();
    Frames(1);
    TouchUp();
    Frames(1);
    ASSERT_FALSE(ball().isEnabled);
    // The second fail row has already been sent by now and still carries entrance 1. The refusal
    // outlives the reload and turns the next one into 2.
    over->OnClickThanks();  // declined: the next game over of the process says so
    Reload();
    DieAtOnce();
    // A direct load of the first level, since a reload would replay the one that cannot be won by
    // holding the touch.
    Load(0);
    Win();

    std::vector<nlohmann::json> rows;
    for (const Upload& u : Uploads("upload103Statistics")) {
        EXPECT_EQ(u.cls, "com.orbo.companysdk.statistic.OrboStatisticsManager");
        rows.push_back(u.args);
    }
    // Java order: function id 2009, operation, object, tab, entrance.
    const std::vector<nlohmann::json> expected = {
        nlohmann::json::parse(R"([2009,"zindle_game_begin","","",""])"),
        nlohmann::json::parse(R"([2009,"zindle_game_fail","3","4","1"])"),
        nlohmann::json::parse(R"([2009,"zindle_game_relive","3","4",""])"),
        nlohmann::json::parse(R"([2009,"zindle_game_fail","3","4","1"])"),
        nlohmann::json::parse(R"([2009,"zindle_game_begin","","",""])"),
        nlohmann::json::parse(R"([2009,"zindle_game_fail","3","4","2"])"),
        nlohmann::json::parse(R"([2009,"zindle_game_begin","","",""])"),
        nlohmann::json::parse(R"([2009,"zindle_game_win","1","4",""])"),
    };
    // Comparing the whole list also catches extra rows and a wrong order, which a search for
    // single rows would miss.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(JavaFailures(), 0u);
}
