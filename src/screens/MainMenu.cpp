/*
 * Fills in the pre-run menu, reacts to its buttons and turns balances into text. Start works in a
 * fixed order: listeners first, then track, colours and balances, then the pop-ups that may
 * follow. Balances reach the labels through the UpdateGoldInfo without arguments, called directly
 * by Start or, after an SDK refresh, by the overload that checks success and readiness. Cash
 * amounts go through FixedRounded, which rounds on decimal digits instead of the binary value.
 */
#include "screens/MainMenu.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ads/AdCtrl.h"
#include "economy/PropCtrl.h"
#include "cashsdk/CompanySDKInterfacesKestro.h"
#include "cashsdk/KestroSDK.h"
#include "gameplay/GameController.h"
#include "gameplay/LevelController.h"
#include "platform/core/Engine.h"
#include "platform/audio/AudioController.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "economy/KestroHelper.h"
#include "screens/RewarLevelCtrl.h"
#include "screens/RewardDailyCtrl.h"
#include "screens/SuperMoneyTips.h"
#include "screens/RatingPanel.h"
#include "screens/SettingsWindow.h"
#include "services/CompanySDKInterfaces.h"
#include "services/Log.h"
#include "services/StatisticEvents.h"
#include "platform/store/BuildSettings.h"

namespace {

// The amount with exactly `decimals` decimals, rounded half away from zero on the float's
// shortest decimal form (what the amount "is" to a reader), no grouping. Not finite: 0.
std::string FixedRounded(float value, int decimals) {
    if (!std::isfinite(value)) value = 0.0f;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ec == std::errc() ? res.ptr : buf);
    if (s.empty()) s = "0";
    const bool negative = s.front() == '-';
    if (negative) s = s.substr(1);
    const size_t dot = s.find('.');
    const std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string fracPart = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    const auto n = static_cast<size_t>(decimals);
    // Only the first dropped digit decides: 1.005 has the fraction 005, whose third digit rounds
    // the kept digits 100 up to 101, giving 1.01.
    const bool roundUp = fracPart.size() > n && fracPart[n] >= '5';
    fracPart.resize(n, '0');
    std::string digits = intPart + fracPart;
    // Adds one to the last kept digit and carries through nines. 9.996 keeps 999, which turns into
    // 000, and the inserted 1 makes it 1000, read as 10.00.
    if (roundUp) {
        size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
                if (i == 0) digits.insert(digits.begin(), '1');
            } else {
                ++digits[i];
                break;
            }
        }
    }
    // Split from the back, because a carry may have made the whole part one digit longer.
    const std::string whole = digits.substr(0, digits.size() - n);
    const std::string frac = digits.substr(digits.size() - n);
    // A value that rounds to zero loses its sign: -0.001 with two decimals gives 0.00.
    const bool isZero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    std::string out = (negative && !isZero) ? "-" : "";
    out += whole.empty() ? "0" : whole;
    if (n > 0) out += "." + frac;
    return out;
}

void ButtonSound() { eng::Engine::Current().Get<eng::AudioController>().PlayButtonSound(); }

}  // namespace

// Both limits are exclusive: 10000 shows as 10000.0 and 999 as 999.00. Negative amounts fail both
// tests and keep two decimals whatever their size.
std::string MainMenu::GetMoneyStr(float gold) {
    if (gold > 10000.0f) return FixedRounded(gold / 1000.0f, 2) + "k";
    if (gold > 999.0f) return FixedRounded(gold, 1);
    return FixedRounded(gold, 2);
}

bool MainMenu::IsOrangePreset(int32_t presetIdx) {
    return std::find(ORANGE_PRESETS.begin(), ORANGE_PRESETS.end(), presetIdx) != ORANGE_PRESETS.end();
}

// The orange pair has one value for text and images but the blue pair has two, so the text and
// image lookups are not interchangeable.
glm::vec4 MainMenu::TextColorOf(int32_t presetIdx) {
    return IsOrangePreset(presetIdx) ? ORANGE_TEXT_COLOR : BLUE_TEXT_COLOR;
}

glm::vec4 MainMenu::ImageColorOf(int32_t presetIdx) {
    return IsOrangePreset(presetIdx) ? ORANGE_IMAGE_COLOR : BLUE_IMAGE_COLOR;
}

