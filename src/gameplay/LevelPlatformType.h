#pragma once
// A ring template: the scene object cloned for every ring of a level that uses it.
#include <cstdint>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

class LevelPlatformType {
public:
    std::string name;
    // Segments per ring; descriptive, the ring itself goes by its own part list.
    int32_t elementsAmount = 0;
    // The template object (inactive, in the game scene). Set each time the scene builds
    // its templates; dead once that scene is unloaded.
    eng::Handle<eng::GameObject> ringTemplate;

    // Geometry the template is built from: an annulus cut into elementsAmount equal
    // sectors, centred on the ring's origin.
    float innerRadius = 0.6f;
    float outerRadius = 1.6f;
    float thickness = 0.2f;
};
