/*
 * Runs the panel as a chain of routines. ShowContinue looks up the reward, sets up the continue
 * face and starts ILeftTime; the countdown's end or the no-thanks click leads to ShowOverGame,
 * then IBrokenEffect, then ShowOverGame2, which swaps the faces and starts FillTextSmooth.
 * IBrokenEffect reads the rewardID and rewardIsMoney_ that ShowContinue set, so ShowContinue has
 * to come first. The handles leftTimeTimer and fillRoutine_ let a new run stop the one before it.
 */
#include "screens/GameOverPanel.h"

#include <cmath>
#include <string>

#include "gameplay/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "services/Log.h"

namespace {

void SetShown(const eng::Handle<eng::GameObject>& o, bool on) {
    if (auto* p = o.Get()) p->SetActive(on);
}
template <class T>
void SetObjectShown(const eng::Handle<T>& c, bool on) {
    if (auto* p = c.Get()) p->gameObject().SetActive(on);
}
void SetText(const eng::Handle<eng::UiText>& t, std::string s) {
    if (auto* p = t.Get()) p->text = std::move(s);
}

}  // namespace

void GameOverPanel::Awake() {
    if (auto* b = continueBtn.Get()) b->AddListener(this, &GameOverPanel::OnClickContinue);
    if (auto* b = thanksBtn.Get()) b->AddListener(this, &GameOverPanel::OnClickThanks);
    if (auto* b = restartBtn.Get()) b->AddListener(this, &GameOverPanel::OnClickRestart);
}

void GameOverPanel::ShowContinue() {
    sNothanks = false;
    rewardID = KestroHelper::GetRewardID(GameController::CurrentLevelIndex() + 1);
    rewardIsMoney_ = false;
    if (rewardID > 0) {
        const auto& table = DataMgr::s_RewardPoolList;
        if (static_cast<size_t>(rewardID) > table.size()) {
            // An id the table does not hold cannot say which icon to show: treat the level
            // as one without a reward rather than read past the table.
            engine().log().Warning("GameOverPanel: reward id " + std::to_string(rewardID) +
                                   " is not in the reward table; shown as no reward");
            rewardID = 0;
        } else {
            // Ids count from 1 and the table from 0, so id 3 reads entry 2. Type 1 is money; every
            // other type is shown as tokens.
            rewardIsMoney_ = table[static_cast<size_t>(rewardID) - 1].m_RewardType == 1;
        }
    }

    SetObjectShown(thanksBtn, false);
    SetShown(moneyBrokenObj, false);
    SetShown(goldBrokenObj, false);
    SetShown(continuePart, true);
    SetShown(overPart, false);
    SetShown(leftTimeObj, true);

    if (rewardID <= 0) {
        SetShown(moneyImageObj, false);
        SetShown(goldImageObj, false);
        SetObjectShown(leftTimeText, true);
        SetText(leftReasonText, "");
    } else {
        SetText(leftReasonText, rewardIsMoney_ ? kMoneyReason : kTokenReason);
        const glm::vec4 tint = rewardIsMoney_ ? kMoneyTint : kTokenTint;
        if (auto* ring = leftTimeProgressImage.Get()) ring->color = tint;
        if (auto* ring2 = leftTimeCircleImage2.Get()) ring2->color = tint;
        SetShown(moneyImageObj, rewardIsMoney_);
        SetShown(goldImageObj, !rewardIsMoney_);
        SetObjectShown(leftTimeText, false);  // the reward icon takes the digits' place
    }

    // A countdown left from an earlier call would go on moving the ring and could end the new
    // offer early.
    ClearLeftTimer();
    leftTimeTimer = StartCoroutine(ILeftTime());
}

void GameOverPanel::OnClickContinue() {
    // The countdown goes on while the video is offered.
    GameController::ReviveByAds();
}

void GameOverPanel::OnClickThanks() {
    // The click sets this flag; a countdown that runs out reaches ShowOverGame without touching
    // it, and the next ShowContinue clears it.
    sNothanks = true;
    ShowOverGame();
}

