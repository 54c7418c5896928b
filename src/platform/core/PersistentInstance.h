#pragma once
// PersistentInstance: the created-on-first-use singleton of a process-long service: a
// named scene object kept across scene loads, holding the one component, published in
// the class's own handle. The handle resolves to null once the object is gone (a test's
// engine torn down), and the next call makes a new one.
//
//   CompanySDK* CompanySDK::Instance() { return eng::PersistentInstance(instance_, "CompanySDK"); }
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

namespace eng {

template <class T>
T* PersistentInstance(Handle<T>& slot, const char* objectName) {
    if (T* p = slot.Get()) return p;
    Engine& e = Engine::Current();
    GameObject* go = e.CreateGameObject(objectName);
    e.DontDestroyOnLoad(go);
    T* c = go->AddComponent<T>();
    slot = MakeHandle(c);
    return c;
}

}  // namespace eng
