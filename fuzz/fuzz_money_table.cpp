// JsonFile/Money.json through the game's table reader.
#include "FuzzSupport.h"
#include "economy/DataMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    // The second stage runs only on text that parsed as a table; other input stops at the first.
    if (const auto table = DataMgr::ParseTable(fuzz::Text(data, size), "Money.json", &error))
        DataMgr::ParseMoneyTable(*table, "Money.json", &error);
    return 0;
}
