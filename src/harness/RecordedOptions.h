#pragma once
// Which options of the command line a recording keeps and a replay takes from it: only
// those that shape the simulation (mode, length, seed, clocks, the bot, the ad network's
// figures, the Java side). Options that name this machine's files or outputs (--data-dir,
// --record, --screenshot, --replay-dir...) never enter a recording, and a recording that
// holds one anyway (a crafted file) is refused, not obeyed.
#include <string>
#include <vector>

class RecordedOptions {
public:
    // The simulation's options of a command line (without the program), with their values.
    static std::vector<std::string> Keep(int argc, char** argv);
    // True when every argument is such an option with its value (options older builds
    // recorded that name no path, --verbose and --screenshot-after, are taken out); else
    // false and one sentence naming the first that is not.
    static bool Check(std::vector<std::string>& args, std::string* error);
};
