/*
 * Moves an icon towards its target frame by frame in a coroutine, then hides it, resets its
 * position and runs the callback.
 */
#include "gameplay/MoveCtrl.h"

#include "platform/core/Engine.h"

void MoveCtrl::SetTarget(eng::Transform* obj) {
    targetObj = obj ? eng::Handle<eng::Transform>(obj, obj->gameObject().Life()) : eng::Handle<eng::Transform>{};
}

void MoveCtrl::FlyTarget(float delay) {
    transform().SetLocalPosition(oriPos);
    StartCoroutine(Flight(delay));
}

void MoveCtrl::FlyTarget(float delay, std::function<void()> f) {
    FlyTarget(delay);
    // Setting this after the start is in time: Flight waits at least HIDE_DELAY before reading it.
    callBack = std::move(f);
}

eng::Routine MoveCtrl::Flight(float delay) {
    if (delay > 0) co_await eng::WaitForSeconds{delay};
    while (true) {
        const eng::Transform* target = targetObj.Get();
        if (!target) break;  // the counter is gone: end the flight where the icon is
        eng::Transform& t = transform();
        const glm::vec3 here = t.localPosition();
        const glm::vec3 there = target->localPosition();
        if (glm::distance(here, there) > SNAP_DISTANCE) {
            // Covers a tenth of the remaining gap per frame (100, 90, 81), which alone would never
            // arrive, hence the snap.
            t.SetLocalPosition(glm::mix(here, there, STEP_FRACTION));
            co_await eng::NextFrame{};
        } else {
            t.SetLocalPosition(there);
            break;
        }
    }
    co_await eng::WaitForSeconds{HIDE_DELAY};
    gameObject().SetActive(false);
    transform().SetLocalPosition(oriPos);
    if (callBack) callBack();
}
