#pragma once
// Runs the one-time initialisation of the settings assets it is given, then removes
// itself. The tween facility of this engine needs no set-up of its own.
#include <vector>

#include "platform/core/Component.h"

class SettingsAsset;

class Initialiser : public eng::Component {
public:
    std::vector<SettingsAsset*> m_InitObjects;

    void Awake() override;
};
