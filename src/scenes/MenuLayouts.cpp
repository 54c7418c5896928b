/*
 * Builds the settings panel, the rating panel and the main menu as trees of UI objects, then hands
 * their components handles to the parts they drive. Each builder makes its root inactive first,
 * adds children and components, fills in the fields and returns the main component. The two panels
 * are returned still hidden, while the main menu switches itself on as its last step. The main
 * menu builder also calls the settings builder and the reward builders, so those objects live
 * under its root and share its life. Small local helpers make the repeated buttons and pass inner
 * images or texts back through pointer arguments.
 */
#include "scenes/MenuLayouts.h"

#include <string>

#include "gameplay/GameController.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiGridLayout.h"
#include "scenes/RewardLayouts.h"
#include "screens/RewarLevelCtrl.h"
#include "screens/RewardFirstCtrl.h"
#include "screens/SuperMoneyTips.h"
#include "screens/AudioToggleButton.h"
#include "screens/MainMenu.h"
#include "screens/RatingPanel.h"
#include "screens/SettingPanel.h"
#include "screens/SettingsWindow.h"
#include "screens/StarChanging.h"
#include "screens/StarClickHandler.h"
#include "screens/UIController.h"
#include "scenes/UiLayoutKit.h"
#include "screens/VibrationToggleButton.h"

namespace {

using eng::GameObject;
using glm::vec2;
using glm::vec4;
using namespace uikit;

// White at 0.22 alpha: the dim star that stays visible while the gold one over it is hidden.
const vec4 kStarOff{1.0f, 1.0f, 1.0f, 0.22f};

// A balance counter on a dark pill that opens the cash SDK's detail screen.
eng::UiButton* BalanceButton(eng::Engine& e, eng::Transform* parent, const char* name, const char* sprite, vec2 pos,
                             vec2 iconSize, eng::UiText** amount) {
    // The caller needs two things from here: the button as the return value and the number label
    // through amount. The label reads "0" until other code writes a balance into it.
    GameObject* pill = Element(e, parent, name, pos, {kCounterWidth, 110});
    AddImage(pill, "rounded", kTextPlate, true);
    auto* button = pill->AddComponent<eng::UiButton>();
    *amount = IconAndText(e, &pill->transform(), kCounterWidth, 100, sprite, iconSize, "0", 60, 30, kCounterPad);
    return button;
}

// A square button of the menu grid: coloured tile, icon, caption.
eng::UiButton* GridButton(eng::Engine& e, eng::Transform* grid, const char* name, const char* sprite,
                          const char* caption, eng::UiImage** tile) {
    // The position stays at zero because the parent grid places its cells. The size matches the
    // grid's cellSize of 230 by 250, so change both together, along with the icon and caption
    // offsets below.
    GameObject* cell = Element(e, grid, name, {0, 0}, {230, 250});
    *tile = AddImage(cell, "rounded", kBlue, true);
    auto* button = cell->AddComponent<eng::UiButton>();
    Picture(e, &cell->transform(), "IconBack", "circle", {0, 30}, {150, 150}, {1, 1, 1, 0.22f});
    Picture(e, &cell->transform(), "Icon", sprite, {0, 30}, {118, 118});
    Label(e, &cell->transform(), "Text", caption, {0, -82}, {220, 60}, 40, kWhite, true);
    return button;
}

// A round icon button (a toggle of the settings panel), the caption below it.
eng::UiButton* IconButton(eng::Engine& e, eng::Transform* parent, const char* name, const char* caption, vec2 pos,
                          eng::UiImage** icon) {
    // The 200 by 200 circle is the button, and icon gives back the smaller picture inside it, so a
    // toggle can be wired to the picture alone.
    GameObject* o = Element(e, parent, name, pos, {200, 200});
    AddImage(o, "circle", kBlue, true, true);
    auto* button = o->AddComponent<eng::UiButton>();
    *icon = Picture(e, &o->transform(), "Icon", "sound_on", {0, 0}, {120, 120});
    // The caption is a child of parent, not of the button, so its position starts from pos. For
    // the sound button at {-170, 240} it lands at {-170, 105}. The circle reaches 100 below its
    // centre and the 60 high caption starts 105 below it, which leaves a gap of 5.
    Label(e, parent, "Caption", caption, pos + vec2(0, -135), {300, 60}, 44, kSoftWhite, true);
    return button;
}

// The caption is empty because the cross is a picture laid over the red button. No listener is
// attached here: each panel connects the returned button in its own way.
eng::UiButton* CloseCross(eng::Engine& e, eng::Transform* parent, vec2 pos) {
    eng::UiButton* b = Button(e, parent, "CloseBtn", "", pos, {104, 104}, kRed);
    Picture(e, &b->transform(), "Icon", "close", {0, 0}, {56, 56});
    return b;
}

}  // namespace

