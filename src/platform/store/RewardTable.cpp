/*
 * Converts parsed records into typed rows, all or none: one bad field discards the rows built so
 * far. FromText parses first and passes the table to Read, with both reporting through the same
 * error string.
 */
#include "platform/store/RewardTable.h"

namespace eng {

std::optional<std::vector<RewardTable::Row>> RewardTable::Read(const RecordTable::Records& table,
                                                               std::string_view source, std::string* error) {
    std::vector<Row> rows;
    rows.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        Row r;
        // The chain stops at the first failure, so the error names the first bad field in this
        // order.
        if (!RecordTable::ReadInt32(table, i, "id", source, error, r.id) ||
            !RecordTable::ReadInt32(table, i, "pool_id", source, error, r.pool) ||
            !RecordTable::ReadInt32(table, i, "day_limit", source, error, r.dayLimit) ||
            !RecordTable::ReadInt32(table, i, "life_limit", source, error, r.lifeLimit) ||
            !RecordTable::ReadInt32(table, i, "reward_type", source, error, r.rewardType) ||
            !RecordTable::ReadFloat(table, i, "value", source, error, r.value))
            return std::nullopt;
        // A text that is a finite float is a finite double.
        r.exactValue = RecordTable::ParseDouble(table[i].find("value")->second.text).value_or(r.value);
        // exactValue is read from the text because widening the float would keep its rounding: 0.1
        // would become 0.10000000149011612.
        rows.push_back(r);
    }
    return rows;
}

std::optional<std::vector<RewardTable::Row>> RewardTable::FromText(std::string_view json, std::string_view source,
                                                                   std::string* error) {
    const auto table = RecordTable::Parse(json, source, error);
    if (!table) return std::nullopt;
    return Read(*table, source, error);
}

}  // namespace eng
