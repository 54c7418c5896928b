#pragma once
// Procedural meshes shared for the life of the process, one per shape: a scene built again
// at every level start takes the meshes it had instead of building them anew. A mesh from
// here is shared by every user, so no one edits it.
#include <initializer_list>
#include <memory>
#include <string_view>

#include "platform/scene/Mesh.h"

namespace eng {

class MeshCache {
public:
    static std::shared_ptr<Mesh> Sphere(float radius, int stacks = 12, int slices = 18);
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int slices = 20);
    static std::shared_ptr<Mesh> Shard(float size);
    // Any other shape, named by `kind` and its parameters; `make` builds it on first use.
    // (A template: a hit costs no function object, so a scene load's lookups allocate nothing.)
    template <class Make>
    static std::shared_ptr<Mesh> Get(std::string_view kind, std::initializer_list<float> params, Make&& make) {
        if (std::shared_ptr<Mesh> found = Find(kind, params)) return found;
        return Insert(kind, params, make());
    }
    static size_t size();

private:
    static std::shared_ptr<Mesh> Find(std::string_view kind, std::initializer_list<float> params);
    // Keeps `mesh` unless another thread stored one first; returns the one kept.
    static std::shared_ptr<Mesh> Insert(std::string_view kind, std::initializer_list<float> params,
                                        std::shared_ptr<Mesh> mesh);
};

}  // namespace eng