SettingPanel* BuildSettingPanel(eng::Engine& e, eng::Transform* parent) {
    GameObject* root = Stretched(e, parent, "SettingPanel");
    // Set before any component is added, and not undone in this function, so the panel is handed
    // back hidden.
    root->SetActive(false);
    Backdrop(root);
    eng::Transform* r = &root->transform();
    Card(e, r, {0, 0}, {860, 1120});
    Fit(Label(e, r, "Title", "Settings", {0, 460}, {700, 120}, 88, kWhite, true), 48);
    eng::UiButton* close = CloseCross(e, r, {365, 475});

    eng::UiImage* soundIcon = nullptr;
    eng::UiImage* vibrationIcon = nullptr;
    eng::UiButton* soundBtn = IconButton(e, r, "AudioToggle", "Sound", {-170, 240}, &soundIcon);
    eng::UiButton* vibrationBtn = IconButton(e, r, "VibrationToggle", "Vibration", {170, 240}, &vibrationIcon);
    auto* audio = soundBtn->gameObject().AddComponent<AudioToggleButton>();
    // The handle refers to the inner icon, not to the blue circle that carries the button and this
    // component.
    audio->graphic = eng::MakeHandle(soundIcon);
    audio->disableColor = {1, 1, 1, 0.45f};
    soundBtn->AddListener(audio, &AudioToggleButton::SwitchState);
    auto* vibration = vibrationBtn->gameObject().AddComponent<VibrationToggleButton>();
    vibration->graphic = eng::MakeHandle(vibrationIcon);
    vibrationBtn->AddListener(vibration, &VibrationToggleButton::SwitchState);

    eng::UiButton* contact = Button(e, r, "ContactBtn", "Contact Us", {0, -90}, {620, 130}, kGreen, 56);
    eng::UiButton* privacy = Button(e, r, "PrivacyBtn", "Privacy Policy", {0, -250}, {620, 130}, kBlue, 56);
    eng::UiButton* terms = Button(e, r, "TermsBtn", "Terms of Use", {0, -410}, {620, 130}, kBlue, 56);

    // Added last, when all four buttons exist. They are only stored in its fields; unlike the two
    // toggles above, no listener is attached to them here.
    auto* panel = root->AddComponent<SettingPanel>();
    panel->contactBtn = eng::MakeHandle(contact);
    panel->privacyBtn = eng::MakeHandle(privacy);
    panel->usBtn = eng::MakeHandle(terms);
    panel->closeBtn = eng::MakeHandle(close);
    return panel;
}

