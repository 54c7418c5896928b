#pragma once
// One process, many headless launches: the economy simulator's players are short
// sessions back to back, and starting a process for each costs more than playing it.
//
// Reads one JSON object a line from `in`: {"args": ["--headless", "--autoplay", ...]}, the
// arguments of one launch, and optionally "methods": [...], the only Java side answers
// to hand back (the others cost the building and the reading for nothing). Each is played by `launch` (the program's own command line,
// so a fresh engine over the data directory it names, as a separate process would), with
// the process-long state of the game reset first. Writes one line to `out` per launch:
//   {"exit": N, "stdout": "...", "sends": [{"t": "12.345", "object": ..., "method": ...,
//    "arg": ...}, ...], "prefs": {...} or null}
// `stdout` is what the launch printed (its summary line); `sends` the answers the Java
// side sent, with the simulated time the call log would show; `prefs` the store as
// `zindle prefs` prints it, read at the end of the run.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class LaunchObserver;

class SessionRunner {
public:
    using Launch = std::function<int(const std::vector<std::string>& args, LaunchObserver& observer)>;

    // Serves until `in` ends; 0, or 2 after a line that is not a launch (said on `out`).
    static int Serve(std::istream& in, std::ostream& out, const Launch& launch);
    // Why `args` cannot be played in this process (empty when they can): only headless
    // launches on the in-process Java side, never recording, replaying or a subcommand.
    static std::string Refusal(const std::vector<std::string>& args);
};
