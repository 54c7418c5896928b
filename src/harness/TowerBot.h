#pragma once
// A bot that plays the tower the way a player does: it presses the start control and
// holds or releases the touch through the input system (the same queued pointer events a
// mouse or a finger gives), and it decides from what a player can see: the colour of the
// segment under the ball on the ring below, the tower's turn, and the fire effect on the
// ball. With skill below 1 it misjudges some rings (it takes an obstacle for a normal
// segment), so runs include deaths.
//
//   TowerBot* bot = TowerBot::Install(engine, options);   // kept across scene loads
//   ... engine.RunHeadless(seconds) ...; bot->levelsWon(), bot->deaths()
//
// The bot plays the level (PlayTower) and answers every screen around it the way a player
// does, one tap per reaction time on the screen's own buttons, topmost screen first:
// - before the run (AnswerMenu): the message box, the rating request (rates with some
//   grade or says "not now"), the daily tasks (claims each finished task and each
//   reached activity reward, collects the reward effects, then closes the screen), the
//   first-launch gift (takes it), the no-more-cash tip, any other pop-up over the start
//   control, then the start control;
// - after the run (AnswerScreens): the lucky roll, the win screen (its cash or coin
//   pop-up, then next), the game-over screen (watches the revive video or declines it,
//   then restarts);
// - over everything (WatchOverlays): a full-screen ad is watched (in a window an
//   interstitial is closed with its close control; a revive video always runs to its
//   end, as closing it early forfeits the revive) and the cash SDK's screens are closed
//   with their close control in a window. Headless runs draw no cash screens and nothing
//   waits on them, so there the bot leaves them to the stand-in.
// Every choice (misjudged rings, revive or not, rate or not, the grade) comes from the
// bot's own seeded random source, so headless runs stay deterministic.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/base/Random.h"

namespace eng {
class AdMediation;
class Engine;
class GameObject;
class Transform;
class UiButton;
}  // namespace eng

class GameController;
class LevelController;
class MainMenu;
class Platform;
class PlayerController;
class UIController;

struct TowerBotOptions {
    float skill = 1.0f;             // chance of judging a dangerous ring right (1: never wrong)
    float reviveRate = 0.5f;        // chance of watching the revive video when the game-over screen offers it
    float rateChance = 0.5f;        // chance of rating when the rating request shows (else "not now")
    uint64_t seed = 1;              // the bot's own random source (every choice it makes)
    float reactionSeconds = 0.25f;  // before the first press of a scene, and between screen answers
    int32_t quitAfterLevels = 0;    // > 0: Engine::Quit once this many levels were won
};

class TowerBot : public eng::Component {
public:
    static constexpr const char* kObjectName = "TowerBot";
    // Angles (degrees of the tower's turn) a decision looks at. The ball covers a few
    // degrees of a ring on either side of its centre (its ground check touches a
    // neighbouring segment up to about 5 degrees away), so a press needs normal segments
    // from kFootprint behind to kLookAhead + kFootprint ahead of the turn.
    static constexpr float kFootprint = 7.0f;
    static constexpr float kLookAhead = 8.0f;
    // After a revive video closes, the revive itself comes a moment later.
    static constexpr double kReviveWaitSeconds = 2.0;
    // After a daily claim, its reward effect follows the cash SDK's answer.
    static constexpr double kRewardWaitSeconds = 2.0;

    // Creates (or returns) the bot's object, kept across scene loads.
    static TowerBot* Install(eng::Engine& engine, const TowerBotOptions& options);

    TowerBotOptions options;

