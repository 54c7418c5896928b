#pragma once
// The game scene, built in code as a scene file would hold it: the camera, the tower
// (container, pillar, ring templates), the ball with its shards, trail, fire effect and
// splats, the touch zone, the HUD with the fire bar and the start control, the background
// gradient, and the objects of the panels that open over the game (game over, win, lucky
// roll, daily tasks, rating, how-to-win help, main menu, message box). Every field of the
// gameplay components is wired here. The scene is loaded anew for every level start,
// replay and next level (engine.scenes().LoadScene("Game", fade)).
//
//   RegisterGameScene(engine);                 // scene "Game" on the shipped level data
//   GameSceneObjects s = BuildGameScene(engine, options);  // tests: a hand-made database
//
// Everything is created under an inactive root and activated at the end, so every
// component's creation step sees its fields already wired.
#include <cstdint>

#include "gameplay/TowerFactory.h"

namespace eng {
class Camera;
class Engine;
class GameObject;
class ParticleEffect;
class Transform;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

class CameraFollow;
class GameController;
class GradientBackground;
class LevelDatabase;
class MouseDownZone;
class PlayerController;
class PlayerHitParticle;
class ProjectData;
class UIController;

struct GameSceneOptions {
    LevelDatabase* database = nullptr;  // null: the shipped level data (LevelAssets)
    ProjectData* tuning = nullptr;      // null: the shipped tuning record
    int32_t startLevel = -1;            // GameController::startLevel
};

struct GameSceneObjects {
    eng::GameObject* root = nullptr;  // "Game"
    GameController* gameController = nullptr;
    eng::Camera* camera = nullptr;
    CameraFollow* cameraFollow = nullptr;
    TowerObjects tower;
    PlayerController* player = nullptr;
    eng::Transform* ball = nullptr;             // the node that moves down the tower
    eng::GameObject* ballModel = nullptr;       // the bouncing sphere under it
    eng::GameObject* shatteredModel = nullptr;  // hidden until death
    eng::ParticleEffect* trail = nullptr;
    eng::GameObject* fireEffect = nullptr;  // shown in fire mode
    PlayerHitParticle* hitParticle = nullptr;
    eng::GameObject* splatTemplate = nullptr;
    GradientBackground* background = nullptr;
    eng::GameObject* hudCanvas = nullptr;
    UIController* hud = nullptr;
    MouseDownZone* touchZone = nullptr;
    eng::UiButton* startButton = nullptr;
    eng::GameObject* comboObject = nullptr;  // the fire bar
    eng::UiImage* comboFill = nullptr;
    eng::GameObject* comboWarning = nullptr;
    eng::ParticleEffect* winParticle = nullptr;
    eng::UiText* scoreText = nullptr;
    eng::UiText* currentLevelText = nullptr;
    eng::UiText* nextLevelText = nullptr;
    eng::UiImage* progressFill = nullptr;
    // Panel objects (stretched over the screen, hidden unless noted). The screens' own
    // components and content live on and under them.
    eng::GameObject* mainMenuObj = nullptr;  // shown
    eng::GameObject* gameOverPanel = nullptr;
    eng::GameObject* winPanel = nullptr;
    eng::GameObject* luckyRollObj = nullptr;
    eng::GameObject* rewardDailyObj = nullptr;
    eng::GameObject* ratingPanel = nullptr;
    eng::GameObject* howWinObj = nullptr;
    eng::GameObject* messageBoxObj = nullptr;  // shown; its box is hidden until a message
};

// Builds the scene into the current (already emptied) scene and activates it.
GameSceneObjects BuildGameScene(eng::Engine& engine, const GameSceneOptions& options = {});

// Registers the scene "Game" on the shipped level data.
void RegisterGameScene(eng::Engine& engine);
// Registers "Game" built with the given options (tests: replays reload the same level data).
void RegisterGameScene(eng::Engine& engine, const GameSceneOptions& options);