RatingPanel* BuildRatingPanel(eng::Engine& e, eng::Transform* canvas) {
    GameObject* root = Stretched(e, canvas, "RatingPanel");
    root->SetActive(false);
    Backdrop(root);
    eng::Transform* r = &root->transform();
    Card(e, r, {0, 60}, {920, 940});
    // Clear of the close cross at the top right.
    Fit(Label(e, r, "Title", "Enjoying Zindle?", {-20, 420}, {640, 120}, 80, kWhite, true), 44);
    Label(e, r, "Subtitle", "Tap the stars to rate us", {0, 320}, {860, 80}, 48, kSoftWhite);
    eng::UiButton* close = CloseCross(e, r, {400, 470});

    GameObject* row = Element(e, r, "Stars", {0, 130}, {880, 180});
    auto* stars = row->AddComponent<StarChanging>();
    for (int i = 0; i < 5; ++i) {
        // Offsets from the centre star: i = 0 to 4 gives x = -336, -168, 0, 168, 336. Stars 156
        // wide at a step of 168 leave gaps of 12, and the whole row spans 828 of the 880
        // available.
        GameObject* slot = Element(e, &row->transform(), "Star", {static_cast<float>(i - 2) * 168.0f, 0}, {156, 156});
        AddImage(slot, "star", kStarOff, true, true);
        // Grades run from 1 to 5 while Stars is indexed from 0, so the star with grade 4 has its
        // lit picture at Stars[3]. Keep the push below in loop order.
        slot->AddComponent<StarClickHandler>()->Grade = i + 1;
        // The gold star is a child of the same size, so showing it covers the dim one completely
        // and hiding it brings the dim one back.
        GameObject* lit = &Picture(e, &slot->transform(), "On", "star", {0, 0}, {156, 156}, kGold)->gameObject();
        lit->SetActive(false);  // a showing starts with no star chosen
        stars->Stars.push_back(eng::MakeHandle(lit));
    }

    eng::UiButton* ok = Button(e, r, "OKBtn", "Rate", {0, -110}, {480, 150}, kGreen, 68);
    // No star is lit at the start, so there is no grade to send yet. This builder never enables
    // the button; both StarChanging and RatingPanel receive a handle to it.
    ok->interactable = false;
    // Zero alpha in the button colour leaves only the caption to be seen.
    eng::UiButton* later = Button(e, r, "LaterBtn", "Not now", {0, -290}, {360, 110}, {1, 1, 1, 0.0f}, 48);
    stars->OKBtn = eng::MakeHandle(ok);

    auto* panel = root->AddComponent<RatingPanel>();
    panel->OKBtn = eng::MakeHandle(ok);
    panel->CloseBtn = eng::MakeHandle(later);
    panel->StarChanging = eng::MakeHandle(stars);
    ok->AddListener(panel, &RatingPanel::OnOKClick);
    later->AddListener(panel, &RatingPanel::OnCloseClick);
    // The cross and "Not now" run the same handler, though only "Not now" is stored in the panel's
    // CloseBtn field.
    close->AddListener(panel, &RatingPanel::OnCloseClick);
    return panel;
}

