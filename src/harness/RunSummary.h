#pragma once
// The one-line JSON summary a headless run prints at its end: what the player reached and
// what the stand-in services saw; and the browser page's view of a windowed run.
#include <cstdint>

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

// What the browser page's test hook, window.zindle.state(), reads of a windowed run: the
// active scene, whether a run is under way (the start control was pressed) and the level in
// play (0 when none), the level the player stands at, the balance and the best score as
// the store holds them, the frames drawn since start, and where the start control is while
// it shows ([x, y] fractions of the picture from its top left; null otherwise).
//   {"scene":"Game","playing":false,"level":0,"last_level":0,"cash":"0.50","coins":120,
//    "best_score":40,"frames":913,"start":[0.5,0.74]}
nlohmann::json BuildPageState(eng::Engine& engine, uint64_t framesDrawn);

// Exit status of a headless run whose progress could not all be committed.
constexpr int kExitUnsaved = 4;
// The end of a headless run: the summary on stdout, and the exit status (0, or
// kExitUnsaved with a sentence on stderr when changes are still waiting to be saved).
int FinishHeadlessRun(eng::Engine& engine, const eng::SimulatedAdNetwork* ads, double wallSeconds);