    int32_t levelsWon() const { return levelsWon_; }
    int32_t deaths() const { return deaths_; }
    int32_t presses() const { return presses_; }
    bool holding() const { return holding_; }
    // What the bot did on the screens.
    struct Answers {
        int32_t revivesAsked = 0;     // continue taps (a video requested)
        int32_t revives = 0;          // the ball came back on the same scene
        int32_t revivesDeclined = 0;  // no-thanks taps
        int32_t giftsTaken = 0;       // first-launch gift claims
        int32_t tasksClaimed = 0;     // daily task claims
        int32_t activityClaimed = 0;  // activity reward claims
        int32_t ratings = 0;          // ratings confirmed
        int32_t ratingsDeclined = 0;  // "not now"
        int32_t popupsClosed = 0;     // tips, message boxes, reward effects, the daily screen, other pop-ups
        int32_t adsWatched = 0;       // full-screen ads seen
        int32_t cashScreensClosed = 0;
    };
    const Answers& answers() const { return answers_; }

    void Update() override;

    // What the player sees: the segment of `ring` under the ball once the tower has turned
    // `turnDegrees` further; true when it shows the obstacle material.
    static bool ShowsObstacleUnderBall(const Platform& ring, const glm::vec3& ballWorld, float turnDegrees,
                                       const LevelController& tower);
    // Whether an obstacle segment shows anywhere under the ball while the tower turns from
    // fromTurn to toTurn degrees further.
    static bool ObstacleInWindow(const Platform& ring, const glm::vec3& ballWorld, float fromTurn, float toTurn,
                                 const LevelController& tower);

    // The ball's (x, z) in the ring's own frame: Transform::InverseTransformPoint's to the
    // bit, without the rows of the inverse that are not read.
    glm::vec2 BallInRing(const Platform& ring, const glm::vec3& ballWorld);

    // What SafeToHold reads: ObstacleInWindow(ring, ballWorld, -kFootprint, aheadDegrees +
    // kFootprint, tower), always the same answer. While only the tower's turn about its axis
    // has changed since the ball's angle in the ring was last worked out, that angle moved
    // by at most the turn, and a window whose every obstacle lies clear of (or well inside)
    // it by more than that is answered without working the angle out again.
    bool ObstacleAhead(const Platform& ring, const glm::vec3& ballWorld, float aheadDegrees,
                       const LevelController& tower);
    // How often ObstacleAhead worked the ball's angle out, and how often it was asked.
    int64_t anglesWorkedOut() const { return anglesWorkedOut_; }
    int64_t anglesAsked() const { return anglesAsked_; }

protected:
    // Plays the running level: the start control, then the touch.
    void PlayTower(GameController& game, PlayerController& ball);
    // Answers the screens before the run, then presses the start control: one action per
    // call at most, after the reaction time.
    void AnswerMenu(GameController& game);
    // Answers the screens that stop play (win, game over, lucky roll): one action per call
    // at most, after the reaction time.
    void AnswerScreens(GameController& game, PlayerController& ball);
    // Full-screen ads and the cash SDK's screens; true while one covers the game.
    bool WatchOverlays();

    // Each returns true when its screen is shown (it acted on it or waits for it).
    bool AnswerMessageBox();
    bool AnswerRating(const UIController& ui);
    bool AnswerDaily(const UIController& ui);
    bool AnswerGift(const MainMenu& menu);
    bool AnswerTip();

    // The pop-up drawn over an on-screen control (null when the control is uncovered), and
    // one tap on it (its close or OK button, else its last button).
    eng::GameObject* CoveringPopup(const eng::GameObject& control);
    void AnswerPopup(eng::GameObject& popup);
    // Presses an on-screen control through the input system; false when it is not on screen.
    bool Tap(const eng::GameObject& control);
    // Taps a shown, interactable button that nothing covers (a covering pop-up gets the
    // tap instead) and starts the next reaction time; false when nothing was tapped.
    bool TapButton(const eng::Handle<eng::UiButton>& button);
    void Press();
    void Release();

private:
    // The angles (ring frame, degrees) of the ring's segments that show the obstacle material.
    static void ObstacleAngles(const Platform& ring, const LevelController& tower, std::vector<float>& out);
    static bool AnyInWindow(const Platform& ring, const glm::vec3& ballWorld, float fromTurn, float toTurn,
                            const std::vector<float>& obstacleAngles);
    // The same with the ball's angle in the ring's frame given (degrees).
    static bool AnyInWindowAt(const Platform& ring, float ballAngle, float fromTurn, float toTurn,
                              const std::vector<float>& obstacleAngles);
    struct AngleCache;
    // ObstacleAngles of a ring as of its last Init, kept for the few rings a frame looks at.
    AngleCache& CachedObstacleAngles(const Platform& ring, const LevelController& tower);
    bool SafeToHold(const Platform& ring, const PlayerController& ball, const LevelController& tower,
                    float aheadDegrees);
    bool Misjudges(int32_t ringIndex);
    bool Chance(float p);
    void OnNewScene();
    void OnDeath();

