// What a replay compares: data files by content, SQLite files by their rows (not their
// pages), the debug log and SQLite's journals left out; checkpoints follow what the files
// grew by.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>

#include "harness/SessionDigest.h"
#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "support/TempDir.h"

using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// A store holding the same entries, reached by another history of writes.
void FillStore(const std::filesystem::path& dir, bool longWay) {
    std::string err;
    auto store = eng::KeyValueStore::Open(dir / "prefs.db", &err);
    ASSERT_TRUE(store) << err;
    if (longWay) {
        for (int i = 0; i < 300; ++i) store->SetString("scratch" + std::to_string(i), std::string(200, 'x'));
        for (int i = 0; i < 300; ++i) store->DeleteKey("scratch" + std::to_string(i));
        store->SetInt("level", 3);
    }
    store->SetInt("level", 7);
    store->SetString("cash", "1.25");
}

}  // namespace

TEST(SessionDigestTest, OutputsCompareContentNotHistory) {
    TempDir a, b;
    FillStore(a.path(), false);
    FillStore(b.path(), true);
    WriteAll(a / "java-calls.jsonl", "{\"t\":1}\n");
    WriteAll(b / "java-calls.jsonl", "{\"t\":1}\n");
    WriteAll(a / "log.txt", "window: OpenGL 4.5\n");  // the window's own lines
    WriteAll(b / "log.txt", "");
    WriteAll(b / "prefs.db-journal", "left over");
    ASSERT_NE(testsupport::ReadAll(a / "prefs.db"), testsupport::ReadAll(b / "prefs.db"));  // other pages

    std::string err;
    auto storeA = eng::KeyValueStore::Open(a / "prefs.db", &err);
    auto storeB = eng::KeyValueStore::Open(b / "prefs.db", &err);
    ASSERT_TRUE(storeA && storeB) << err;
    const auto outA = SessionDigest::Outputs(a.path(), *storeA);
    EXPECT_EQ(outA, SessionDigest::Outputs(b.path(), *storeB));
    EXPECT_EQ(outA["store"]["level"], 7);
    EXPECT_EQ(outA["store"]["cash"], "1.25");
    EXPECT_FALSE(outA["files"].contains("log.txt"));

    // One value or one byte of a log apart: the outputs differ, and say where.
    storeB->SetString("cash", "1.26");
    auto outB = SessionDigest::Outputs(b.path(), *storeB);
    EXPECT_NE(outB["files"]["prefs.db"], outA["files"]["prefs.db"]);
    EXPECT_EQ(outB["store"]["cash"], "1.26");
    storeB->SetString("cash", "1.25");
    WriteAll(b / "java-calls.jsonl", "{\"t\":2}\n");
    outB = SessionDigest::Outputs(b.path(), *storeB);
    EXPECT_EQ(outB["files"]["prefs.db"], outA["files"]["prefs.db"]);
    EXPECT_NE(outB["files"]["java-calls.jsonl"], outA["files"]["java-calls.jsonl"]);
}

TEST(SessionDigestTest, CheckpointsFollowTheStoreAndWhatFilesGrewBy) {
    // The recording's own format and the oldest a replay still checks: each its own digests.
    for (const uint32_t version : {eng::recording::kOldestReadableVersion, eng::recording::kFormatVersion}) {
        SCOPED_TRACE("format version " + std::to_string(version));
        TempDir a, b;
        eng::EngineOptions oa, ob;
        oa.dataDir = a.path();
        ob.dataDir = b.path();
        eng::Engine ea(oa);
        eng::Engine eb(ob);
        SessionDigest da(ea, a.path(), version), db(eb, b.path(), version);
        EXPECT_EQ(da.Checkpoint(), db.Checkpoint());
        EXPECT_EQ(da.FrameCheck(), db.FrameCheck());

        for (const auto& dir : {a.path(), b.path()}) WriteAll(dir / "calls.jsonl", "one\n");
        EXPECT_EQ(da.Checkpoint(), db.Checkpoint());
        // The same length appended, other bytes: the next checkpoint differs.
        WriteAll(a / "calls.jsonl", "one\ntwo\n");
        WriteAll(b / "calls.jsonl", "one\nTWO\n");
        EXPECT_NE(da.Checkpoint(), db.Checkpoint());

        TempDir c, d;
        eng::EngineOptions oc, od;
        oc.dataDir = c.path();
        od.dataDir = d.path();
        eng::Engine ec(oc);
        eng::Engine ed(od);
        SessionDigest dc(ec, c.path(), version), dd(ed, d.path(), version);
        ec.store().SetInt("level", 1);
        ed.store().SetInt("level", 2);
        EXPECT_NE(dc.Checkpoint(), dd.Checkpoint());
        // A file rewritten shorter is read again whole: equal contents, equal checkpoints.
        WriteAll(c / "state.json", "{\"long\": \"before\"}");
        WriteAll(d / "state.json", "{}");
        ed.store().SetInt("level", 1);
        EXPECT_NE(dc.Checkpoint(), dd.Checkpoint());
        WriteAll(c / "state.json", "{}");
        EXPECT_EQ(dc.Checkpoint(), dd.Checkpoint());
        // The random source's state is in the frame check (seeded: the same bytes every run),
        // and reading the check draws nothing from it.
        const uint8_t before = dc.FrameCheck();
        EXPECT_EQ(dc.FrameCheck(), before);
        ec.random().NextU64();
        EXPECT_NE(dc.FrameCheck(), before);
    }
}

