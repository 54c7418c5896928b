/*
 * Plays a stream of launch requests one after another in this process and answers each with a line
 * of JSON. Serve checks a line, resets process-long state, then passes the arguments to the launch
 * callback with a Collector, which gathers the Java side's answers while the engine runs and the
 * store's entries when it finishes. Standard output is diverted during the launch and returned
 * inside the answer. A refused line ends the loop, whereas a nonzero code from a launch is only
 * reported.
 */
#include "harness/SessionRunner.h"

#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "harness/LaunchObserver.h"
#include "harness/LevelDataKeeper.h"
#include "harness/ProcessState.h"
#include "platform/base/Thousandths.h"
#include "platform/core/Engine.h"
#include "platform/java/InProcessJava.h"
#include "platform/java/JavaBridge.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/Resources.h"

namespace {

// The call log's time format: three decimals, fixed.
std::string TimeText(double t) {
    std::string text;
    eng::AppendThousandths(text, t);
    return text;
}

// Lives on Serve's stack for one launch. The route set in Started holds a pointer to this object
// and a reference to the engine, so both must outlive any answer delivered through it.
class Collector : public LaunchObserver {
public:
    // `methods` empty: every answer is noted; otherwise only answers to these methods.
    explicit Collector(std::vector<std::string> methods) : methods_(std::move(methods)) {}

    void Started(eng::Engine& engine) override {
        eng::InProcessJavaBackend* side = engine.Get<eng::JavaBridge>().inProcess();
        if (!side) return;
        // Delivered as without a route, noted on the way.
        side->SetAnswerRoute([this, &engine](std::string object, std::string method, std::string arg) {
            // Noted before the SendMessage below, because that call moves the strings away. An
            // unwanted answer is still delivered, only not noted.
            if (Wanted(method))
                sends.push_back({{"t", TimeText(engine.time().realtimeSinceStartup())},
                                 {"object", object},
                                 {"method", method},
                                 {"arg", arg}});
            engine.SendMessage(std::move(object), std::move(method), std::move(arg));
        });
    }
    void Finished(eng::Engine& engine, int) override {
        // An object even for an empty store, so a null prefs means this was never reached.
        prefs = nlohmann::json::object();
        for (const auto& [k, v] : engine.store().All()) {
            if (const auto* i = std::get_if<int32_t>(&v))
                prefs[k] = *i;
            else
                prefs[k] = std::get<std::string>(v);
        }
    }

    nlohmann::json sends = nlohmann::json::array();
    nlohmann::json prefs;  // null until the run finished

private:
    bool Wanted(const std::string& method) const {
        if (methods_.empty()) return true;
        for (const auto& m : methods_)
            if (m == method) return true;
        return false;
    }

    std::vector<std::string> methods_;
};

}  // namespace

std::string SessionRunner::Refusal(const std::vector<std::string>& args) {
    bool headless = false;
    for (const auto& a : args) {
        if (a == "--headless") headless = true;
        // Both spellings are caught, and the message keeps what stands before the equals sign:
        // --replay=run1 is reported as --replay.
        if (a == "--record" || a == "--replay" || a == "--java" || a.rfind("--record=", 0) == 0 ||
            a.rfind("--replay=", 0) == 0 || a.rfind("--java=", 0) == 0)
            return "the session runner plays no " + a.substr(0, a.find('=')) + " launch";
        if (a == "prefs" || a == "set-aside-store" || a == "economy" || a == "session-runner")
            return "the session runner plays launches, not the " + a + " command";
    }
    if (!headless) return "the session runner plays headless launches only (no --headless)";
    return {};
}

int SessionRunner::Serve(std::istream& in, std::ostream& out, const Launch& launch) {
    LevelDataKeeper levels(eng::Resources::DefaultRoot());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> args;
        std::vector<std::string> methods;
        std::string refusal;
        // The false makes malformed text come back as a discarded value instead of an exception,
        // so it takes the same refusal path as a wrong shape.
        const auto request = nlohmann::json::parse(line, nullptr, false);
        if (request.is_discarded() || !request.is_object() || !request.contains("args") || !request["args"].is_array())
            refusal = "a session runner line is one JSON object {\"args\": [...]}";
        else
            for (const auto& a : request["args"]) {
                if (!a.is_string()) {
                    refusal = "a session runner line's args are strings";
                    break;
                }
                args.push_back(a.get<std::string>());
            }
        if (refusal.empty() && request.contains("methods")) {
            const auto& wanted = request["methods"];
            // An empty list is refused because Collector would read it as a wish for every method.
            if (!wanted.is_array() || wanted.empty())
                refusal = "a session runner line's methods are a list of method names";
            else
                for (const auto& m : wanted) {
                    if (!m.is_string()) {
                        refusal = "a session runner line's methods are a list of method names";
                        break;
                    }
                    methods.push_back(m.get<std::string>());
                }
        }
        if (refusal.empty()) refusal = Refusal(args);
        if (!refusal.empty()) {
            out << nlohmann::json({{"exit", 2}, {"error", refusal}}).dump() << std::endl;
            return 2;
        }
        // A relaunch: nothing the last session left in process-long state may reach this one
        // (the level data as a fresh load leaves it, without parsing the files again).
        const bool keepLevels = levels.CanKeep();
        ResetProcessStateForTests(keepLevels);
        if (keepLevels) levels.Restore();
        Collector seen(std::move(methods));
        std::ostringstream printed;
        // The previous buffer must be back before printed goes out of scope, on the throwing path
        // as well, or std::cout would point at a destroyed buffer. It is also back before the
        // answer is written, which matters if out is std::cout itself.
        std::streambuf* const previous = std::cout.rdbuf(printed.rdbuf());
        int code = 0;
        try {
            code = launch(args, seen);
        } catch (...) {
            std::cout.rdbuf(previous);
            throw;
        }
        std::cout.rdbuf(previous);
        nlohmann::json answer{{"exit", code},
                              {"stdout", printed.str()},
                              {"sends", std::move(seen.sends)},
                              {"prefs", std::move(seen.prefs)}};
        // endl flushes, so a caller that waits for each answer before sending its next line is not
        // left hanging.
        out << answer.dump() << std::endl;
    }
    return 0;
}
