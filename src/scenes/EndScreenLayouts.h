#pragma once
// The layouts of the screens at a run's end, as the game scene's layout data: each builder
// creates the screen's objects under the given canvas node (the HUD's canvas), hidden,
// with the screen's component on the root and every field wired. The HUD shows them.
//
//   UIController* hud = ...;
//   hud->gameOverPanel = eng::MakeHandle(&BuildGameOverPanel(e, canvas)->gameObject());
//   hud->winPanel = eng::MakeHandle(&BuildGameWinPanel(e, canvas)->gameObject());
//   hud->luckyRollObj = eng::MakeHandle(BuildLuckyRollPanel(e, canvas));
//
// The roots are named "GameOverPanel", "GameWinPanel" and "LuckyRollPanel", stretch over
// the canvas and block touches to what lies below them while shown. Later siblings draw
// on top, so build them after the HUD's own elements.
//
// The game-over restart button is bound to the game flow's replay of the level. The win
// screen's star flies to the nodes "MoneyTarget" and "GoldTarget" inside its root, placed
// where the main menu shows its cash and coin counters (top left, top right).

namespace eng {
class Engine;
class Transform;
}  // namespace eng

class GameOverPanel;
class GameWinPanel;
class LuckyRollCtrl;

GameOverPanel* BuildGameOverPanel(eng::Engine& engine, eng::Transform* canvas);
GameWinPanel* BuildGameWinPanel(eng::Engine& engine, eng::Transform* canvas);
LuckyRollCtrl* BuildLuckyRollPanel(eng::Engine& engine, eng::Transform* canvas);
