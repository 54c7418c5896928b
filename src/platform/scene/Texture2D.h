#pragma once
// A small texture written pixel by pixel (the gradient background). Writes go to a CPU
// copy; Apply() publishes them, and the renderer uploads a texture whose applied revision
// changed. Row 0 is the bottom of the image.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear };

class Texture2D {
public:
    Texture2D(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    FilterMode filterMode = FilterMode::Bilinear;

    // Channels are clamped to 0..1; a pixel outside the texture is ignored.
    void SetPixel(int x, int y, const glm::vec4& color);
    // The written value (pending or applied); transparent black outside the texture.
    glm::vec4 GetPixel(int x, int y) const;
    void Apply();

    // What the renderer uploads: the pixels as of the last Apply(), bottom row first.
    const std::vector<glm::vec4>& appliedPixels() const { return applied_; }
    uint64_t appliedRevision() const { return revision_; }
    uint64_t id() const { return id_; }

private:
    int width_, height_;
    std::vector<glm::vec4> pixels_;
    std::vector<glm::vec4> applied_;
    uint64_t revision_ = 0;
    uint64_t id_;
};

}  // namespace eng
