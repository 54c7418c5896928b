#pragma once
// What the browser page's test hook, window.zindle.state(), reads of a windowed run: the
// active scene, whether a run is under way (the start control was pressed) and the level in
// play (0 when none), the level the player stands at, the balance and the best score as
// the store holds them, and the frames drawn since start.
//   {"scene":"Game","playing":true,"level":1,"last_level":0,"cash":"0.50","coins":120,
//    "best_score":40,"frames":913}
#include <cstdint>

#include <nlohmann/json.hpp>

namespace eng {
class Engine;
}

nlohmann::json BuildPageState(eng::Engine& engine, uint64_t framesDrawn);
