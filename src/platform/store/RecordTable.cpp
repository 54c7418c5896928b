/*
 * Turns JSON text into records of field texts, and those texts into numbers. Parse feeds the
 * parser's events to Reader, which needs only a depth count and the current key to build the
 * table. Field then looks up one field and refuses a value without a text form; ReadInt32 and
 * ReadFloat build on it and hand the text to ParseInt32 or ParseFloat, which check its shape
 * before converting it. On failure the read functions leave `out` untouched and describe the fault
 * if an error pointer was given.
 */
#include "platform/store/RecordTable.h"

#include <charconv>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/store/JsonFile.h"

namespace eng {

namespace {

using json = nlohmann::json;

// The shape of a decimal number: optional '-', digits with an optional '.' fraction (at
// least one digit in all), an optional exponent. Integers when `integer` (digits only).
bool DecimalShape(std::string_view text, bool integer) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "-" do not.
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    // Leading zeros are allowed, so "007" passes; "1.0" does not, because the scan stops at the
    // point before the end of the text.
    if (integer) return digits > 0 && i == text.size();
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        if (expDigits == 0) return false;
    }
    return i == text.size();
}

// from_chars alone would accept "inf" and "nan", so the shape is checked first. T sets the range:
// "1e39" fits a double but overflows a float, so the float version gives nullopt for it.
template <class T>
std::optional<T> ParseReal(std::string_view text) {
    if (!DecimalShape(text, false)) return std::nullopt;
    T v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reads the root list of records. The DOM parser would turn 0.10 into 0.1 and 1E2 into
// 100.0; the event parser hands over the literal of a float and the value of an integer,
// whose decimal text is its literal.
class Reader {
public:
    RecordTable::Records table;
    std::string fault;  // a structural fault found by the reader itself

    bool null() { return Scalar({"null", false}); }
    // The word is kept, but with isText false, so Field refuses it; the string "true" arrives
    // through string() and counts as text.
    bool boolean(bool v) { return Scalar({v ? "true" : "false", false}); }
    bool number_integer(json::number_integer_t v) { return Scalar({std::to_string(v), true}); }
    bool number_unsigned(json::number_unsigned_t v) { return Scalar({std::to_string(v), true}); }
    // An integer too large for 64 bits also arrives as a float event, so its digits are kept
    // unrounded as well.
    bool number_float(json::number_float_t, const json::string_t& s) { return Scalar({s, true}); }
    bool string(json::string_t& s) { return Scalar({s, true}); }
    bool binary(json::binary_t&) { return Scalar({"", false}); }

    bool start_object(std::size_t) {
        if (depth_ == 0) return Fail("the root is a record, not a list of records");
        if (depth_ == 1)
            table.emplace_back();
        else
            NestedValue();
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
        // Each earlier entry has added one record, so size() + 1 is the faulty entry's number
        // counted from 1.
        if (depth_ == 1) return Fail("entry " + std::to_string(table.size() + 1) + " is a list, not a record");
        if (depth_ >= 2) NestedValue();
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    // Syntax faults are worded by the JSON reader, by position and never quoting the text.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool Scalar(RecordTable::FieldText field) {
        if (depth_ == 0) return Fail("the root is a single value, not a list of records");
        if (depth_ == 1) return Fail("entry " + std::to_string(table.size() + 1) + " is a single value, not a record");
        // A name repeated within a record overwrites the earlier value, so the last one stands.
        // Scalars deeper than a record's own fields are dropped.
        if (depth_ == 2) table.back()[key_] = std::move(field);
        return true;
    }
    // A list or record as a field's value has no text form; it is skipped whole.
    void NestedValue() {
        // Runs before depth_ is raised, so the field is marked once, when its list or record
        // opens. In [{"a":[1]}] "a" is marked at depth 2, and the 1 comes at depth 3 and is
        // ignored.
        if (depth_ == 2) table.back()[key_] = {"", false};
    }
    bool Fail(std::string message) {
        fault = std::move(message);
        return false;
    }

    // 0 before the root, 1 in the root list, 2 in a record, 3 or more inside a field's value. Each
    // start event that is accepted raises it and each end event lowers it; a handler that returns
    // false stops the parse instead.
    int depth_ = 0;
    std::string key_;
};

std::string FieldFault(const RecordTable::Records& table, size_t index, std::string_view source, std::string_view name,
                       const std::string& what) {
    return std::string(source) + ": " + RecordTable::RecordName(table, index) + ", field \"" + std::string(name) +
           "\" " + what;
}

}  // namespace

