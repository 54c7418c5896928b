// Checks the reward and currency tables: that both load, and that the reward table meets
// the invariants the reward rules rely on. Prints the first fault (with its id) and exits 1.
//   check_rewards [ASSETS_DIR]     (default: the assets the game would load)
#include <cstdio>
#include <string>

#include "platform/store/Resources.h"
#include "economy/DataMgr.h"
#include "economy/RewardTableCheck.h"

namespace {

// Finds, reads and parses one table by name. On failure it prints the reason itself, so the caller
// only has to exit; table is assigned only when parsing succeeded.
bool Load(const eng::Resources& resources, std::string_view name, DataMgr::Table& table, std::string& source) {
    const std::string path = std::string(DataMgr::TABLE_PATH) + std::string(name);
    const auto file = resources.Resolve(path);
    const auto text = resources.LoadText(path);
    // Both results are needed: the text to parse, and the resolved file to name in messages. path
    // carries no extension, so the message adds .json.
    if (file.empty() || !text) {
        std::fprintf(stderr, "check_rewards: %s.json is missing or unreadable under %s\n", path.c_str(),
                     resources.root().string().c_str());
        return false;
    }
    // Set before parsing because ParseTable takes it along with the text; main also uses it for
    // the later checks.
    source = file.string();
    std::string error;
    auto parsed = DataMgr::ParseTable(*text, source, &error);
    if (!parsed) {
        std::fprintf(stderr, "check_rewards: %s\n", error.c_str());
        return false;
    }
    table = std::move(*parsed);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2, which lets a calling script tell it from a fault in the data,
    // which exits with 1.
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: %s [ASSETS_DIR]\n", argv[0]);
        return 2;
    }
    const eng::Resources resources(argc == 2 ? std::filesystem::path(argv[1]) : eng::Resources::DefaultRoot());
    DataMgr::Table money, reward;
    std::string moneySource, rewardSource, error;
    // The || stops at the first failure, so a bad money table is reported alone and the reward
    // table is not read.
    if (!Load(resources, DataMgr::TABLE_MONEY, money, moneySource) ||
        !Load(resources, DataMgr::TABLE_REWARD, reward, rewardSource))
        return 1;
    // Second stage: Load yields a generic table, and this turns it into currency entries, which
    // can still fail on a file that parsed well.
    const auto currencies = DataMgr::ParseMoneyTable(money, moneySource, &error);
    if (!currencies) {
        std::fprintf(stderr, "check_rewards: %s\n", error.c_str());
        return 1;
    }
    const auto entries = DataMgr::ParseRewardTable(reward, rewardSource, &error);
    if (!entries) {
        std::fprintf(stderr, "check_rewards: %s\n", error.c_str());
        return 1;
    }
    // An empty string means no violation. The check needs the typed entries, so it comes after
    // both parsing stages.
    if (const std::string v = RewardTableCheck::FirstViolation(*entries); !v.empty()) {
        std::fprintf(stderr, "check_rewards: %s: %s\n", rewardSource.c_str(), v.c_str());
        return 1;
    }
    std::printf("check_rewards: %zu rewards and %zu currencies ok\n", entries->size(), currencies->size());
    return 0;
}
