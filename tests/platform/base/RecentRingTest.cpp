/*
 * Checks a fixed-size ring whose Push hands out a reference to a slot for the caller to fill. The
 * tests push past the capacity and read back through size, front, back, indexing and iterators,
 * oldest entry first. A reused slot still holds its old text, so a caller has to overwrite it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/RecentRing.h"

namespace {

TEST(RecentRingTest, KeepsTheNewestEntriesInOrderAndReusesTheOldestSlot) {
    eng::RecentRing<std::string, 4> ring;
    EXPECT_TRUE(ring.empty());
    for (int i = 0; i < 3; ++i) ring.Push() = "line " + std::to_string(i);
    EXPECT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring.front(), "line 0");
    EXPECT_EQ(ring.back(), "line 2");
    for (int i = 3; i < 10; ++i) {
        std::string& slot = ring.Push();
        // Once full, the slot handed out is the oldest entry's, storage and all.
        if (i >= 4) {
            EXPECT_EQ(slot, "line " + std::to_string(i - 4)) << i;
        }
        slot = "line " + std::to_string(i);
    }
    EXPECT_EQ(ring.size(), 4u);
    const std::vector<std::string> seen(ring.begin(), ring.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"line 6", "line 7", "line 8", "line 9"}));
    EXPECT_EQ(ring[1], "line 7");
    EXPECT_EQ(std::count_if(ring.begin(), ring.end(), [](const std::string& s) { return s.back() > '7'; }), 2);
    ring.clear();
    EXPECT_TRUE(ring.empty());
    ring.Push() = "again";
    EXPECT_EQ(ring.front(), "again");
    EXPECT_EQ(ring.back(), "again");
}

TEST(RecentRingTest, PreparedSlotsAreEmptyEntriesWithTheirStorageReady) {
    eng::RecentRing<std::string, 3> ring;
    ring.PrepareSlots([](std::string& s) { s.reserve(100); });
    EXPECT_TRUE(ring.empty());
    for (int i = 0; i < 5; ++i) {
        std::string& slot = ring.Push();
        EXPECT_GE(slot.capacity(), 100u) << i;
        // Assigning in place keeps the reserved storage, so pushes 3 and 4, which reuse slots,
        // still find 100 bytes.
        slot.assign(1, static_cast<char>('a' + i));
    }
    EXPECT_EQ(std::vector<std::string>(ring.begin(), ring.end()), (std::vector<std::string>{"c", "d", "e"}));
}

}  // namespace
