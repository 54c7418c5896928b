#pragma once
// Draws a frame of the engine's scene with OpenGL 3.3 core, in this order:
//   1. clear to the main camera's background colour;
//   2. canvases with a negative sortingOrder (the gradient background behind the scene);
//   3. every active, enabled MeshRenderer outside the canvases, lit by one directional
//      light (opaque first, then translucent ones), seen from the main camera, moved by the
//      vibration's camera shake;
//   4. particle effects outside the canvases as camera-facing billboards;
//   5. canvases with a sortingOrder of 0 or more, in their order (the UI), with the
//      particle effects that live under them drawn in place, in the UI's units;
//   6. the scene fade.
// Particles are not simulated: each one's place follows from the effect's play and stop
// times, so a frame depends only on the scene's state and the clock.
//
// Needs a current GL context whose functions were loaded (GlApi::Load).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Batch2D.h"
#include "platform/render/GlShader.h"
#include "platform/render/TextCache.h"
#include "platform/ui/UiSystem.h"

namespace eng {
class Engine;
class Mesh;
class MeshRenderer;
class ParticleEffect;
class Texture2D;
class UiImage;
}  // namespace eng

namespace eng::render {

struct RenderStats {
    int meshesDrawn = 0;
    int meshDrawCalls = 0;
    int particlesDrawn = 0;
    int uiElementsDrawn = 0;
    int textsDrawn = 0;
    size_t drawCalls2D = 0;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and opens the font; false with the reason on failure.
    bool Init(std::string* error);
    // Draws one frame into the current framebuffer of the given size in pixels.
    void Render(Engine& engine, int framebufferWidth, int framebufferHeight);
    const RenderStats& stats() const { return stats_; }

private:
    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        uint64_t revision = 0;
        unsigned int vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture2D> source;
        uint64_t revision = 0;
        unsigned int texture = 0;
    };
    struct Billboard {
        glm::vec3 center;
        float size;
        glm::vec4 color;
    };

    void Collect(GameObject& o);
    const GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    unsigned int Upload(const std::shared_ptr<Texture2D>& texture);
    void DrawMeshes(const glm::mat4& viewProjection, const glm::vec3& eye, const glm::vec3& viewDir, bool ortho);
    void DrawParticles(const glm::mat4& view, const glm::mat4& projection);
    void DrawUi(size_t first, size_t last);
    void DrawImage(const UiElementView& v, const UiImage& image);
    void DrawText(const UiElementView& v);
    void DrawUiParticles(const UiElementView& v, const ParticleEffect& effect);
    void EvictDead();
    glm::vec2 ToFramebuffer(const glm::vec2& screenReference) const;

    GlProgram meshProgram_;
    static constexpr int kInstanceFloats = 16 + 9 + 4;  // model matrix, normal matrix, colour
    int uViewProj_ = -1, uLightDir_ = -1, uEye_ = -1, uViewDir_ = -1, uOrtho_ = -1, uUnlit_ = -1;
    unsigned int instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    std::vector<float> instances_;
    GlProgram particleProgram_;
    int uParticleViewProj_ = -1;
    unsigned int particleVao_ = 0, particleVbo_ = 0;
    size_t particleCapacity_ = 0;

    Batch2D batch_;
    TextCache text_;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::vector<MeshRenderer*> renderers_, translucent_, sorted_;
    std::vector<float> depthKeys_;
    std::vector<uint32_t> order_;
    std::vector<ParticleEffect*> effects_;
    std::vector<Billboard> billboards_;
    std::vector<float> particleVertices_;
    std::vector<UiElementView> views_;
    Engine* engine_ = nullptr;
    UiViewport viewport_;
    int fbWidth_ = 1, fbHeight_ = 1;
    uint64_t frame_ = 0;
    RenderStats stats_;
};

}  // namespace eng::render
