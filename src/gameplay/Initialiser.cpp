#include "gameplay/Initialiser.h"

#include "gameplay/IInitializable.h"
#include "gameplay/SettingsAsset.h"
#include "platform/core/Engine.h"

void Initialiser::Awake() {
    for (SettingsAsset* asset : m_InitObjects)
        if (auto* init = dynamic_cast<IInitializable*>(asset)) init->Init();
    engine().tweens();  // the tween facility exists from the engine's start: nothing to set up
    engine().Destroy(this);
}
