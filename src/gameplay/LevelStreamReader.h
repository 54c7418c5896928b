#pragma once
// The level list read straight from its text into levels, in one pass with no JSON tree:
// the start-up's largest file (about 120 kB) costs a tenth of a tree parse. It reads the
// shape the generator writes and nothing more: ASCII strings without escapes, whole
// numbers, the three known keys of a level once each, other root keys holding a string
// or number. Anything else (another shape, a fault of any kind) makes it give up with
// nothing written, and the caller parses the text as a JSON tree, which accepts every
// valid text and names every fault. A text it does read gives the same levels as the
// tree parse (fuzz_levels compares the two).
//
//   std::vector<Level> levels;
//   if (!LevelStreamReader::Read(text, levels)) { /* LevelDataLoader's tree parse */ }
#include <string_view>
#include <vector>

#include "gameplay/Level.h"

class LevelStreamReader {
public:
    // True with `out` replaced when the whole text was read; false with `out` untouched.
    static bool Read(std::string_view text, std::vector<Level>& out);
};
