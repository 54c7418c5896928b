#pragma once
// Checks of the command line's numbers: a decimal number within its range, finite (no
// NaN, no infinity, nothing that overflows to one), or a whole decimal number within its
// range, rewritten in plain digits (so "010" is ten, not eight, and "-1" is no seed). A
// refusal says which range, in numbers a person reads ("from 0 to 1000000000").
#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

class OptionChecks {
public:
    static CLI::Validator Number(double lo, double hi);
    static CLI::Validator Whole(uint64_t lo, uint64_t hi);
    // What the validators say of `text` (empty: taken); Whole rewrites `text`.
    static std::string CheckNumber(const std::string& text, double lo, double hi);
    static std::string CheckWhole(std::string& text, uint64_t lo, uint64_t hi);
    // A finite decimal number, as the checks read one.
    static bool ParseNumber(const std::string& text, double& value);
    // A bound as a person writes it: 1000000000, 0.5, 1e+15.
    static std::string Readable(double v);
};
