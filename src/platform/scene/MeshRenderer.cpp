/*
 * Holds colour overrides for single renderers and picks the colour to draw. A block is searched
 * inline entries first, then the overflow list. The renderer keeps its own copy of a block, and
 * hasBlock_ has to change with it, because reads test that flag first.
 */
#include "platform/scene/MeshRenderer.h"

#include <algorithm>
#include <typeinfo>

namespace eng {

void MaterialPropertyBlock::SetColor(std::string_view property, const glm::vec4& value) {
    // count_ covers both stores, so three colours mean two inline and one in more_. The limit also
    // hides names that Clear leaves behind in the array.
    const size_t inlineCount = std::min(count_, kInline);
    for (size_t i = 0; i < inlineCount; ++i)
        if (inline_[i].first == property) {
            inline_[i].second = value;
            return;
        }
    for (auto& [name, c] : more_)
        if (name == property) {
            c = value;
            return;
        }
    if (count_ < kInline) {
        inline_[count_].first.assign(property);
        inline_[count_].second = value;
    } else {
        more_.emplace_back(std::string(property), value);
    }
    ++count_;
}

std::optional<glm::vec4> MaterialPropertyBlock::FindColor(std::string_view property) const {
    const size_t inlineCount = std::min(count_, kInline);
    for (size_t i = 0; i < inlineCount; ++i)
        if (inline_[i].first == property) return inline_[i].second;
    for (const auto& [name, c] : more_)
        if (name == property) return c;
    return std::nullopt;
}

// Replaces the whole block; to change one colour and keep the others, read the block out, edit it
// and set it again.
void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    block_ = block;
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

bool MeshRenderer::ResetAsCloneOf(const Component& original) {
    // Requires the exact same type, which makes the cast below valid, and refuses before anything
    // has changed.
    if (typeid(original) != typeid(*this)) return false;
    const auto* o = static_cast<const MeshRenderer*>(&original);
    if (mesh != o->mesh) mesh = o->mesh;
    if (sharedMaterial != o->sharedMaterial) sharedMaterial = o->sharedMaterial;
    if (o->hasBlock_)
        block_ = o->block_;
    else
        block_.Clear();
    hasBlock_ = o->hasBlock_;
    return true;
}

glm::vec4 MeshRenderer::color() const {
    if (hasBlock_)
        if (auto c = block_.FindColor(MaterialPropertyBlock::kColor)) return *c;
    return sharedMaterial ? sharedMaterial->color : glm::vec4(1.0f);
}

}  // namespace eng
