#pragma once
// A table file: JSON whose root is a list of records, every scalar field kept as its source
// text (a JSON string's content or a JSON number's literal) so that "5" and 5 read alike and
// 0.10 is not rewritten as 0.1. The field rules that turn that text into numbers live here
// too, so every reader of a table (the game's reward rules and the simulated cash service)
// gives the same text the same meaning, or refuses it alike.
//
// Numbers are strict: an integer is an optional '-' and decimal digits, a decimal number
// adds an optional '.' fraction and exponent; nothing else, not a leading '+', not a blank
// before or after (" 1" would read as 1 to one reader and as nothing to another).
// The reader is event-driven and keeps no nesting of its own, so no shape of input recurses.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class RecordTable {
public:
    // One field of a record as read. `isText` is false for values that have no text form
    // (true/false, null, nested lists and records).
    struct FieldText {
        std::string text;
        bool isText = true;
    };
    using Record = std::map<std::string, FieldText, std::less<>>;
    using Records = std::vector<Record>;

    // `source` names the file in messages; on failure *error (if given) says what is wrong.
    static std::optional<Records> Parse(std::string_view json, std::string_view source, std::string* error);

    // The number rules on their own.
    static std::optional<int32_t> ParseInt32(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);    // finite only
    static std::optional<double> ParseDouble(std::string_view text);  // finite only

    // "record 3 (id 4)" / "record 2 (key "USD")": how messages name a record.
    static std::string RecordName(const Records& table, size_t index);
    // A field with a text form, or null with *error naming the record and the fault.
    static const FieldText* Field(const Records& table, size_t index, std::string_view name, std::string_view source,
                                  std::string* error);
    // A field read by the rules above; false with *error naming the record, field and text.
    static bool ReadInt32(const Records& table, size_t index, std::string_view name, std::string_view source,
                          std::string* error, int32_t& out);
    static bool ReadFloat(const Records& table, size_t index, std::string_view name, std::string_view source,
                          std::string* error, float& out);
};

}  // namespace eng
