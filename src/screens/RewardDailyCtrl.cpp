/*
 * Shows today's tasks, grants their rewards and those of two milestones, and plays the reward
 * effects. Progress and claims live in PropCtrl; this class compares them with fixed targets and
 * redraws from them, keeping no copy. A claim is checked, recorded in PropCtrl, uploaded as a
 * statistic and then requested through KestroHelper. The reply arrives through AnswerFor and
 * Answer, which starts an effect and refreshes the balance. A tap on the effect sends the star
 * flying, after which OnFlyEnd and HideEffect clear the effect away.
 */
#include "screens/RewardDailyCtrl.h"

#include <algorithm>
#include <vector>

#include "ads/AdCtrl.h"
#include "economy/PropCtrl.h"
#include "gameplay/MoveCtrl.h"
#include "platform/core/Animator.h"
#include "platform/core/Engine.h"
#include "platform/audio/AudioController.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGridLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "screens/DailyRewardItem.h"
#include "economy/KestroHelper.h"
#include "screens/MainMenu.h"
#include "services/CompanySDKInterfaces.h"
#include "services/Log.h"

namespace {

bool Contains(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Tasks upload their id, 1 to 5, and the milestones "6" and "7" in the same field, so a sixth task
// would clash with the first milestone.
void UploadDailyGet(const std::string& statisticsObject) {
    CompanySDKInterfaces::Statistics::Upload103Statistics(0, RewardDailyCtrl::STAT_DAILY_GET, statisticsObject, "",
                                                          std::to_string(PropCtrl::s_LoginDays));
}

void SetShown(eng::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

// --- tasks ---

int32_t RewardDailyCtrl::GetTaskCurAmount(int32_t taskID) {
    // Tasks 1, 3 and 5 measure the same level count against rising targets, so 12 finished levels
    // complete tasks 1 and 3 but not 5.
    switch (taskID) {
        case 1:
        case 3:
        case 5:
            return PropCtrl::s_TodayFinishLevel;
        case 2:
            return PropCtrl::s_ReviveCount;
        case 4:
            return PropCtrl::s_TodayMaxScore;
        default:
            return 0;
    }
}

int32_t RewardDailyCtrl::GetTaskTargetAmount(int32_t taskID) {
    // A new task needs a case here and in GetTaskCurAmount, a text in s_TaskDescArray and a higher
    // TASK_COUNT.
    switch (taskID) {
        case 1:
            return 5;
        case 2:
            return 3;
        case 3:
            return 10;
        case 4:
            return 800;
        case 5:
            return 20;
        default:
            return UNKNOWN_TASK_TARGET;
    }
}

bool RewardDailyCtrl::IsFinishTaskID(int32_t taskID) { return GetTaskCurAmount(taskID) >= GetTaskTargetAmount(taskID); }

bool RewardDailyCtrl::IsTaskClaimed(int32_t taskID) { return Contains(PropCtrl::s_DailyRewardList, taskID); }

bool RewardDailyCtrl::IsActiveClaimed(int32_t activeID) {
    return Contains(PropCtrl::s_DailyActiveRewardList, activeID);
}

// Looks at tasks only; a milestone waiting to be claimed does not count.
bool RewardDailyCtrl::IsHasReward() {
    for (int32_t id = 1; id <= TASK_COUNT; ++id)
        if (IsFinishTaskID(id) && !IsTaskClaimed(id)) return true;
    return false;
}

// Counts known ids instead of taking the length of the claimed list, so a duplicate or foreign id
// in it cannot push the progress up.
int32_t RewardDailyCtrl::ClaimedTaskCount() {
    int32_t n = 0;
    for (int32_t id = 1; id <= TASK_COUNT; ++id)
        if (IsTaskClaimed(id)) ++n;
    return n;
}

// --- the screen ---

void RewardDailyCtrl::Awake() {
    // The template stays hidden; CreateRewardItem activates its copies.
    if (auto* row = rewardItemObj.Get()) row->gameObject().SetActive(false);
    if (auto* b = closeBtn.Get()) b->AddListener(this, &RewardDailyCtrl::OnClose);
    if (auto* b = moneyClickBtn.Get()) b->AddListener(this, &RewardDailyCtrl::OnCloseEffect);
    if (auto* b = goldClickBtn.Get()) b->AddListener(this, &RewardDailyCtrl::OnCloseEffect);
    if (auto* b = active2Btn.Get()) b->AddListener(this, &RewardDailyCtrl::OnClickActive2Reward);
    if (auto* b = active5Btn.Get()) b->AddListener(this, &RewardDailyCtrl::OnClickActive5Reward);
    SetShown(goldUIObj.Get(), false);
    AdCtrl::Instance()->ShowBannerAd(false);
}

// Rebuilds the whole list from PropCtrl, so it suits any change of progress or claims. Rows go in
// as finished, unfinished, claimed, which puts what can be collected first.
void RewardDailyCtrl::UpdateUI() {
    ClearItemObj();

    std::vector<int32_t> claimed, finished, unfinished;
    for (int32_t id = 1; id <= TASK_COUNT; ++id) {
        if (IsTaskClaimed(id))
            claimed.push_back(id);
        else if (IsFinishTaskID(id))
            finished.push_back(id);
        else
            unfinished.push_back(id);
    }
    const auto claimedCount = static_cast<int32_t>(claimed.size());
    // The array is indexed by the number of claimed tasks, so it needs six entries, for 0 to 5;
    // the clamp keeps other counts inside.
    if (auto* bar = progressImage.Get())
        bar->SetFillAmount(fillAmountArray[static_cast<size_t>(std::clamp(claimedCount, 0, 5))]);

    // Rows take the width of the screen's parent less ROW_MARGIN; without a parent the reference
    // resolution stands in.
    if (auto* grid = gridTransform.Get()) {
        const eng::Transform* parent = transform().parent();
        const float width =
            parent ? eng::UiElementSize(parent->gameObject()).x : eng::UiSystem::referenceResolution().x;
        grid->cellSize = {width - ROW_MARGIN, ROW_HEIGHT};
    }

    auto addRows = [this](const std::vector<int32_t>& ids, int32_t state) {
        for (int32_t id : ids) {
            DailyRewardItem* row = CreateRewardItem();
            // With no template or grid the next row would fail too, so the group stops here.
            if (!row) return;
            row->SetParentObj(&gameObject());
            int32_t cur = GetTaskCurAmount(id);
            const int32_t target = GetTaskTargetAmount(id);
            // Progress runs on after a claim. The cap passes 5 of 5, not 12 of 5, for a claimed
            // task 1, while a finished row still gets the raw count.
            if (state == DailyRewardItem::STATE_CLAIMED) cur = std::min(cur, target);
            row->UpdateUI(id, state, s_TaskDescArray[static_cast<size_t>(id - 1)], cur, target);
        }
    };
    addRows(finished, DailyRewardItem::STATE_FINISHED);
    addRows(unfinished, DailyRewardItem::STATE_UNFINISHED);
    addRows(claimed, DailyRewardItem::STATE_CLAIMED);

    UpdateActiveProgress(claimedCount);
}

// Returns null when the template or grid is missing, and also when the copy has no
// DailyRewardItem, so the result must be checked.
DailyRewardItem* RewardDailyCtrl::CreateRewardItem() {
    DailyRewardItem* templ = rewardItemObj.Get();
    eng::UiGridLayout* grid = gridTransform.Get();
    if (!templ || !grid) {
        engine().log().Error("RewardDailyCtrl: no row template or grid; the tasks cannot be drawn");
        return nullptr;
    }
    eng::GameObject* copy = engine().Instantiate(templ->gameObject(), &grid->transform());
    eng::Transform& t = copy->transform();
    t.SetLocalScale(glm::vec3(1.0f));
    t.SetLocalPosition(glm::vec3(0.0f));
    copy->SetActive(true);
    return copy->GetComponent<DailyRewardItem>();
}

void RewardDailyCtrl::ClearItemObj() {
    eng::UiGridLayout* grid = gridTransform.Get();
    if (!grid) return;
    // The loop spares child 0, so a row template kept under the grid must be its first child.
    const auto& children = grid->transform().children();
    // Destruction is deferred to the end of the frame; the rows leave the layout at once
    // because they are hidden first.
    for (size_t i = 1; i < children.size(); ++i) {
        eng::GameObject& row = children[i]->gameObject();
        // Rows cleared earlier in the same frame are still in the child list.
        if (row.destroyed()) continue;
        row.SetActive(false);
        engine().Destroy(&row);
    }
}

// The milestone is both the number of claimed tasks needed and the id under which its own claim is
// stored. The icon stands still below it, shakes while it can be claimed and disappears
// afterwards.
void RewardDailyCtrl::UpdateIcon(eng::Animator* icon, int32_t claimed, int32_t milestone) {
    if (!icon) return;
    eng::GameObject& o = icon->gameObject();
    if (claimed < milestone) {
        o.SetActive(true);
        icon->SetEnabled(false);  // still, until the milestone is reached
    } else if (!IsActiveClaimed(milestone)) {
        o.SetActive(true);
        icon->SetEnabled(true);
        icon->Play(SHAKE_STATE);
    } else {
        o.SetActive(false);
    }
}

void RewardDailyCtrl::UpdateActiveProgress(int32_t finishAmount) {
    if (auto* bar = progressImage.Get())
        bar->SetFillAmount(fillAmountArray[static_cast<size_t>(std::clamp(finishAmount, 0, 5))]);
    UpdateIcon(level2IconObj.Get(), finishAmount, ACTIVE_FIRST);
    UpdateIcon(level5IconObj.Get(), finishAmount, ACTIVE_SECOND);
}

// --- claims ---

void RewardDailyCtrl::OnGetReward(int32_t taskID) {
    // Only a finished task that is not yet claimed grants: a second tap on a row that is
    // being redrawn must not request the reward twice.
    if (IsTaskClaimed(taskID) || !IsFinishTaskID(taskID)) {
        Log::print("daily task not claimable", taskID);
        return;
    }
    // Recorded before the request leaves, so a tap during the wait meets the guard above. A failed
    // answer does not take the claim back.
    PropCtrl::OnFinishDailyTask(taskID);
    UploadDailyGet(std::to_string(taskID));
    const int32_t id = KestroHelper::GetDailyTaskRewardID();
    if (id > 0) {
        Log::print("Kestro Want Get", id);
        KestroHelper::RequestReward(id, AnswerFor(eng::MakeHandle(this)));
    }
    // Runs even when no reward was requested, because the claim alone moves the row to the last
    // group and advances the bar.
    UpdateUI();
}

void RewardDailyCtrl::OnClickActive2Reward() {
    const bool claimed = IsActiveClaimed(ACTIVE_FIRST);
    // Fetched ahead of the checks, so a refused tap is logged with its reward id as well.
    const int32_t logID = KestroHelper::GetDailyActive2RewardID();
    Log::print(claimed, logID);
    if (claimed || ClaimedTaskCount() < ACTIVE_FIRST) return;
    ClaimActive(ACTIVE_FIRST, logID, "6");
}

void RewardDailyCtrl::OnClickActive5Reward() {
    if (IsActiveClaimed(ACTIVE_SECOND) || ClaimedTaskCount() < ACTIVE_SECOND) return;
    // The reward id is an argument and therefore evaluated before ClaimActive records anything,
    // the same order as for the first milestone.
    ClaimActive(ACTIVE_SECOND, KestroHelper::GetDailyActive5RewardID(), "7");
}

// The id is taken before the claim is recorded.
void RewardDailyCtrl::ClaimActive(int32_t activeID, int32_t rewardID, const char* statisticsObject) {
    PropCtrl::OnFinishDailyActive(activeID);
    UploadDailyGet(statisticsObject);
    if (rewardID > 0) {
        Log::print("Kestro Want Get", rewardID);
        KestroHelper::RequestReward(rewardID, AnswerFor(eng::MakeHandle(this)));
    }
    // Claiming a milestone changes no task, so the rows stay and only the bar and icons are
    // redrawn.
    UpdateActiveProgress(ClaimedTaskCount());
}

// --- answers ---

KestroSDK::LaunchCallback RewardDailyCtrl::AnswerFor(eng::Handle<RewardDailyCtrl> screen) {
    // Holds a handle instead of this, because the answer may come after the screen is gone.
    return [screen](bool bSuccess, std::optional<KestroSDK::RewardInCustomEvent> reward) {
        Answer(screen, bSuccess, reward);
    };
}

void RewardDailyCtrl::OnLaunchBack(bool bSuccess, std::optional<KestroSDK::RewardInCustomEvent> reward) {
    Answer(eng::MakeHandle(this), bSuccess, reward);
}

void RewardDailyCtrl::OnActiveLaunchBack(bool bSuccess, std::optional<KestroSDK::RewardInCustomEvent> reward) {
    Answer(eng::MakeHandle(this), bSuccess, reward);
}

// The grant belongs to the player whether or not the screen is still there: the balance
// refresh always runs, the effect only on a live screen.
void RewardDailyCtrl::Answer(eng::Handle<RewardDailyCtrl> screen, bool bSuccess,
                             const std::optional<KestroSDK::RewardInCustomEvent>& reward) {
    // A success without a reward takes the failure path, since the code below reads the reward.
    if (!bSuccess || !reward) {
        Log::print("Kestro DailyReward Back Fails");
        return;
    }
    Log::print("Kestro DailyReward Back", KestroHelper::GetMoneyFlag() + reward->RewardContent);
    // A reward of another type plays no effect but still refreshes the balance.
    if (RewardDailyCtrl* s = screen.Get()) {
        if (reward->RewardType == KestroSDK::RewardInCustomEvent::RewardTypeCoin)
            s->PlayGoldEffect(reward->RewardContent);
        else if (reward->RewardType == KestroSDK::RewardInCustomEvent::RewardTypeCash)
            s->PlayMoneyEffect(reward->RewardContent);
    }
    KestroSDK::Instance()->UpdateUserInfo();
}

// --- effects ---

void RewardDailyCtrl::PlayMoneyEffect(const std::string& content) {
    SetShown(goldUIObj.Get(), true);
    // Runs before Answer asks for the balance refresh, so the grant may not be included yet;
    // OnFlyEnd reads the balance again.
    UpdateGold();
    if (auto* fx = moneyEffect.Get()) fx->gameObject().SetActive(true);
    if (auto* fx = goldEffect.Get()) fx->gameObject().SetActive(false);
    if (auto* t = moneyText.Get()) t->text = KestroHelper::GetMoneyFlag() + content;
    if (auto* fx = moneyEffect.Get()) fx->Play(CASH_EFFECT_STATE);
}

// Unlike the cash effect, this does not open goldUIObj, and the amount carries no currency symbol.
void RewardDailyCtrl::PlayGoldEffect(const std::string& content) {
    if (auto* fx = moneyEffect.Get()) fx->gameObject().SetActive(false);
    if (auto* fx = goldEffect.Get()) fx->gameObject().SetActive(true);
    if (auto* t = goldText.Get()) t->text = content;
    if (auto* fx = goldEffect.Get()) fx->Play(COIN_EFFECT_STATE);
}

void RewardDailyCtrl::UpdateGold() {
    KestroSDK* sdk = KestroSDK::Instance();
    if (auto* t = myMoneyText.Get()) t->text = KestroHelper::GetMoneyFlag() + MainMenu::GetMoneyStr(sdk->GetCash());
    if (auto* t = myGoldText.Get()) t->text = std::to_string(sdk->GetCoin());
}

void RewardDailyCtrl::OnCloseEffect() {
    // Ignores further taps until HideEffect clears bEffect, so one effect cannot launch several
    // flights.
    if (bEffect) return;
    bEffect = true;
    MoveCtrl* star = starEffect.Get();
    if (!star) {
        // With no star the flight is skipped, but OnFlyEnd must still run: it leads to HideEffect,
        // where bEffect is reset.
        OnFlyEnd();
        return;
    }
    star->gameObject().SetActive(true);
    // The handle covers a screen that goes away during the flight.
    star->FlyTarget(0.0f, [self = eng::MakeHandle(this)] {
        if (auto* s = self.Get()) s->OnFlyEnd();
    });
}

void RewardDailyCtrl::OnFlyEnd() {
    UpdateGold();
    StartCoroutine(HideEffect());
}

eng::Routine RewardDailyCtrl::HideEffect() {
    // Leaves the updated balance visible for a tenth of a second before everything is hidden.
    co_await eng::WaitForSeconds{0.1};
    bEffect = false;
    if (auto* fx = moneyEffect.Get()) fx->gameObject().SetActive(false);
    if (auto* fx = goldEffect.Get()) fx->gameObject().SetActive(false);
    SetShown(goldUIObj.Get(), false);
}

void RewardDailyCtrl::OnClose() {
    engine().Get<eng::AudioController>().PlayButtonSound();
    gameObject().SetActive(false);
    // Brings back the banner that Awake hid.
    AdCtrl::Instance()->ShowBannerAd(true);
}
