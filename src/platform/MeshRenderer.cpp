/*
 * Per-renderer property overrides laid over a material: a block holds named colours, and the
 * renderer keeps its own copy of the block.
 */
#include "platform/MeshRenderer.h"

namespace eng {

void MaterialPropertyBlock::SetColor(std::string_view property, const glm::vec4& value) {
    for (auto& [name, c] : colors_)
        if (name == property) {
            c = value;
            return;
        }
    // Reached only when no entry has this name, so each name is held once.
    colors_.emplace_back(std::string(property), value);
}

std::optional<glm::vec4> MaterialPropertyBlock::FindColor(std::string_view property) const {
    for (const auto& [name, c] : colors_)
        if (name == property) return c;
    return std::nullopt;
}

void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    block_ = block;
    // Setting an empty block counts as having none, so color() goes back to the material.
    hasBlock_ = !block.isEmpty();
}

void MeshRenderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    if (hasBlock_)
        out = block_;
    else
        out.Clear();
}

void MeshRenderer::ClearPropertyBlock() {
    block_.Clear();
    hasBlock_ = false;
}

glm::vec4 MeshRenderer::color() const {
    // A block without kColor falls through to the shared material, then to white.
    if (hasBlock_)
        if (auto c = block_.FindColor(MaterialPropertyBlock::kColor)) return *c;
    return sharedMaterial ? sharedMaterial->color : glm::vec4(1.0f);
}

}  // namespace eng
