#pragma once
// The start scene: holds GameMain and then loads the game scene.
namespace eng {
class Engine;
}

inline constexpr const char* kStartSceneName = "Start";
inline constexpr const char* kGameSceneName = "Game";

// Registers the scene "Start" with the engine's scene manager.
void RegisterStartScene(eng::Engine& engine);
