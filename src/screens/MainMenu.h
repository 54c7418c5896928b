#pragma once
// MainMenu: the overlay over the game scene before a run starts. Shows the cash balance
// (currency symbol first) and the coin count, the level reward track, and the buttons of
// cash-out, daily tasks, the cash SDK's detail screen, terms of use and settings. Each
// game-scene load builds a new menu, which sets itself up once (Start), recolours itself
// to the level's colour preset and may open, in this order, the no-more-cash tip, the
// rating request, the first-launch gift and the daily tasks. It is also the standing
// listener of the cash SDK client's refreshes; the registration holds the menu by handle,
// so a refresh after the scene was unloaded touches nothing, and a newer menu replaces it.
//
//   MainMenu::GetMoneyStr(12345.0f) == "12.35k";  // the money text after the symbol
//
// Scene wiring (BuildMainMenu does it): every field below; the settings button opens the
// settings panel through settingsWindow.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace eng {
class GameObject;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

class RewarLevelCtrl;
class SettingsWindow;

class MainMenu : public eng::Component {
public:
    static constexpr const char* KeyFirstReward = "first_reward";
    static constexpr const char* TermsOfUseSetting = "App.TermsOfUseUrl";
    // Presets drawn in the orange-red pair; every other preset takes the blue pair.
    static constexpr std::array<int32_t, 9> ORANGE_PRESETS{1, 3, 5, 7, 8, 9, 12, 14, 15};
    static inline const glm::vec4 ORANGE_TEXT_COLOR{255 / 255.0f, 54 / 255.0f, 0.0f, 1.0f};
    static inline const glm::vec4 ORANGE_IMAGE_COLOR{255 / 255.0f, 54 / 255.0f, 0.0f, 1.0f};
    static inline const glm::vec4 BLUE_TEXT_COLOR{20 / 255.0f, 170 / 255.0f, 249 / 255.0f, 1.0f};
    static inline const glm::vec4 BLUE_IMAGE_COLOR{26 / 255.0f, 161 / 255.0f, 255 / 255.0f, 1.0f};

    // The no-more-cash tip was already shown in this process.
    static inline bool firstShowSuper = false;

    // --- scene references ---
    std::vector<eng::Handle<eng::UiText>> colorTextList;
    std::vector<eng::Handle<eng::UiImage>> colorImageList;
    eng::Handle<eng::UiText> moneyText;
    eng::Handle<eng::UiText> goldText;
    eng::Handle<RewarLevelCtrl> rewardLevelCtrl;
    eng::Handle<eng::GameObject> btnsGrid;
    eng::Handle<eng::UiButton> cashOutBtn;
    eng::Handle<eng::UiButton> dailyRewardBtn;
    eng::Handle<eng::GameObject> dailyRewardRedBtn;
    eng::Handle<eng::UiButton> helpBtn;
    eng::Handle<eng::UiButton> termOfUsBtn;
    eng::Handle<eng::UiButton> passBtn;
    eng::Handle<eng::UiButton> kestroBtn;
    eng::Handle<eng::UiButton> kestroBtn2;
    eng::Handle<eng::GameObject> hideInGameObj;
    eng::Handle<eng::GameObject> firstRewardObj;
    // How this build reaches the settings panel: a button of the grid opens the window.
    eng::Handle<eng::UiButton> settingBtn;
    eng::Handle<SettingsWindow> settingsWindow;

    // Set-up, once per game-scene load.
    void Start() override;

    void OnGameStarted();
    void UpdateColor(int32_t type);
    void UpdateGoldInfo();
    void UpdateGoldInfo(bool bSuccess);

    // The money text: above 10000 thousands with two decimals and "k", above 999 one
    // decimal, else two decimals; rounded half away from zero on the amount's shortest
    // decimal form (so 1.005 shows 1.01, as written). No currency symbol.
    static std::string GetMoneyStr(float gold);
    // The colour pair (text, image) of a level colour preset.
    static glm::vec4 TextColorOf(int32_t presetIdx);
    static glm::vec4 ImageColorOf(int32_t presetIdx);

    void OnClickCashOut();
    void OnClickDailyReward();
    void OnPassLevel();
    void OnOpenKestro();
    void OnOpenTermUs();
    void OnOpenSettings();

    static void ResetForTests() { firstShowSuper = false; }

private:
    static bool IsOrangePreset(int32_t presetIdx);
};