std::optional<RecordTable::Records> RecordTable::Parse(std::string_view jsonText, std::string_view source,
                                                       std::string* error) {
    // The program's one JSON reader: size and nesting limits before anything is built,
    // and a syntax fault named by line and column without quoting the text.
    Reader reader;
    std::string why;
    // The fault is passed by address because it is still empty here and is filled in only while
    // the parse runs.
    if (!JsonFile::Sax(jsonText, source, reader, &why, &reader.fault)) {
        if (error) *error = why;
        return std::nullopt;
    }
    // An empty root list gives an empty table, which is a success and not nullopt.
    return std::move(reader.table);
}

std::optional<int32_t> RecordTable::ParseInt32(std::string_view text) {
    if (!DecimalShape(text, true)) return std::nullopt;
    int32_t v = 0;
    // The shape check sets no limit on length, so the range is enforced here: "2147483647"
    // converts, while "2147483648" sets `ec` and gives nullopt.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<float> RecordTable::ParseFloat(std::string_view text) { return ParseReal<float>(text); }
std::optional<double> RecordTable::ParseDouble(std::string_view text) { return ParseReal<double>(text); }

// `index` counts from 0 and must be below table.size(), since table[index] is not checked; the
// message counts from 1. An "id" without a text form, such as null, is passed over and "key" is
// tried.
std::string RecordTable::RecordName(const Records& table, size_t index) {
    std::string name = "record " + std::to_string(index + 1);
    const auto& rec = table[index];
    if (const auto it = rec.find("id"); it != rec.end() && it->second.isText)
        name += " (id " + it->second.text + ")";
    else if (const auto k = rec.find("key"); k != rec.end() && k->second.isText)
        name += " (key \"" + k->second.text + "\")";
    return name;
}

// The result points into `table`, so it holds only while that record stays in place and unchanged.
// `index` must be in range, as for RecordName.
const RecordTable::FieldText* RecordTable::Field(const Records& table, size_t index, std::string_view name,
                                                 std::string_view source, std::string* error) {
    const auto& rec = table[index];
    const auto it = rec.find(name);
    if (it == rec.end()) {
        if (error)
            *error =
                std::string(source) + ": " + RecordName(table, index) + " has no field \"" + std::string(name) + "\"";
        return nullptr;
    }
    if (!it->second.isText) {
        if (error) *error = FieldFault(table, index, source, name, "is not a text or a number");
        return nullptr;
    }
    return &it->second;
}

bool RecordTable::ReadInt32(const Records& table, size_t index, std::string_view name, std::string_view source,
                            std::string* error, int32_t& out) {
    const auto* f = Field(table, index, name, source, error);
    if (!f) return false;
    const auto v = ParseInt32(f->text);
    if (!v) {
        if (error)
            *error = FieldFault(
                table, index, source, name,
                "is \"" + f->text + "\", not a whole number within 32 bits (digits, '-' allowed, no blanks or '+')");
        return false;
    }
    out = *v;
    return true;
}

bool RecordTable::ReadFloat(const Records& table, size_t index, std::string_view name, std::string_view source,
                            std::string* error, float& out) {
    const auto* f = Field(table, index, name, source, error);
    if (!f) return false;
    // Whole numbers pass too: "5" reads as 5, and a text with more digits than a float holds is
    // rounded to a nearby float, not refused.
    const auto v = ParseFloat(f->text);
    if (!v) {
        if (error)
            *error = FieldFault(table, index, source, name,
                                "is \"" + f->text + "\", not a decimal number (digits with '.', no blanks or '+')");
        return false;
    }
    out = *v;
    return true;
}

}  // namespace eng
