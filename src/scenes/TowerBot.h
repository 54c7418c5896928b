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
// The bot plays the level (PlayTower) and answers the screens around a run (AnswerScreens:
// win, game over, lucky roll, and panels in the way). The two are kept apart so the
// screen answers can grow without touching the play.
#include <cstdint>
#include <unordered_map>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Random.h"

namespace eng {
class Engine;
class GameObject;
class UiButton;
}  // namespace eng

class GameController;
class LevelController;
class Platform;
class PlayerController;

struct TowerBotOptions {
    float skill = 1.0f;             // chance of judging a dangerous ring right (1: never wrong)
    uint64_t seed = 1;              // the bot's own random source (misjudged rings)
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

    // Creates (or returns) the bot's object, kept across scene loads.
    static TowerBot* Install(eng::Engine& engine, const TowerBotOptions& options);

    TowerBotOptions options;

    int32_t levelsWon() const { return levelsWon_; }
    int32_t deaths() const { return deaths_; }
    int32_t presses() const { return presses_; }
    bool holding() const { return holding_; }

    void Update() override;

    // What the player sees: the segment of `ring` under the ball once the tower has turned
    // `turnDegrees` further; true when it shows the obstacle material.
    static bool ShowsObstacleUnderBall(const Platform& ring, const glm::vec3& ballWorld, float turnDegrees,
                                       const LevelController& tower);
    // Whether an obstacle segment shows anywhere under the ball while the tower turns from
    // fromTurn to toTurn degrees further.
    static bool ObstacleInWindow(const Platform& ring, const glm::vec3& ballWorld, float fromTurn, float toTurn,
                                 const LevelController& tower);

protected:
    // Plays the running level: the start control, then the touch.
    void PlayTower(GameController& game, PlayerController& ball);
    // Answers the screens that stop play (win, game over, lucky roll): one action per call
    // at most, after the reaction time.
    void AnswerScreens(GameController& game, PlayerController& ball);

    // The pop-up drawn over an on-screen control (null when the control is uncovered), and
    // one tap on it (its close or OK button, else its last button).
    eng::GameObject* CoveringPopup(const eng::GameObject& control);
    void AnswerPopup(eng::GameObject& popup);
    // Presses an on-screen control through the input system; false when it is not on screen.
    bool Tap(const eng::GameObject& control);
    void Press();
    void Release();

private:
    bool SafeToHold(const Platform& ring, const PlayerController& ball, const LevelController& tower, float aheadDegrees);
    bool Misjudges(int32_t ringIndex);
    void OnNewScene();

    eng::Random random_;
    eng::Handle<GameController> game_;
    double sceneStart_ = 0;
    double lastAnswer_ = 0;
    bool holding_ = false;
    bool wasEnabled_ = true;
    int32_t levelsWon_ = 0;
    int32_t deaths_ = 0;
    int32_t presses_ = 0;
    std::unordered_map<int32_t, bool> misjudged_;  // by ring row, decided once per scene
};
