/*
 * Turns the two JSON table files into the currency map and the reward list that the rest of the
 * economy reads. A table name is resolved to a file, its text is split into records, and a parser
 * checks them and builds the typed container. The load and parse steps hand a fault back through
 * the error string; the Init methods also log it and return false. A container reaches the static
 * members after its whole table has parsed, so a bad row never leaves half a table behind.
 */
#include "economy/DataMgr.h"

#include "platform/core/Engine.h"
#include "platform/store/JsonFile.h"
#include "platform/store/Resources.h"
#include "platform/store/RewardTable.h"

namespace {

using eng::RecordTable;

// Returns false in every case, so a caller can log, pass on the message and leave in one
// statement. The log gets the message even when the caller gave no error string.
bool Failed(std::string* error, const std::string& message) {
    eng::Engine::Current().log().Error(message);
    if (error) *error = message;
    return false;
}

}  // namespace

std::optional<DataMgr::Table> DataMgr::ParseTable(std::string_view jsonText, std::string_view source,
                                                  std::string* error) {
    return RecordTable::Parse(jsonText, source, error);
}

std::optional<DataMgr::Table> DataMgr::LoadTable(std::string_view name, std::string* error) {
    const auto& resources = eng::Engine::Current().resources();
    const std::string path = std::string(TABLE_PATH) + std::string(name);
    const auto file = resources.Resolve(path);
    if (file.empty()) {
        if (error)
            *error = "The table file " + path + ".json is missing from " + resources.root().string() +
                     " (the install is incomplete)";
        return std::nullopt;
    }
    // Collected locally because the caller's pointer may be null and the reader's reason still
    // needs its opening words put in front.
    std::string why;
    const auto text = eng::JsonFile::ReadText(file, &why);
    if (!text) {
        if (error) *error = "The table file " + why;
        return std::nullopt;
    }
    return ParseTable(*text, file.string(), error);
}

std::optional<std::vector<CRewardPool>> DataMgr::ParseRewardTable(const Table& table, std::string_view source,
                                                                  std::string* error) {
    const auto rows = eng::RewardTable::Read(table, source, error);
    if (!rows) return std::nullopt;
    std::vector<CRewardPool> list;
    list.reserve(rows->size());
    // The rows keep their order here. KestroHelper looks an entry up by position, id 5 at index 4,
    // so sorting or filtering this list would make it read another entry's limits and value.
    for (const auto& r : *rows) list.emplace_back(r.id, r.pool, r.dayLimit, r.lifeLimit, r.rewardType, r.value);
    return list;
}

std::optional<std::map<std::string, CMoneyType>> DataMgr::ParseMoneyTable(const Table& table, std::string_view source,
                                                                          std::string* error) {
    std::map<std::string, CMoneyType> money;
    for (size_t i = 0; i < table.size(); ++i) {
        const auto* key = RecordTable::Field(table, i, "key", source, error);
        if (!key) return std::nullopt;
        const auto* flag = RecordTable::Field(table, i, "flag", source, error);
        if (!flag) return std::nullopt;
        float ratio = 0;
        if (!RecordTable::ReadFloat(table, i, "ratio", source, error, ratio)) return std::nullopt;
        // Amounts are multiplied by the ratio for display: zero or less would show nothing
        // or a negative balance, and past a billion a float amount loses its cents.
        if (!(ratio > 0 && ratio <= 1e9f)) {
            // The negated range test also brings NaN here, since NaN fails both comparisons.
            if (error)
                *error = std::string(source) + ": " + RecordTable::RecordName(table, i) +
                         ", field \"ratio\" is out of range; it must be above 0 up to 1e9";
            return std::nullopt;
        }
        // A repeated key means the table was edited wrongly; which entry was meant is unknown.
        if (money.count(key->text)) {
            if (error)
                *error = std::string(source) + ": " + RecordTable::RecordName(table, i) +
                         " repeats the currency key \"" + key->text + "\"";
            return std::nullopt;
        }
        money.emplace(key->text, CMoneyType(key->text, flag->text, ratio));
    }
    return money;
}

// The && stops at the first failure: if the currency table is bad, the reward table is not tried
// and the error string keeps the first message.
bool DataMgr::Init(std::string* error) { return InitMoneyData(error) && InitRewardPool(error); }

bool DataMgr::InitMoneyData(std::string* error) {
    std::string message;
    const auto table = LoadTable(TABLE_MONEY, &message);
    if (!table) return Failed(error, message);
    // Resolved a second time only to name the file in the parser's messages; the table itself is
    // already loaded.
    const std::string source =
        eng::Engine::Current().resources().Resolve(std::string(TABLE_PATH) + std::string(TABLE_MONEY)).string();
    auto money = ParseMoneyTable(*table, source, &message);
    if (!money) return Failed(error, message);
    // Merges into the map: a second load overwrites keys it finds again but keeps old keys that
    // the new table lacks, unlike the reward list, which is replaced whole.
    for (auto& [key, entry] : *money) s_MoneyData.insert_or_assign(key, std::move(entry));
    return true;
}

bool DataMgr::InitRewardPool(std::string* error) {
    // Cleared before loading, so after a failure the list is empty and KestroHelper finds no id
    // usable, rather than going on with old entries.
    s_RewardPoolList.clear();
    std::string message;
    const auto table = LoadTable(TABLE_REWARD, &message);
    if (!table) return Failed(error, message);
    const std::string source =
        eng::Engine::Current().resources().Resolve(std::string(TABLE_PATH) + std::string(TABLE_REWARD)).string();
    auto list = ParseRewardTable(*table, source, &message);
    if (!list) return Failed(error, message);
    s_RewardPoolList = std::move(*list);
    return true;
}

void DataMgr::ResetForTests() {
    s_MoneyData.clear();
    s_RewardPoolList.clear();
}
