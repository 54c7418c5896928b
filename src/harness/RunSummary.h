#pragma once
// The one-line JSON summary a headless run prints at its end: what the player reached and
// what the stand-in services saw.
#include <nlohmann/json.hpp>

namespace eng {
class Engine;
class SimulatedAdNetwork;
}  // namespace eng

// `ads` may be null (no simulated network installed).
nlohmann::json BuildRunSummary(eng::Engine& engine, const eng::SimulatedAdNetwork* ads, double wallSeconds);
// Levels won so far in this run (counted from the run's "zindle_game_win" records).
int LevelsWonThisRun(eng::Engine& engine);
