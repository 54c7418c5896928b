// The session runner's line protocol: what it refuses, and what one launch hands back.
#include "harness/SessionRunner.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "economy/PropCtrl.h"
#include "gameplay/LevelController.h"
#include "harness/LaunchObserver.h"
#include "screens/GameOverPanel.h"
#include "screens/MainMenu.h"

namespace {

using nlohmann::json;

// Each line is parsed on its own, so an answer split over two lines or any stray text in the
// output makes json::parse throw and the test fail. The vector's size is therefore the number of
// answers written.
std::vector<json> Answers(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

TEST(SessionRunnerTest, RefusesLinesThatAreNotAHeadlessInProcessLaunch) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "one JSON object"},
        {R"(["--headless"])", "one JSON object"},
        {R"({"args": ["--headless", 3]})", "args are strings"},
        {R"({"args": ["--autoplay"]})", "headless launches only"},
        {R"({"args": ["--headless", "--record", "x"]})", "no --record launch"},
        {R"({"args": ["--headless", "--replay=x"]})", "no --replay launch"},
        {R"({"args": ["--headless", "--java", "jvm"]})", "no --java launch"},
        {R"({"args": ["--headless", "session-runner"]})", "not the session-runner command"},
        {R"({"args": ["prefs", "--headless"]})", "not the prefs command"},
    };
    for (const auto& [line, why] : cases) {
        int launched = 0;
        // A valid launch follows the bad line, so a count of zero shows that Serve stopped there
        // and did not merely skip the line.
        std::istringstream in(line + "\n" + R"({"args": ["--headless"]})" + "\n");
        std::ostringstream out;
        const int code = SessionRunner::Serve(in, out, [&](const std::vector<std::string>&, LaunchObserver&) {
            ++launched;
            return 0;
        });
        // The refusal shows twice with the same status: as Serve's return value and as "exit" in
        // the single answer.
        EXPECT_EQ(code, 2) << line;
        EXPECT_EQ(launched, 0) << line << ": nothing after a bad line is played";
        const auto answers = Answers(out.str());
        ASSERT_EQ(answers.size(), 1u) << line;
        EXPECT_EQ(answers[0]["exit"], 2);
        EXPECT_NE(answers[0]["error"].get<std::string>().find(why), std::string::npos)
            << line << " -> " << answers[0]["error"];
    }
}

TEST(SessionRunnerTest, EachLaunchStartsFromProcessStartStateAndHandsBackWhatItPrinted) {
    // The blank line between the two launches gets no answer and does not end the session: two
    // launches run and two answers come back.
    std::istringstream in(R"({"args": ["--headless", "--seed", "1"]})"
                          "\n\n"
                          R"({"args": ["--headless", "--seed", "2"]})"
                          "\n");
    std::ostringstream out;
    std::vector<std::vector<std::string>> seen;
    // The callback checks the statics first and then dirties them, so the second call passes only
    // if Serve resets them between launches.
    const int code = SessionRunner::Serve(in, out, [&](const std::vector<std::string>& args, LaunchObserver&) {
        // What a launch leaves in process-long state must not reach the next one.
        EXPECT_FALSE(MainMenu::firstShowSuper);
        EXPECT_FALSE(GameOverPanel::sNothanks);
        EXPECT_EQ(LevelController::colorPresetIdx, 0);
        EXPECT_EQ(PropCtrl::s_LoginDays, 0);
        MainMenu::firstShowSuper = true;
        GameOverPanel::sNothanks = true;
        LevelController::colorPresetIdx = 3;
        PropCtrl::s_LoginDays = 5;
        seen.push_back(args);
        // This goes to std::cout, not to the answer stream. It has to come back inside the
        // answer's "stdout", newline included.
        std::cout << "{\"cash\":\"1.00\"}\n";
        // Gives 0 for the first launch and 1 for the second. Serve still returns 0, so a launch
        // that fails does not become the runner's own status.
        return static_cast<int>(seen.size()) - 1;
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (std::vector<std::string>{"--headless", "--seed", "2"}));
    const auto answers = Answers(out.str());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["exit"], 0);
    EXPECT_EQ(answers[1]["exit"], 1) << "a launch's own exit status is handed back";
    EXPECT_EQ(answers[0]["stdout"], "{\"cash\":\"1.00\"}\n");
    // The launch never touches its observer, yet "sends" is still an array, while "prefs" is null.
    EXPECT_TRUE(answers[0]["sends"].is_array());
    EXPECT_TRUE(answers[0]["prefs"].is_null()) << "no engine finished, so no store was read";
}

}  // namespace