TEST(SessionDigestTest, TheStoresPartFollowsItsWritesAsAReadingWouldFindIt) {
    // A digest made before a history of writes, one made after it (reading the entries)
    // and one over another store reached by other writes: the same entries, the same
    // checkpoint; one value apart, another.
    TempDir a, b;
    eng::EngineOptions oa, ob;
    oa.dataDir = a.path();
    ob.dataDir = b.path();
    eng::Engine ea(oa);
    eng::Engine eb(ob);
    SessionDigest before(ea, a.path());
    auto& store = ea.store();
    store.SetInt("level", 3);
    store.SetString("cash", "0.10");
    store.SetString("gone", "soon");
    store.DeleteAll();
    for (int i = 0; i < 20; ++i) store.SetString("scratch" + std::to_string(i), std::string(i * 5, 'x'));
    for (int i = 0; i < 20; ++i) store.DeleteKey("scratch" + std::to_string(i));
    store.DeleteKey("never-set");
    store.SetInt("level", 7);
    store.SetString("cash", "1.25");
    store.SetInt("cash-as-int", 125);
    const uint64_t running = before.Checkpoint();

    SessionDigest after(ea, a.path());
    EXPECT_EQ(after.Checkpoint(), running);
    eb.store().SetInt("cash-as-int", 125);
    eb.store().SetString("cash", "1.25");
    eb.store().SetInt("level", 7);
    SessionDigest other(eb, b.path());
    EXPECT_EQ(other.Checkpoint(), running);

    // The same text as a string and as a number, a key and its value swapped: other entries.
    const std::pair<std::string, eng::KeyValueStore::Value> changes[] = {
        {"level", 8}, {"cash", std::string("1.26")}, {"cash-as-int", std::string("125")}, {"extra", 0}};
    for (const auto& [key, value] : changes) {
        SCOPED_TRACE(key);
        TempDir c;
        eng::EngineOptions oc;
        oc.dataDir = c.path();
        eng::Engine ec(oc);
        SessionDigest dc(ec, c.path());
        ec.store().SetInt("level", 7);
        ec.store().SetString("cash", "1.25");
        ec.store().SetInt("cash-as-int", 125);
        if (const auto* i = std::get_if<int32_t>(&value))
            ec.store().SetInt(key, *i);
        else
            ec.store().SetString(key, std::get<std::string>(value));
        EXPECT_NE(dc.Checkpoint(), running);
    }

    // A store put in the engine's place is read afresh.
    std::string err;
    auto replaced = eng::KeyValueStore::Open(b / "prefs.db", &err);
    ASSERT_TRUE(replaced) << err;
    replaced->SetInt("level", 1);
    ea.ReplaceStore(std::move(replaced));
    EXPECT_NE(before.Checkpoint(), running);
    ea.store().SetInt("level", 7);  // then the same entries as before again
    EXPECT_EQ(before.Checkpoint(), running);
}

TEST(SessionDigestTest, ACheckpointSeesFilesReplacedCreatedAndRemoved) {
    // Two data directories given the same history but for one step: the checkpoints agree
    // until that step and tell it apart at the next one. A state file replaced through a
    // rename by one of the same size is read again whole.
    TempDir a, b;
    eng::EngineOptions oa, ob;
    oa.dataDir = a.path();
    ob.dataDir = b.path();
    eng::Engine ea(oa);
    eng::Engine eb(ob);
    SessionDigest da(ea, a.path()), db(eb, b.path());
    const auto replace = [](const std::filesystem::path& dir, const std::string& bytes) {
        WriteAll(dir / "state.json.tmp", bytes);
        std::filesystem::rename(dir / "state.json.tmp", dir / "state.json");
    };
    for (const auto& dir : {a.path(), b.path()}) replace(dir, "{\"v\":1}");
    EXPECT_EQ(da.Checkpoint(), db.Checkpoint());
    replace(a.path(), "{\"v\":2}");
    replace(b.path(), "{\"v\":1}");
    EXPECT_NE(da.Checkpoint(), db.Checkpoint());
    replace(b.path(), "{\"v\":2}");
    EXPECT_EQ(da.Checkpoint(), db.Checkpoint());

    WriteAll(a / "new.jsonl", "{}\n");
    EXPECT_NE(da.Checkpoint(), db.Checkpoint());
    WriteAll(b / "new.jsonl", "{}\n");
    EXPECT_EQ(da.Checkpoint(), db.Checkpoint());
    std::filesystem::remove(a / "new.jsonl");
    EXPECT_NE(da.Checkpoint(), db.Checkpoint());
    std::filesystem::remove(b / "new.jsonl");
    EXPECT_EQ(da.Checkpoint(), db.Checkpoint());
    // Nothing written: the checkpoint stays as it was.
    const uint64_t quiet = da.Checkpoint();
    EXPECT_EQ(da.Checkpoint(), quiet);
}
