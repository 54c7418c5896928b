#include "economy/DataMgr.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/store/JsonFile.h"

namespace {

using json = nlohmann::json;

std::string_view Trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal integer (optional sign, surrounding white space allowed) within int32.
std::optional<int32_t> ParseInt32(std::string_view text) {
    text = Trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// A decimal number with '.' as the decimal point and an optional exponent; no "inf",
// "nan", hexadecimal or thousands separators. Finite float only.
std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    float v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reads the root list of records, keeping every scalar field as its source text. The DOM
// parser would turn 0.10 into 0.1 and 1E2 into 100.0; the event parser hands over the
// literal of a float and the value of an integer, whose decimal text is its literal.
class TableReader {
public:
    DataMgr::Table table;
    std::string fault;  // a structural fault found by the reader itself

    bool null() { return Scalar({"null", false}); }
    bool boolean(bool v) { return Scalar({v ? "true" : "false", false}); }
    bool number_integer(json::number_integer_t v) { return Scalar({std::to_string(v), true}); }
    bool number_unsigned(json::number_unsigned_t v) { return Scalar({std::to_string(v), true}); }
    bool number_float(json::number_float_t, const json::string_t& s) { return Scalar({s, true}); }
    bool string(json::string_t& s) { return Scalar({s, true}); }
    bool binary(json::binary_t&) { return Scalar({"", false}); }

    bool start_object(std::size_t) {
        if (depth_ == 0) return Fail("the root is a record, not a list of records");
        if (depth_ == 1) table.emplace_back();
        else NestedValue();
        ++depth_;
        return true;
    }
    bool key(json::string_t& k) {
        if (depth_ == 2) key_ = k;
        return true;
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) {
        if (depth_ == 1) return Fail("entry " + std::to_string(table.size() + 1) + " is a list, not a record");
        if (depth_ >= 2) NestedValue();
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool Scalar(DataMgr::FieldText field) {
        if (depth_ == 0) return Fail("the root is a single value, not a list of records");
        if (depth_ == 1) return Fail("entry " + std::to_string(table.size() + 1) + " is a single value, not a record");
        if (depth_ == 2) table.back()[key_] = std::move(field);
        return true;
    }
    // A list or record as a field's value has no text form; it is skipped whole.
    void NestedValue() {
        if (depth_ == 2) table.back()[key_] = {"", false};
    }
    bool Fail(std::string message) {
        fault = std::move(message);
        return false;
    }

    int depth_ = 0;
    std::string key_;
};

std::string RecordName(const DataMgr::Table& table, size_t index) {
    std::string name = "record " + std::to_string(index + 1);
    const auto& rec = table[index];
    if (const auto it = rec.find("id"); it != rec.end() && it->second.isText)
        name += " (id " + it->second.text + ")";
    else if (const auto k = rec.find("key"); k != rec.end() && k->second.isText)
        name += " (key \"" + k->second.text + "\")";
    return name;
}

// Finds a field and reports what is wrong with it when it is absent or has no text.
const DataMgr::FieldText* Field(const DataMgr::Table& table, size_t index, std::string_view name,
                                std::string_view source, std::string* error) {
    const auto& rec = table[index];
    const auto it = rec.find(name);
    if (it == rec.end()) {
        if (error) *error = std::string(source) + ": " + RecordName(table, index) + " has no field \"" + std::string(name) + "\"";
        return nullptr;
    }
    if (!it->second.isText) {
        if (error)
            *error = std::string(source) + ": " + RecordName(table, index) + ", field \"" + std::string(name) +
                     "\" is not a text or a number";
        return nullptr;
    }
    return &it->second;
}

bool ReadInt(const DataMgr::Table& table, size_t index, std::string_view name, std::string_view source,
             std::string* error, int32_t& out) {
    const auto* f = Field(table, index, name, source, error);
    if (!f) return false;
    const auto v = ParseInt32(f->text);
    if (!v) {
        if (error)
            *error = std::string(source) + ": " + RecordName(table, index) + ", field \"" + std::string(name) +
                     "\" is \"" + f->text + "\", not a whole number within 32 bits";
        return false;
    }
    out = *v;
    return true;
}

bool ReadFloat(const DataMgr::Table& table, size_t index, std::string_view name, std::string_view source,
               std::string* error, float& out) {
    const auto* f = Field(table, index, name, source, error);
    if (!f) return false;
    const auto v = ParseFloat(f->text);
    if (!v) {
        if (error)
            *error = std::string(source) + ": " + RecordName(table, index) + ", field \"" + std::string(name) +
                     "\" is \"" + f->text + "\", not a decimal number";
        return false;
    }
    out = *v;
    return true;
}

bool Failed(std::string* error, const std::string& message) {
    eng::Engine::Current().log().Error(message);
    if (error) *error = message;
    return false;
}

}  // namespace

std::optional<DataMgr::Table> DataMgr::ParseTable(std::string_view jsonText, std::string_view source,
                                                  std::string* error) {
    // The program's one JSON reader: size and nesting limits before anything is built,
    // and a syntax fault named by line and column without quoting the text.
    TableReader reader;
    std::string why;
    if (!eng::JsonFile::Sax(jsonText, source, reader, &why, &reader.fault)) {
        if (error) *error = why;
        return std::nullopt;
    }
    return std::move(reader.table);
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
    std::vector<CRewardPool> list;
    list.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        int32_t id = 0, pool = 0, day = 0, life = 0, type = 0;
        float value = 0;
        if (!ReadInt(table, i, "id", source, error, id) || !ReadInt(table, i, "pool_id", source, error, pool) ||
            !ReadInt(table, i, "day_limit", source, error, day) ||
            !ReadInt(table, i, "life_limit", source, error, life) ||
            !ReadInt(table, i, "reward_type", source, error, type) ||
            !ReadFloat(table, i, "value", source, error, value))
            return std::nullopt;
        list.emplace_back(id, pool, day, life, type, value);
    }
    return list;
}

std::optional<std::map<std::string, CMoneyType>> DataMgr::ParseMoneyTable(const Table& table,
                                                                          std::string_view source,
                                                                          std::string* error) {
    std::map<std::string, CMoneyType> money;
    for (size_t i = 0; i < table.size(); ++i) {
        const auto* key = Field(table, i, "key", source, error);
        if (!key) return std::nullopt;
        const auto* flag = Field(table, i, "flag", source, error);
        if (!flag) return std::nullopt;
        float ratio = 0;
        if (!ReadFloat(table, i, "ratio", source, error, ratio)) return std::nullopt;
        // Amounts are multiplied by the ratio for display: zero or less would show nothing
        // or a negative balance, and past a billion a float amount loses its cents.
        if (!(ratio > 0 && ratio <= 1e9f)) {
            if (error)
                *error = std::string(source) + ": " + RecordName(table, i) +
                         ", field \"ratio\" is out of range; it must be above 0 up to 1e9";
            return std::nullopt;
        }
        // A repeated key means the table was edited wrongly; which entry was meant is unknown.
        if (money.count(key->text)) {
            if (error) *error = std::string(source) + ": " + RecordName(table, i) + " repeats the currency key \"" + key->text + "\"";
            return std::nullopt;
        }
        money.emplace(key->text, CMoneyType(key->text, flag->text, ratio));
    }
    return money;
}

bool DataMgr::Init(std::string* error) { return InitMoneyData(error) && InitRewardPool(error); }

bool DataMgr::InitMoneyData(std::string* error) {
    std::string message;
    const auto table = LoadTable(TABLE_MONEY, &message);
    if (!table) return Failed(error, message);
    const std::string source = eng::Engine::Current().resources().Resolve(std::string(TABLE_PATH) + std::string(TABLE_MONEY)).string();
    auto money = ParseMoneyTable(*table, source, &message);
    if (!money) return Failed(error, message);
    for (auto& [key, entry] : *money) s_MoneyData.insert_or_assign(key, std::move(entry));
    return true;
}

bool DataMgr::InitRewardPool(std::string* error) {
    s_RewardPoolList.clear();
    std::string message;
    const auto table = LoadTable(TABLE_REWARD, &message);
    if (!table) return Failed(error, message);
    const std::string source = eng::Engine::Current().resources().Resolve(std::string(TABLE_PATH) + std::string(TABLE_REWARD)).string();
    auto list = ParseRewardTable(*table, source, &message);
    if (!list) return Failed(error, message);
    s_RewardPoolList = std::move(*list);
    return true;
}

void DataMgr::ResetForTests() {
    s_MoneyData.clear();
    s_RewardPoolList.clear();
}
