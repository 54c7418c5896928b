#pragma once
// Draws a mesh at its object's transform with a shared material, optionally tinted by a
// property block of its own. Plain state: the GL renderer draws every active, enabled
// renderer; headless runs only keep the state for tests and game logic to read.
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/scene/Material.h"
#include "platform/scene/Mesh.h"

namespace eng {

class MeshRenderer : public Cloneable<MeshRenderer> {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
        : mesh(std::move(m)), sharedMaterial(std::move(mat)) {}

    std::shared_ptr<Mesh> mesh;                // shared geometry, never copied per renderer
    std::shared_ptr<Material> sharedMaterial;  // shared by every renderer that uses it

    // Copies the block onto this renderer (an empty block removes the override).
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // Copies this renderer's block into `out` (empty when it has none).
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    bool HasPropertyBlock() const { return hasBlock_; }
    void ClearPropertyBlock();

    // The colour drawn: the block's "_Color" when set, else the material's, else white.
    glm::vec4 color() const;

    bool ResetAsCloneOf(const Component& original) override;

private:
    MaterialPropertyBlock block_;
    bool hasBlock_ = false;
};

}  // namespace eng
