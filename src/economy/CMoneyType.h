#pragma once
// One entry of the currency table: the currency key, the symbol shown with amounts and
// the units per US dollar.
#include <string>
#include <utility>

class CMoneyType {
public:
    std::string m_Key;
    std::string m_Flag;
    float m_Ratio = 0;

    CMoneyType() = default;
    CMoneyType(std::string key, std::string flag, float ratio)
        : m_Key(std::move(key)), m_Flag(std::move(flag)), m_Ratio(ratio) {}
};