void GameOverPanel::OnClickRestart() {
    // The restart action is bound to the button by the scene (the game flow's replay).
}

void GameOverPanel::ShowOverGame() {
    // The countdown must stop before the break effect's wait; otherwise it could run out meanwhile
    // and call ShowOverGame a second time.
    ClearLeftTimer();
    StartCoroutine(IBrokenEffect());
}

void GameOverPanel::ShowOverGame2() {
    SetShown(continuePart, false);
    SetShown(overPart, true);
    ClearLeftTimer();
    SetText(curScoreText, "0");
    SetText(bestScoreText, std::to_string(GameController::BestScore()));
    Log::print("@32323");
    fillRoutine_.Stop();
    fillRoutine_ = StartCoroutine(FillTextSmooth(GameController::Score(), 1.0f));
}

void GameOverPanel::ClearLeftTimer() {
    leftTimeTimer.Stop();
    leftTimeTimer = {};
}

eng::Routine GameOverPanel::ILeftTime() {
    auto* ring = leftTimeProgressImage.Get();
    if (ring) ring->SetFillAmount(0.0f);
    if (auto* marker = leftTimeCircleImage.Get()) marker->transform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    SetText(leftTimeText, "5");
    // A fixed step per wait, not the measured time, as the countdown has always counted.
    float t = 0.0f;
    while (true) {
        const float progress = t / kCountdownSeconds;
        if (auto* r = leftTimeProgressImage.Get()) r->SetFillAmount(progress);
        if (auto* marker = leftTimeCircleImage.Get())
            marker->transform().SetLocalEulerAngles({0.0f, 0.0f, progress * -360.0f});
        t += kCountdownStep;
        // The cast drops the fraction, so t = 1.5 shows "3". On the last step, where t is just
        // past 5, the small negative rest still shows "0".
        SetText(leftTimeText, std::to_string(static_cast<int>(kCountdownSeconds - t)));
        co_await eng::WaitForSeconds{kCountdownStep};
        // t already includes the wait just finished, so with steps of 0.05 the button comes after
        // about 40 waits and the end after about 100.
        if (t >= kThanksAfterSeconds) SetObjectShown(thanksBtn, true);
        if (t > kCountdownSeconds) {
            if (auto* r = leftTimeProgressImage.Get()) r->SetFillAmount(1.0f);
            // This routine is ending on its own; ShowOverGame must not stop it mid-step.
            leftTimeTimer = {};
            ShowOverGame();
            co_return;
        }
    }
}

eng::Routine GameOverPanel::IBrokenEffect() {
    // A level with a reward shows the broken icon for kBrokenSeconds; without one the over face
    // follows with no wait.
    if (rewardID > 0) {
        SetShown(leftTimeObj, false);
        SetShown(moneyBrokenObj, rewardIsMoney_);
        SetShown(goldBrokenObj, !rewardIsMoney_);
        co_await eng::WaitForSeconds{kBrokenSeconds};
    } else {
        SetShown(moneyBrokenObj, false);
        SetShown(goldBrokenObj, false);
    }
    ShowOverGame2();
}

eng::Routine GameOverPanel::FillTextSmooth(int32_t value, float time) {
    auto show = [this](int32_t v) { SetText(curScoreText, std::to_string(v)); };
    // The negated comparison catches NaN along with zero and negative times, so the division by
    // time below has a positive divisor.
    if (!(time > 0.0f)) {
        show(value);
        co_return;
    }
    float s = 0.0f;
    show(0);
    while (true) {
        co_await eng::NextFrame{};
        s += engine().time().deltaTime() / time;
        if (s >= 1.0f) {
            show(value);
            co_return;
        }
        // s is the elapsed share of the time: a value of 200 at s = 0.25 shows 50. The product is
        // taken in double because a float cannot hold every whole number above 16777216.
        show(static_cast<int32_t>(std::lround(static_cast<double>(value) * s)));
    }
}