MainMenu* BuildMainMenu(eng::Engine& e, eng::Transform* canvas) {
    GameObject* root = Stretched(e, canvas, "MainMenu");
    root->SetActive(false);
    eng::Transform* r = &root->transform();
    // Added before its parts exist, so that each field can be filled as the part is made. This
    // relies on the root being inactive until the end of the function.
    auto* menu = root->AddComponent<MainMenu>();

    // Balances: they stay through the run (the win screen's star lands on them).
    eng::UiText* moneyText = nullptr;
    eng::UiText* goldText = nullptr;
    GameObject* balances = Stretched(e, r, "Balances");
    menu->kestroBtn = eng::MakeHandle(
        BalanceButton(e, &balances->transform(), "Cash", "cash", kCashCounterPos, kCashIconSize, &moneyText));
    menu->kestroBtn2 = eng::MakeHandle(
        BalanceButton(e, &balances->transform(), "Coins", "coin", kCoinCounterPos, kCoinIconSize, &goldText));
    // Must come after both BalanceButton calls, which fill these pointers; before them they are
    // null.
    menu->moneyText = eng::MakeHandle(moneyText);
    menu->goldText = eng::MakeHandle(goldText);

    // Title and terms link: gone once the run starts.
    GameObject* hide = Stretched(e, r, "HideInGame");
    eng::UiText* title =
        Fit(Label(e, &hide->transform(), "Title", "ZINDLE", {0, 540}, {1000, 200}, 170, kWhite, true), 80);
    // A dark plate behind the subtitle: it stands over the pillar and the pale sky.
    Panel(e, &hide->transform(), "SubtitlePlate", {0, 420}, {700, 88}, kTextPlate);
    eng::UiText* subtitle = Fit(
        Label(e, &hide->transform(), "Subtitle", "Smash your way down!", {0, 420}, {660, 80}, 50, kWhite, true), 32);
    eng::UiButton* terms = Button(e, &hide->transform(), "TermsBtn", "Terms of Use", {0, -735}, {360, 80},
                                  {0.05f, 0.07f, 0.16f, 0.60f}, 38);
    menu->colorTextList.push_back(eng::MakeHandle(title));
    menu->colorTextList.push_back(eng::MakeHandle(subtitle));
    menu->termOfUsBtn = eng::MakeHandle(terms);
    // One handle covers the title, plate, subtitle and terms link. Anything else that should
    // vanish with them belongs under this object; the balances, level track and button grid are
    // outside it.
    menu->hideInGameObj = eng::MakeHandle(hide);

    RewarLevelCtrl* track = BuildRewardLevelTrack(e, r, {0, 190});
    menu->rewardLevelCtrl = eng::MakeHandle(track);

    GameObject* gridObj = Element(e, r, "Buttons", {0, -150}, {980, 250});
    auto* grid = gridObj->AddComponent<eng::UiGridLayout>();
    grid->cellSize = {230, 250};
    grid->spacing = {20, 20};
    grid->constraint = eng::UiGridLayout::Constraint::FixedColumnCount;
    // Four columns fill the row exactly: 4 * 230 + 3 * 20 = 980. With all five buttons showing,
    // the fifth wraps to a second row.
    grid->constraintCount = 4;
    eng::Transform* g = &gridObj->transform();
    // Reused by every GridButton call below, so a tile has to be pushed to colorImageList before
    // the next call overwrites the pointer.
    eng::UiImage* tile = nullptr;
    eng::UiButton* daily = GridButton(e, g, "DailyBtn", "emoji_gift", "Daily", &tile);
    menu->colorImageList.push_back(eng::MakeHandle(tile));
    // The tile reaches 115 to the side and 125 up from its centre. The mark reaches 92 + 28 = 120
    // and 102 + 28 = 130, so it sticks out of the corner by 5 each way.
    GameObject* red = &Picture(e, &daily->transform(), "RedMark", "circle", {92, 102}, {56, 56}, kRed)->gameObject();
    Label(e, &red->transform(), "Text", "!", {0, 0}, {56, 56}, 40, kWhite, true);
    eng::UiButton* cashOut = GridButton(e, g, "CashOutBtn", "cash", "Cash Out", &tile);
    menu->colorImageList.push_back(eng::MakeHandle(tile));
    eng::UiButton* settings = GridButton(e, g, "SettingBtn", "icon_cog", "Settings", &tile);
    menu->colorImageList.push_back(eng::MakeHandle(tile));
    eng::UiButton* help = GridButton(e, g, "HelpBtn", "icon_question", "How to", &tile);
    // The help button opens the HUD's how-to-win panel of the current game scene.
    help->AddListener([] {
        // Looked up at the click, not captured, because the game scene is loaded anew for each
        // level and an old pointer would dangle. If the controller or its HUD is absent, the click
        // does nothing.
        GameController* game = GameController::instance.Get();
        if (UIController* hud = game ? game->uiController.Get() : nullptr) hud->ShowHowToWin();
    });
    menu->colorImageList.push_back(eng::MakeHandle(tile));
    eng::UiButton* pass = GridButton(e, g, "PassBtn", "check", "Pass", &tile);
    menu->dailyRewardBtn = eng::MakeHandle(daily);
    menu->dailyRewardRedBtn = eng::MakeHandle(red);
    menu->cashOutBtn = eng::MakeHandle(cashOut);
    menu->settingBtn = eng::MakeHandle(settings);
    menu->helpBtn = eng::MakeHandle(help);
    menu->passBtn = eng::MakeHandle(pass);
    menu->btnsGrid = eng::MakeHandle(gridObj);

    // Over the menu: the tip, the first-launch gift and the settings panel.
    BuildSuperMoneyTips(e, r);
    // The icon position comes from the same constants as the Cash counter above, so moving the
    // counter through them moves this point too.
    RewardFirstCtrl* gift = BuildRewardFirst(e, r, CounterIconPos(kCashCounterPos, kCashIconSize));
    menu->firstRewardObj = eng::MakeHandle(&gift->gameObject());
    SettingPanel* settingPanel = BuildSettingPanel(e, r);
    // The window component sits on the menu root, not on the panel it refers to, so it stays
    // active while the panel is hidden.
    auto* window = root->AddComponent<SettingsWindow>();
    window->panel = eng::MakeHandle(&settingPanel->gameObject());
    menu->settingsWindow = eng::MakeHandle(window);

    // Kept last so that MainMenu and SettingsWindow become active with every field above set. The
    // settings panel's own inactive flag keeps it hidden.
    root->SetActive(true);
    return menu;
}
