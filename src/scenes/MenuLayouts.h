#pragma once
// The layouts of the main menu, the settings panel and the rating request, as the game
// scene's layout data: each builder creates the screen's objects under the given canvas
// node with the screen's component on the root and every field and button wired.
//
//   MainMenu* menu = BuildMainMenu(e, canvas);          // shown; its set-up runs at Start
//   hud->mainMenu = eng::MakeHandle(menu);
//   hud->ratingPanel = eng::MakeHandle(&BuildRatingPanel(e, canvas)->gameObject());  // hidden
//
// The menu's root "MainMenu" stretches over the canvas but takes no touches itself (a tap
// beside its controls reaches the start control below it). It holds the balances (cash
// top left, coins top right), the title, the level reward track, the button grid (daily
// tasks with its red mark, cash-out, settings, help; the hidden level-pass control), the
// terms-of-use link, and, over those, the no-more-cash tip, the first-launch gift and the
// settings panel, which its settings button opens through a SettingsWindow on the root.
// The help button opens the how-to-win panel of the current game flow's HUD.
//
// The menu reads the level index of the game flow in its set-up: create the scene's
// GameController before the menu, so that its level start runs first.

namespace eng {
class Engine;
class Transform;
}  // namespace eng

class MainMenu;
class RatingPanel;
class SettingPanel;

MainMenu* BuildMainMenu(eng::Engine& engine, eng::Transform* canvas);
// The settings panel over the whole parent, hidden; its toggles are wired to their buttons.
SettingPanel* BuildSettingPanel(eng::Engine& engine, eng::Transform* parent);
// The rating request over the whole canvas, hidden, with its five stars, OK and close.
RatingPanel* BuildRatingPanel(eng::Engine& engine, eng::Transform* canvas);
