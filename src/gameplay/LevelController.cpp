/*
 * Runs the tower through a level: it places rings, replaces the ones that are smashed and turns
 * the whole stack each physics step. Init must come first, because it sets the pool, the level and
 * the row count that spawning relies on. SpawnPlatforms then fills the queue from the top row
 * down, and DestructPlatform takes the front ring out and adds the next lower row.
 * lastSpawnedPlatformIndex ties the two together: it holds the next row to build and falls to -1
 * when none is left. Effects are kept in a small list of their own and reused once they stop.
 */
#include "gameplay/LevelController.h"

#include <fmt/format.h>

#include "gameplay/Level.h"
#include "gameplay/LevelColorPreset.h"
#include "gameplay/Platform.h"
#include "gameplay/ProjectData.h"
#include "platform/base/MathUtil.h"
#include "platform/core/Engine.h"
#include "economy/DataMgr.h"
#include "economy/KestroHelper.h"
#include "platform/core/PoolManager.h"
#include "platform/store/KeyValueStore.h"

int32_t LevelController::colorPresetIdx = 0;

LevelController::LevelController() {
    platformsQueue.reserve(32);
    playEffectList.reserve(MAX_EFFECTS);
}

// Copies the scene references and leaves the run-time state at its defaults, so a clone starts
// with no level, rings or effects and needs its own Init. A new reference field has to be added to
// this list, or clones will lack it.
LevelController::LevelController(const LevelController& other)
    : eng::Cloneable<LevelController>(other),
      projectData(other.projectData),
      platformsContainer(other.platformsContainer),
      pillarTransform(other.pillarTransform),
      moneyEffectObj(other.moneyEffectObj),
      goldEffectObj(other.goldEffectObj),
      itemEffectObj(other.itemEffectObj),
      uiCanvasTrans(other.uiCanvasTrans),
      playerControl(other.playerControl),
      defaultPlatformMaterial(other.defaultPlatformMaterial),
      obstaclePlatformMaterial(other.obstaclePlatformMaterial) {
    platformsQueue.reserve(32);
    playEffectList.reserve(MAX_EFFECTS);
}

void LevelController::Init(std::string_view pool, Level* lv, int32_t currentLevelIndex) {
    platformPool.assign(pool);
    level = lv;
    platformsQueue.clear();
    lastSpawnedPlatformIndex = -1;
    rows_ = lv ? lv->RowCount() : 0;
    if (lv) colorPresetIdx = lv->colorIdx;
    const auto n = static_cast<float>(rows_);
    if (eng::Transform* pillar = pillarTransform.Get()) {
        pillar->SetLocalScale({1.0f, n, 1.0f});
        pillar->SetLocalPosition({0.0f, n - 1.0f, 0.0f});
    }
    rewardType = 0;
    // Reward ids count from 1, so id 3 reads entry 2 of the list. An id of 0 or one past the end
    // leaves the level without a reward.
    const int32_t id = KestroHelper::GetRewardID(currentLevelIndex + 1);
    if (id > 0 && static_cast<size_t>(id) <= DataMgr::s_RewardPoolList.size())
        rewardType = DataMgr::s_RewardPoolList[static_cast<size_t>(id - 1)].IsMoney() ? 1 : 2;
}

void LevelController::SpawnPlatforms(int32_t count) {
    const int32_t n = rows_;
    lastSpawnedPlatformIndex = n - 1;
    if (n < count) {
        for (int32_t i = n - 1; i >= 0; --i) SpawnAndInitializePlatform(i);
    } else {
        // Stops one short of count: 50 rows with count 20 build rows 49 to 31, which is 19 rings,
        // and leave row 30 as the next to spawn. A shorter tower is built whole by the branch
        // above.
        for (int32_t i = n - 1; i > n - count; --i) SpawnAndInitializePlatform(i);
    }
}

void LevelController::SpawnAndInitializePlatform(int32_t index) {
    if (!level || index < 0 || index >= rows_) return;
    eng::Engine& e = engine();
    eng::GameObject* obj = e.pools().Spawn(platformPool);
    if (!obj) {
        e.log().Error(
            fmt::format("LevelController: the ring pool \"{}\" gave no ring for row {}", platformPool, index));
        return;
    }
    eng::Transform& t = obj->transform();
    // The parent is set first so that the local angle below is measured in the turning container,
    // which lines a late ring up with those already there. Row 10 sits at height 5 and is turned
    // 50 degrees.
    if (eng::Transform* container = platformsContainer.Get()) t.SetParent(container);
    t.SetPosition({0.0f, static_cast<float>(index) * PLATFORM_POSITION_VALUE, 0.0f});
    t.SetLocalEulerAngles({0.0f, static_cast<float>(index) * PLATFORM_ROTATE_VALUE, 0.0f});
    obj->SetActive(true);
    obj->SetName(std::to_string(index));

    // Row 0 gives 0 and so endColor; the top of 50 rows gives 0.98, just short of startColor. The
    // guard at the top ensures rows_ is above 0 here.
    const float f = static_cast<float>(index) / static_cast<float>(rows_);
    glm::vec4 color(1.0f);
    if (const LevelColorPreset* preset = level->levelColorPreset)
        color = preset->endColor + (preset->startColor - preset->endColor) * f;
    Platform* platform = obj->GetComponent<Platform>();
    if (!platform) {
        e.log().Error("LevelController: the ring template has no Platform component");
        obj->SetActive(false);
        return;
    }
    platform->Init(index, level->levelPlatformsData[static_cast<size_t>(index)].data, color, f, defaultPlatformMaterial,
                   obstaclePlatformMaterial);
    // Rows are spawned in falling order, so appending keeps the top ring at the front. The index
    // moves only on success; a failed spawn leaves it where it was.
    platformsQueue.push_back(eng::MakeHandle(platform));
    --lastSpawnedPlatformIndex;
}

