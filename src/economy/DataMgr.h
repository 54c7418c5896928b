#pragma once
// The reward economy's two tables, loaded once at start from JSON text resources that ship
// with the game: the currency table "Money" and the reward table "Reward". Read-only
// afterwards. Every field is read as its text (a JSON string's content or a JSON number's
// literal) and then parsed, so "5" and 5 load alike; the reading of the text (strict
// decimal numbers: no '+', no blanks) is platform/store's RecordTable and RewardTable,
// which the simulated cash service uses too.
//
// The tables are part of the install: a missing or malformed file is a broken install,
// so the loaders return false with one sentence naming the file and the fault, and the
// bootstrap stops.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/CMoneyType.h"
#include "economy/CRewardPool.h"
#include "platform/store/RecordTable.h"

class DataMgr {
public:
    inline static std::map<std::string, CMoneyType> s_MoneyData;
    inline static std::vector<CRewardPool> s_RewardPoolList;

    static constexpr std::string_view TABLE_PATH = "JsonFile/";
    static constexpr std::string_view TABLE_MONEY = "Money";
    static constexpr std::string_view TABLE_REWARD = "Reward";

    // One field of a record as read (RecordTable's reading, shared with the cash service).
    using FieldText = eng::RecordTable::FieldText;
    using TableRecord = eng::RecordTable::Record;
    using Table = eng::RecordTable::Records;

    // InitMoneyData, then InitRewardPool. On failure *error (if given) holds the message,
    // which is also written to the platform error log.
    static bool Init(std::string* error = nullptr);
    static bool InitMoneyData(std::string* error = nullptr);
    static bool InitRewardPool(std::string* error = nullptr);

    // The table loader: resource "JsonFile/" + name, parsed into records.
    static std::optional<Table> LoadTable(std::string_view name, std::string* error);

    // The parsing steps on their own (the table checker tool reads files directly).
    // `source` names the file in messages.
    static std::optional<Table> ParseTable(std::string_view json, std::string_view source, std::string* error);
    static std::optional<std::vector<CRewardPool>> ParseRewardTable(const Table& table, std::string_view source,
                                                                    std::string* error);
    static std::optional<std::map<std::string, CMoneyType>> ParseMoneyTable(const Table& table, std::string_view source,
                                                                            std::string* error);

    static void ResetForTests();
};
