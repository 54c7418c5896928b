#pragma once
// GameOverPanel: the screen shown when the ball dies. The continue face counts down five
// seconds around the level's reward icon and offers a revive by rewarded video, with a
// no-thanks button after two seconds; when the time runs out or the player declines, the
// reward icon breaks and the over face counts the score up and shows the best score.
// Reviving, the reward rules and the scores belong to the game flow and the reward
// rules; the screen only shows them.
//
// The HUD shows the panel's object and calls ShowContinue once per death; a revive hides
// the object again, which stops the panel's routines.
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace eng {
class GameObject;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

class GameOverPanel : public eng::Component {
public:
    static constexpr float kCountdownSeconds = 5.0f;
    static constexpr float kCountdownStep = 0.05f;
    static constexpr float kThanksAfterSeconds = 2.0f;
    static constexpr float kBrokenSeconds = 1.0f;
    static constexpr const char* kMoneyReason = "Continue to keep the money\nyou've won";
    static constexpr const char* kTokenReason = "Continue to keep the tokens\nyou've won";
    static inline const glm::vec4 kMoneyTint{79.0f / 255.0f, 224.0f / 255.0f, 86.0f / 255.0f, 1.0f};
    static inline const glm::vec4 kTokenTint{255.0f / 255.0f, 202.0f / 255.0f, 66.0f / 255.0f, 1.0f};

    // --- scene wiring ---
    eng::Handle<eng::GameObject> continuePart;
    eng::Handle<eng::GameObject> overPart;
    eng::Handle<eng::UiImage> leftTimeProgressImage;   // countdown ring fill
    eng::Handle<eng::GameObject> leftTimeCircleImage;  // marker that turns with the countdown
    eng::Handle<eng::UiImage> leftTimeCircleImage2;    // second ring element, tinted like the fill
    eng::Handle<eng::UiButton> continueBtn;
    eng::Handle<eng::UiText> curScoreText;
    eng::Handle<eng::UiText> bestScoreText;
    eng::Handle<eng::UiText> leftTimeText;
    eng::Handle<eng::UiText> leftReasonText;
    eng::Handle<eng::UiButton> restartBtn;
    eng::Handle<eng::UiButton> thanksBtn;
    eng::Handle<eng::GameObject> leftTimeObj;
    eng::Handle<eng::GameObject> moneyImageObj, goldImageObj;
    eng::Handle<eng::GameObject> moneyBrokenObj, goldBrokenObj;

    // --- state ---
    eng::RoutineHandle leftTimeTimer;  // the countdown while it runs
    int32_t rewardID = 0;              // reward id of the level's reward; 0 or less: none
    // The player declined the last continue offer (read by the game flow at the next game over).
    static inline bool sNothanks = false;

    // Attaches the button handlers when the panel first becomes active.
    void Awake() override;

    void ShowContinue();
    void OnClickContinue();
    void OnClickThanks();
    void OnClickRestart();
    void ShowOverGame();
    void ShowOverGame2();
    void ClearLeftTimer();

    eng::Routine ILeftTime();
    eng::Routine IBrokenEffect();
    eng::Routine FillTextSmooth(int32_t value, float time);

    // Whether the level's reward is cash (false for tokens and for no reward).
    bool rewardIsMoney() const { return rewardIsMoney_; }

private:
    bool rewardIsMoney_ = false;
    eng::RoutineHandle fillRoutine_;
};