void LevelController::DestructPlatform(Platform* platform) {
    PlayMoneyEffect();
    if (platform) platform->DestructObject();
    // The front entry is removed whichever ring was passed, so callers must pass the one from
    // NextPlatform. Once the index is -1 the queue just drains.
    if (!platformsQueue.empty()) platformsQueue.erase(platformsQueue.begin());
    if (lastSpawnedPlatformIndex >= 0) SpawnAndInitializePlatform(lastSpawnedPlatformIndex);
}

void LevelController::PlayMoneyEffect() {
    const int32_t itemID = engine().store().GetInt(LUCKY_ROLL_ITEM_KEY, -1);
    // The stored lucky-roll item matters only for a level without a reward of its own; otherwise
    // the level's cash or coin effect plays.
    if (rewardType == 0 && (itemID < 0 || itemID == LUCKY_ROLL_NOTHING)) return;
    if (eng::ParticleEffect* effect = GetUnActiveEffectObj(itemID)) {
        effect->gameObject().SetActive(true);
        effect->Play();
    }
}

eng::ParticleEffect* LevelController::GetUnActiveEffectObj(int32_t itemID) {
    eng::Engine& e = engine();
    const auto now = static_cast<float>(e.time().realtimeSinceStartup());
    for (const auto& h : playEffectList) {
        eng::ParticleEffect* p = h.Get();
        if (p && p->isStopped()) {
            lastEffectTime = now;
            return p;
        }
    }
    const eng::Transform* ref = playerControl.Get();
    const float y = 1000.0f * (ref ? ref->localPosition().y : 0.0f);
    if (playEffectList.size() >= MAX_EFFECTS) {
        // At the cap with no effect stopped, the oldest is moved and handed out again, but only
        // after a quiet spell: with the last hand-out at 10.0 s, a smash at 10.3 s gets nothing
        // and one at 10.6 s gets it.
        if (lastEffectTime > 0 && now - lastEffectTime > EFFECT_THROTTLE) {
            lastEffectTime = now;
            eng::ParticleEffect* first = playEffectList.front().Get();
            if (first) first->transform().SetLocalPosition({0.0f, y, 0.0f});
            return first;
        }
        return nullptr;
    }
    eng::ParticleEffect* templ = nullptr;
    if (rewardType == 0) {
        // A stored item without an effect (a value no lucky roll writes) shows nothing.
        if (itemID >= 0 && static_cast<size_t>(itemID) < itemEffectObj.size())
            templ = itemEffectObj[static_cast<size_t>(itemID)].Get();
    } else {
        templ = rewardType == 1 ? moneyEffectObj.Get() : goldEffectObj.Get();
    }
    if (!templ) return nullptr;
    eng::GameObject* obj = e.Instantiate(templ->gameObject(), uiCanvasTrans.Get());
    obj->transform().SetLocalScale(glm::vec3(1.0f));
    obj->transform().SetLocalPosition({0.0f, y, 0.0f});
    eng::ParticleEffect* effect = obj->GetComponent<eng::ParticleEffect>();
    if (!effect) return nullptr;
    playEffectList.push_back(eng::MakeHandle(effect));
    lastEffectTime = now;
    return effect;
}

void LevelController::FixedUpdate() {
    if (eng::Transform* container = platformsContainer.Get()) {
        const float speed = projectData ? projectData->platformsRotationSpeed : 60.0f;
        // The same turn every fixed step: its quaternion is worked out once, and the turn is
        // applied as Transform::Rotate applies it (local rotation times the step, normalized).
        const float step = engine().time().fixedDeltaTime() * speed;
        // At 60 degrees a second and a 0.02 s step the turn is 1.2 degrees. A change of speed or
        // step length changes the product and so refreshes the stored quaternion.
        if (!turnQuatValid_ || step != turnStep_) {
            turnStep_ = step;
            turnQuat_ = eng::QuatFromEuler({0.0f, step, 0.0f});
            turnQuatValid_ = true;
        }
        container->SetLocalRotation(container->localRotation() * turnQuat_);
    }
}
