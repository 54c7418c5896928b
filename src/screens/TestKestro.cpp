/*
 * Builds the reward buttons from one template and logs what the cash SDK grants. Start makes the
 * copies and ties each to its id; a tap goes through OnButton to LaunchEvent, and OnLaunchBack
 * receives the answer.
 */
#include "screens/TestKestro.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "services/Log.h"

void TestKestro::Start() {
    eng::UiButton* templ = cloneBtn.Get();
    if (!templ) {
        engine().log().Warning("TestKestro: no template button");
        return;
    }
    templ->gameObject().SetActive(false);
    // The counter starts at 1 because it serves as both label and reward id: the third copy reads
    // "Reward 3" and asks for id 3.
    for (int i = 1; i <= kButtonCount; ++i) {
        eng::GameObject* copy = engine().Instantiate(templ->gameObject(), &transform());
        copy->SetActive(true);
        auto& t = copy->transform();
        t.SetLocalScale(glm::vec3(1.0f));
        // Only the depth is reset; x and y stay as the copy has them.
        auto p = t.localPosition();
        p.z = 0.0f;
        t.SetLocalPosition(p);
        if (auto* label = copy->GetComponentInChildren<eng::UiText>(true)) label->text = "Reward " + std::to_string(i);
        if (auto* button = copy->GetComponent<eng::UiButton>()) {
            // The id is captured by value, since the loop variable is gone by the time of a tap.
            button->AddListener([self = eng::MakeHandle(this), i] {
                if (auto* s = self.Get()) s->OnButton(i);
            });
        }
    }
}

void TestKestro::OnButton(int rewardId) {
    Log::print("kestro want get reward", rewardId);
    KestroSDK::Instance()->LaunchEvent(rewardId, &TestKestro::OnLaunchBack);
}

void TestKestro::OnLaunchBack(bool success, std::optional<KestroSDK::RewardInCustomEvent> reward) {
    // A failed or empty answer ends here, with no log line and no refresh of the user info.
    if (!success || !reward) return;
    KestroSDK* sdk = KestroSDK::Instance();
    if (reward->RewardType == KestroSDK::RewardInCustomEvent::RewardTypeCash)
        Log::print("kestro" + sdk->GetCurrencyFlag() + reward->RewardContent);
    else if (reward->RewardType == KestroSDK::RewardInCustomEvent::RewardTypeCoin)
        Log::print("kestro coin=" + reward->RewardContent);
    sdk->UpdateUserInfo();
}
