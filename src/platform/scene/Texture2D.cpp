/*
 * Keeps a written and a published pixel buffer of equal size, both white at first. Apply copies
 * the first over the second and raises the revision, so pending writes stay out of what the
 * renderer reads.
 */
#include "platform/scene/Texture2D.h"

#include <algorithm>
#include <atomic>

namespace eng {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

// Sizes below 1 become 1. The buffers rely on width_ and height_ being declared, and so
// initialised, before them.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), glm::vec4(1.0f)),
      applied_(pixels_),
      id_(g_nextTextureId++) {}

void Texture2D::SetPixel(int x, int y, const glm::vec4& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
        glm::clamp(color, glm::vec4(0.0f), glm::vec4(1.0f));
}

glm::vec4 Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return glm::vec4(0.0f);
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture2D::Apply() {
    applied_ = pixels_;
    ++revision_;
}

}  // namespace eng
