#pragma once
// Materials and per-renderer property blocks. A material is shared by every renderer that
// uses it (so normal ring segments stay one batch); a property block overrides a shader
// property (the colour "_Color") for one renderer without copying the material.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Material {
public:
    Material() = default;
    Material(std::string materialName, const glm::vec4& baseColor, bool isUnlit = false)
        : name(std::move(materialName)), color(baseColor), unlit(isUnlit) {}

    std::string name;
    glm::vec4 color{1, 1, 1, 1};  // the "_Color" property
    bool unlit = false;           // drawn in its flat colour, without the scene light
};

class MaterialPropertyBlock {
public:
    static constexpr std::string_view kColor = "_Color";

    void SetColor(std::string_view property, const glm::vec4& value);
    // The value set for property, or none.
    std::optional<glm::vec4> FindColor(std::string_view property) const;
    // As the engine reads a block: an unset colour reads as transparent black.
    glm::vec4 GetColor(std::string_view property) const { return FindColor(property).value_or(glm::vec4(0.0f)); }
    bool isEmpty() const { return count_ == 0; }
    void Clear() {
        count_ = 0;
        more_.clear();
    }

private:
    using Entry = std::pair<std::string, glm::vec4>;
    // A block holds one or two colours: they sit inline, so copying a block into a
    // renderer (a ring's tint) allocates nothing. Further ones follow in more_.
    static constexpr size_t kInline = 2;
    std::array<Entry, kInline> inline_;
    std::vector<Entry> more_;
    size_t count_ = 0;  // inline entries first, then more_
};

}  // namespace eng
