#pragma once
// The one-line JSON summary a headless run prints at its end: what the player reached and
// what the stand-in services saw.
#include <nlohmann/json.hpp>

namespace eng {
class Engine;
class SimulatedAdNetwork;
}  // namespace eng

// `ads` may be null (no simulated network installed). `store_errors` (failed store
// operations) is present only when there were any.
nlohmann::json BuildRunSummary(eng::Engine& engine, const eng::SimulatedAdNetwork* ads, double wallSeconds);
// Levels won so far in this run (counted from the run's "zindle_game_win" records).
int LevelsWonThisRun(eng::Engine& engine);

// Exit status of a headless run whose progress could not all be committed.
constexpr int kExitUnsaved = 4;
// The end of a headless run: the summary on stdout, and the exit status (0, or
// kExitUnsaved with a sentence on stderr when changes are still waiting to be saved).
int FinishHeadlessRun(eng::Engine& engine, const eng::SimulatedAdNetwork* ads, double wallSeconds);