    eng::Random random_;
    eng::Handle<GameController> game_;
    double sceneStart_ = 0;
    double lastAnswer_ = 0;
    bool holding_ = false;
    bool wasEnabled_ = true;
    int32_t levelsWon_ = 0;
    int32_t deaths_ = 0;
    int32_t presses_ = 0;
    Answers answers_;
    // The current death: whether the revive was decided, wanted and asked for.
    bool reviveDecided_ = false, wantsRevive_ = false, reviveAsked_ = false;
    // The rating request on display: rate or not, the grade, stars tapped.
    bool ratingDecided_ = false, wantsRating_ = false;
    int32_t grade_ = 0, starTaps_ = 0;
    double lastClaim_ = -1e9;  // last daily claim (its reward effect follows)
    bool adShowing_ = false;
    double adShownAt_ = 0, adClosedAt_ = -1e9, lastOverlayTap_ = -1e9;
    std::unordered_map<int32_t, bool> misjudged_;  // by ring row, decided once per scene
    bool* lastJudged_ = nullptr;                   // misjudged_'s entry last asked for
    int32_t lastJudgedRing_ = 0;
    // The ball's angle in a ring's frame as last worked out, and the inputs it came from.
    // Only the turn of the ring's parent may differ for it to be used; everything else read
    // must be what it was, and every rotation a turn about +Y (then the ball's height, the
    // ring's height and a scale alike across leave the angle alone).
    struct FrameMemo {
        static constexpr size_t kAbove = 4;  // nodes above the parent it follows
        bool valid = false;
        float angle = 0.0f;
        uint64_t ringStamp = 0;
        const eng::Transform* parent = nullptr;  // turns every step: its pose is compared
        glm::quat parentTurn{1, 0, 0, 0};
        glm::vec3 parentPosition{0.0f}, parentScale{1.0f};
        std::array<const eng::Transform*, kAbove> above{};  // null past the root
        std::array<uint64_t, kAbove> aboveStamps{};
        float ballX = 0.0f, ballZ = 0.0f;
        // The nearest obstacle's distance outside the window [marginFrom, marginTo] at
        // `angle` (negative: inside), once worked out.
        bool marginKnown = false;
        float marginFrom = 0.0f, marginTo = 0.0f, margin = 0.0f;
    };
    struct AngleCache {
        const Platform* ring = nullptr;
        uint64_t serial = 0;
        const void* material = nullptr;
        std::vector<float> angles;
        FrameMemo frame;
    };
    // The memo's inputs as they are now; false when they do not allow it.
    static bool ReadFrame(const Platform& ring, const glm::vec3& ballWorld, FrameMemo& out);
    // Whether everything the memo read but the parent's turn is as it was.
    static bool Unmoved(const Platform& ring, const glm::vec3& ballWorld, const FrameMemo& was);
    std::array<AngleCache, 4> angleCache_;
    size_t nextCache_ = 0;
    int64_t anglesWorkedOut_ = 0, anglesAsked_ = 0;
    eng::AdMediation* mediation_ = nullptr;  // the engine's ad facility, once looked up
};
