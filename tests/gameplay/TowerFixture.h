/*
 * Drives the tower without a window or the game flow, so a test decides when rings spawn, break
 * and turn. A test adds its levels first, then Start builds the scene if needed and fills the
 * window of rings, and Smash and Steps move play on. The factory and the controller share one
 * database, so it must outlive neither the levels nor the scene built from it.
 */
#pragma once
// A fresh headless engine with a hand-made level database and the tower's scene content
// built by the factory, as the game scene builds it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "economy/PropCtrl.h"
#include "gameplay/LevelController.h"
#include "gameplay/LevelDatabase.h"
#include "gameplay/Platform.h"
#include "gameplay/ProjectData.h"
#include "gameplay/TowerFactory.h"
#include "platform/core/Engine.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/audio/AudioController.h"
#include "economy/DataMgr.h"
#include "platform/core/PoolManager.h"

inline LevelPlatformType MakeType(const char* name, int segments) {
    LevelPlatformType t;
    t.name = name;
    t.elementsAmount = segments;
    return t;
}

class TowerTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;
    eng::Engine engine{eng::EngineOptions{}};
    LevelDatabase db;
    ProjectData tuning;
    TowerObjects tower;
    LevelController* lc = nullptr;

    // The reward and data state is static and outlives the engine, so it is reset before and after
    // each test to keep one from leaking into the next.
    TowerTest() {
        DataMgr::ResetForTests();
        PropCtrl::ResetForTests();
        db.levelPlatformTypes = {MakeType("Twelve", 12), MakeType("Eight", 8)};
        LevelColorPreset p;
        p.startColor = {0, 0, 1, 1};  // top: blue
        p.endColor = {1, 0, 0, 1};    // bottom: red
        db.levelColorPresets = {p};
    }
    ~TowerTest() override {
        DataMgr::ResetForTests();
        PropCtrl::ResetForTests();
    }

    // A level of `rows` rows, each row `row` (default: all normal).
    int AddLevel(int rows, const std::vector<uint8_t>& row = std::vector<uint8_t>(12, 0), int type = 0) {
        // The name takes the size before the push and so matches the returned index: the first
        // level is "test 0".
        Level l;
        l.levelName = "test " + std::to_string(db.levels.size());
        l.levelPlatformTypeID = type;
        for (int r = 0; r < rows; ++r) l.levelPlatformsData.emplace_back(row);
        db.levels.push_back(std::move(l));
        return static_cast<int>(db.levels.size()) - 1;
    }

    void Build() {
        // The factory runs before Init and fills in each type's ringTemplate, which Start reads
        // for the pool.
        tower = TowerFactory::Build(engine, nullptr, db, &tuning);
        db.Init();
        lc = tower.levelController;
    }

    // Level start as the game flow does it: fetch, pool of 20 that grows, Init, spawn 20.
    Level* Start(int index) {
        // Only the first Start builds, so a level added later does not go through db.Init here.
        if (!lc) Build();
        Level* level = db.GetLevel(index);
        engine.pools().CreatePool("Platform", *level->levelPlatformType->ringTemplate.Get(), 20, 1);
        lc->Init("Platform", level, index);
        lc->SpawnPlatforms(20);
        return level;
    }

    std::vector<int> QueueRows() const {
        std::vector<int> rows;
        // A dead handle shows as -100, which no row index can equal.
        for (const auto& h : lc->platformsQueue) rows.push_back(h.Get() ? h.Get()->platformIndex : -100);
        return rows;
    }

    // NextPlatform is null once the queue is empty, so loops check PlatformsQueueCount first.
    void Smash() { lc->DestructPlatform(lc->NextPlatform()); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }
    eng::PhysicsWorld& physics() { return engine.Get<eng::PhysicsWorld>(); }
};

// Counts down with both ends included: Range(4, 0) gives 4, 3, 2, 1, 0; from below downTo gives an
// empty list.
inline std::vector<int> Range(int from, int downTo) {
    std::vector<int> v;
    for (int i = from; i >= downTo; --i) v.push_back(i);
    return v;
}