void MainMenu::Start() {
    // 1. The level-pass control is never offered to players.
    if (auto* b = passBtn.Get()) b->gameObject().SetActive(false);

    // 2. The standing refresh listener; the handle keeps a refresh after this scene's
    //    unload away from the freed menu, and the next menu overwrites the registration.
    KestroSDK::Instance()->SetUpdateUserStaticAction([self = eng::MakeHandle(this)](bool bSuccess) {
        if (auto* menu = self.Get()) menu->UpdateGoldInfo(bSuccess);
    });

    // 3. Buttons.
    if (auto* b = cashOutBtn.Get()) b->AddListener(this, &MainMenu::OnClickCashOut);
    if (auto* b = dailyRewardBtn.Get()) b->AddListener(this, &MainMenu::OnClickDailyReward);
    if (auto* b = passBtn.Get()) b->AddListener(this, &MainMenu::OnPassLevel);
    if (auto* b = kestroBtn.Get()) b->AddListener(this, &MainMenu::OnOpenKestro);
    if (auto* b = kestroBtn2.Get()) b->AddListener(this, &MainMenu::OnOpenKestro);
    if (auto* b = termOfUsBtn.Get()) b->AddListener(this, &MainMenu::OnOpenTermUs);
    if (auto* b = settingBtn.Get()) b->AddListener(this, &MainMenu::OnOpenSettings);

    const int32_t levelIndex = GameController::CurrentLevelIndex();
    // 4.-6. Track, colours, balances.
    if (auto* track = rewardLevelCtrl.Get()) track->UpdateUI(levelIndex);
    // The argument is ignored; the preset comes from LevelController::colorPresetIdx, which must
    // already hold this level's value.
    UpdateColor(0);
    // Shows what the SDK object holds now, without a readiness check; a later successful refresh
    // overwrites it.
    UpdateGoldInfo();

    // 7.
    if (auto* red = dailyRewardRedBtn.Get()) red->SetActive(false);
    AdCtrl::Instance()->ShowBannerAd(true);

    // 8. The no-more-cash tip, once per process.
    if (KestroHelper::IsSuperReward() && !firstShowSuper) {
        firstShowSuper = true;
        SuperMoneyTips::Show();
    }

    // 9. The rating request on every fifth level, at most once per login day.
    if (RatingPanel::IsShouldShowPanel(levelIndex) && levelIndex % 5 == 4) {
        // levelIndex counts from 0, so a remainder of 4 means indexes 4, 9 and 14: the fifth,
        // tenth and fifteenth levels.
        GameController::ShowRatingPanel();
        PropCtrl::OnShowRatingPanel();
    }

    // 10. The first-launch gift, once the balances are known.
    if (auto* gift = firstRewardObj.Get()) {
        gift->SetActive(false);
        // Tested only here: a refresh that succeeds later updates the balances through
        // UpdateGoldInfo but does not bring up the gift.
        if (engine().store().GetInt(KeyFirstReward, 0) == 0 && KestroSDK::Instance()->bUpdateSuccess)
            gift->SetActive(true);
    }

    // 11. A claimable task marks the button and opens the daily tasks at once.
    const bool hasReward = RewardDailyCtrl::IsHasReward();
    if (auto* red = dailyRewardRedBtn.Get()) red->SetActive(hasReward);
    // Goes through the click handler, so the button sound plays and the mark just set is hidden
    // again.
    if (hasReward) OnClickDailyReward();
}

// Clears the menu parts away for the run. Nothing in this class shows them again; that is left to
// the menu of the next scene load.
void MainMenu::OnGameStarted() {
    if (auto* track = rewardLevelCtrl.Get()) track->gameObject().SetActive(false);
    if (auto* grid = btnsGrid.Get()) grid->SetActive(false);
    if (auto* hide = hideInGameObj.Get()) hide->SetActive(false);
}

void MainMenu::UpdateColor(int32_t /*type*/) {
    const int32_t preset = LevelController::colorPresetIdx;
    const glm::vec4 textColor = TextColorOf(preset);
    const glm::vec4 imageColor = ImageColorOf(preset);
    for (const auto& h : colorTextList)
        if (auto* t = h.Get()) t->color = textColor;
    for (const auto& h : colorImageList)
        if (auto* i = h.Get()) i->color = imageColor;
}

void MainMenu::UpdateGoldInfo() {
    KestroSDK* sdk = KestroSDK::Instance();
    const float cash = sdk->GetCash();
    const int coins = sdk->GetCoin();
    (void)sdk->GetCurrencyFlag();
    if (auto* t = moneyText.Get()) t->text = KestroHelper::GetMoneyFlag() + GetMoneyStr(cash);
    if (auto* t = goldText.Get()) t->text = std::to_string(coins);
}

// On failure, or while the SDK is not ready, the labels keep their last text instead of being
// overwritten.
void MainMenu::UpdateGoldInfo(bool bSuccess) {
    KestroSDK* sdk = KestroSDK::Instance();
    // The getters run whether or not the log is on.
    const std::string country = sdk->GetCountry();
    const std::string flag = sdk->GetCurrencyFlag();
    const float cash = sdk->GetCash();
    Log::printc(bSuccess, "kestro update", country, flag, cash);
    if (!bSuccess) {
        Log::printc("kestro not open");
        return;
    }
    if (CompanySDKInterfacesKestro::IsSDKReady()) UpdateGoldInfo();
}

void MainMenu::OnClickCashOut() {
    ButtonSound();
    // Sent before the readiness check, so taps that open nothing are counted too. OnOpenKestro
    // sends the same event with "1" in place of "2".
    CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::CASHOUT, "", "2", "");
    if (CompanySDKInterfacesKestro::IsSDKReady()) CompanySDKInterfacesKestro::OpenCashOut();
}

// Serves both kestroBtn and kestroBtn2. If the SDK is not ready, the tap leaves a log line and no
// screen opens.
void MainMenu::OnOpenKestro() {
    CompanySDKInterfaces::Statistics::Upload103Statistics(0, StatisticEvents::CASHOUT, "", "1", "");
    if (CompanySDKInterfacesKestro::IsSDKReady())
        CompanySDKInterfacesKestro::OpenDetail();
    else
        Log::printc("kestro not open");
}

// Start also calls this without a tap. Opening the tasks hides the mark even if rewards stay
// unclaimed; the next Start works it out afresh.
void MainMenu::OnClickDailyReward() {
    ButtonSound();
    GameController::ShowDailyReward(true);
    if (auto* red = dailyRewardRedBtn.Get()) red->SetActive(false);
}

void MainMenu::OnOpenTermUs() {
    ButtonSound();
    engine().Get<eng::UiSystem>().OpenURL(engine().settings().Get(TermsOfUseSetting));
}

// Wins the level outright. The listener is bound even though Start hides the button.
void MainMenu::OnPassLevel() { GameController::WinGame(); }

void MainMenu::OnOpenSettings() {
    if (auto* w = settingsWindow.Get()) w->SetState(true);
}
