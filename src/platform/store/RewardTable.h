#pragma once
// The reward table ("JsonFile/Reward"): one reading for every reader of it. The game's
// reward rules and the simulated cash service both take their entries from here, so a
// table either means the same to both or is refused for both.
//
// Fields per record: "id", "pool_id", "day_limit", "life_limit", "reward_type" (int32
// each), "value" (a decimal number); fields not named are ignored. The number rules are
// RecordTable's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/RecordTable.h"

namespace eng {

class RewardTable {
public:
    struct Row {
        int32_t id = 0;
        int32_t pool = 0;
        int32_t dayLimit = 0;
        int32_t lifeLimit = 0;
        int32_t rewardType = 0;  // 1 cash (the value in US dollars), else coins
        float value = 0;         // the amount as the game holds it
        double exactValue = 0;   // the same text read at double precision (money arithmetic)
    };

    // The records in file order, or nullopt with *error naming the file, record and field.
    static std::optional<std::vector<Row>> Read(const RecordTable::Records& table, std::string_view source,
                                                std::string* error);
    // Parse and Read in one.
    static std::optional<std::vector<Row>> FromText(std::string_view json, std::string_view source, std::string* error);
};

}  // namespace eng
