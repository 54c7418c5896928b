/*
 * Sorts command line arguments by one table, kOptions, for both ends of a recording. Keep filters
 * the real command line and drops what does not shape the simulation, while Check goes through a
 * recorded list and refuses it at the first argument that does not belong. Both read
 * "--name=value" and "--name value", so a new option needs only its row in the table.
 */
#include "harness/RecordedOptions.h"

#include <string_view>

namespace {

struct Known {
    std::string_view name;
    bool takesValue;
    bool shapesSimulation;
    bool harmless = false;  // not the simulation's, but no path: older recordings hold it
};

constexpr Known kOptions[] = {
    {"--headless", false, true},
    {"--autoplay", false, true},
    {"--ad-always-fail", false, true},
    {"--seconds", true, true},
    {"--levels", true, true},
    {"--seed", true, true},
    {"--clock", true, true},
    {"--ad-fill-rate", true, true},
    {"--ad-latency", true, true},
    {"--ad-display-time", true, true},
    {"--skill", true, true},
    {"--revive-rate", true, true},
    {"--device-clock-jump", true, true},
    {"--java", true, true},
    // How a run shows itself: never recorded now, left out of older recordings.
    {"--verbose", false, false, true},
    {"--screenshot-after", true, false, true},
    // This machine's files and outputs: never recorded, refused in a recording.
    {"--data-dir", true, false},
    {"--settings", true, false},
    {"--javaside", true, false},
    {"--ads", true, false},
    {"--screenshot", true, false},
    {"--record", true, false},
    {"--replay", true, false},
    {"--replay-dir", true, false},
};

const Known* Find(std::string_view name) {
    // Null stands for an unknown option: Keep drops it, Check refuses it.
    for (const auto& k : kOptions)
        if (k.name == name) return &k;
    return nullptr;
}

// "--name=value" -> "--name"; anything else as it is.
std::string_view NameOf(std::string_view arg) {
    // "--seed=7" gives "--seed", while "a=b" stays whole because it does not begin with dashes.
    const size_t eq = arg.find('=');
    return arg.rfind("--", 0) == 0 && eq != std::string_view::npos ? arg.substr(0, eq) : arg;
}

}  // namespace

std::vector<std::string> RecordedOptions::Keep(int argc, char** argv) {
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const std::string_view name = NameOf(arg);
        const Known* k = Find(name);
        // NameOf shortens an argument only when it cuts at "=", so a difference in length means
        // the value is inline.
        const bool inline_ = name.size() != arg.size();
        // For "--seed 7 --record x" this is true twice: "--seed" and "7" are kept, "--record" and
        // "x" are both passed over.
        const bool withNext = k && k->takesValue && !inline_ && i + 1 < argc;
        if (k && k->shapesSimulation) {
            out.emplace_back(arg);
            if (withNext) out.emplace_back(argv[i + 1]);
        }
        // The value of a dropped option is skipped too, or it would be looked up as an option
        // itself.
        if (withNext) ++i;
    }
    return out;
}

bool RecordedOptions::Check(std::vector<std::string>& args, std::string* error) {
    const auto refuse = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    std::vector<std::string> kept;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const std::string_view name = NameOf(arg);
        const Known* k = Find(name);
        if (!k || !(k->shapesSimulation || k->harmless))
            return refuse("its start options hold \"" + std::string(name.substr(0, 64)) +
                          "\", which a replay does not take from a recording");
        const bool inline_ = name.size() != arg.size();
        if (!k->takesValue && inline_) return refuse("its start option " + std::string(name) + " has a value");
        // The value is the next argument, and never another option.
        if (k->takesValue && !inline_ && (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0))
            return refuse("its start option " + std::string(name) + " has no value");
        if (k->shapesSimulation) kept.push_back(args[i]);
        // A harmless option's value is stepped over without being kept, so both leave the list
        // together.
        if (k->takesValue && !inline_) {
            ++i;
            if (k->shapesSimulation) kept.push_back(args[i]);
        }
    }
    // Replaced only once every argument has passed; a refused list stays as it was.
    args = std::move(kept);
    return true;
}
