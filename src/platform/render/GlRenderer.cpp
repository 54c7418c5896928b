// GlRenderer: draws the scene's meshes, particles and UI with OpenGL 3.3.
//
// Sections:
//   shaders and small helpers       (anonymous namespace)
//   set-up and tear-down            ~GlRenderer, Init
//   scene collection                Collect, Upload (meshes, textures), EvictDead
//   the frame                       Render, DrawMeshes, DrawParticles
//   the UI                          DrawUi, DrawImage, DrawText, DrawUiParticles

#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/scene/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/scene/ParticleEffect.h"
#include "platform/core/SceneManager.h"
#include "platform/scene/Texture2D.h"
#include "platform/audio/Vibration.h"
#include "platform/render/GlApi.h"
#include "platform/render/ParticleBillboards.h"
#include "platform/render/SpriteShapes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace eng::render {

namespace {

// One directional light from above and in front, with a soft ambient term and a small
// highlight, worked out per vertex: a software rasteriser spends its time per fragment,
// and the scene's faces are flat. Faces are lit on the side the eye sees, so a mirrored or
// open mesh still shades.
constexpr const char* kMeshVertex = R"(#version 330 core
in vec3 aPos;
in vec3 aNormal;
in mat4 iModel;   // per instance: the renderer's transform,
in mat3 iNormal;  // its inverse transpose,
in vec4 iColor;   // and its colour
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uEye;
uniform vec3 uViewDir;
uniform float uOrtho;
uniform float uUnlit;
out vec4 vColor;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
    if (uUnlit > 0.5) {
        vColor = iColor;
        return;
    }
    vec3 n = normalize(iNormal * aNormal);
    vec3 toEye = uOrtho > 0.5 ? -uViewDir : normalize(uEye - world.xyz);
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, uLightDir), 0.0);
    vec3 h = normalize(uLightDir + toEye);
    float highlight = pow(max(dot(n, h), 0.0), 32.0) * 0.25;
    vColor = vec4(min(iColor.rgb * (0.42 + 0.62 * diffuse) + vec3(highlight), vec3(1.0)), iColor.a);
}
)";

// The light is already in the vertex colour, so this only passes on the interpolated value.
constexpr const char* kMeshFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Positions arrive in world space, because DrawParticles builds the camera-facing corners itself;
// no model matrix is needed.
constexpr const char* kParticleVertex = R"(#version 330 core
in vec3 aPos;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Shapes the square into a soft dot with alpha 1 - r², where r is 0 in the middle and 1 at the
// edge. At uv (0.75, 0.5) r is 0.5, so alpha is multiplied by 0.75. In the corners r is above 1,
// the value clamps to 0 and the fragment is dropped.
constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float a = clamp(1.0 - r * r, 0.0, 1.0);
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Looks at the object itself, not its parents. That is enough for Collect, which goes down from
// the roots and turns back at the canvas.
bool UnderCanvas(const GameObject& o) { return o.GetComponent<Canvas>() != nullptr; }

// The address serves as a seed: it stays the same from frame to frame while the effect lives, and
// two living effects have different ones.
uint64_t SeedOf(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// The third component of 1 lets the matrix's translation apply to the point.
glm::vec2 Apply(const glm::mat3& m, const glm::vec2& p) {
    const glm::vec3 r = m * glm::vec3(p, 1.0f);
    return {r.x, r.y};
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    // With the table not loaded, the calls below would go through null pointers. When it is
    // loaded, the context that owns these objects must still be current.
    if (!gl.DeleteBuffers) return;
    for (auto& [id, m] : meshes_) {
        gl.DeleteBuffers(1, &m.vbo);
        gl.DeleteBuffers(1, &m.ibo);
        gl.DeleteVertexArrays(1, &m.vao);
    }
    for (auto& [id, t] : textures_) gl.DeleteTextures(1, &t.texture);
    // A zero name means that Init stopped before creating the object.
    if (particleVbo_) gl.DeleteBuffers(1, &particleVbo_);
    if (instanceVbo_) gl.DeleteBuffers(1, &instanceVbo_);
    if (particleVao_) gl.DeleteVertexArrays(1, &particleVao_);
}

// Needs a current context and a loaded `gl` table. Stops at the first part that fails, with the
// part's own message in `error` if that is not null; the GL objects made so far are left to the
// destructor.
bool GlRenderer::Init(std::string* error) {
    std::string why;
    // Locations: 0 position, 1 normal, 2-5 model matrix, 6-8 normal matrix, 9 colour.
    if (!meshProgram_.Build(kMeshVertex, kMeshFragment, "aPos,aNormal,iModel,,,,iNormal,,,iColor", &why)) {
        if (error) *error = "mesh shader: " + why;
        return false;
    }
    uViewProj_ = meshProgram_.Uniform("uViewProj");
    uLightDir_ = meshProgram_.Uniform("uLightDir");
    uEye_ = meshProgram_.Uniform("uEye");
    uViewDir_ = meshProgram_.Uniform("uViewDir");
    uOrtho_ = meshProgram_.Uniform("uOrtho");
    uUnlit_ = meshProgram_.Uniform("uUnlit");
    if (!particleProgram_.Build(kParticleVertex, kParticleFragment, "aPos,aUv,aColor", &why)) {
        if (error) *error = "particle shader: " + why;
        return false;
    }
    uParticleViewProj_ = particleProgram_.Uniform("uViewProj");
    // Only the name is made here; DrawMeshes gives the buffer its storage when it first has
    // instances.
    gl.GenBuffers(1, &instanceVbo_);
    gl.GenVertexArrays(1, &particleVao_);
    gl.GenBuffers(1, &particleVbo_);
    gl.BindVertexArray(particleVao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // A particle vertex is 9 floats: 3 for the position, 2 for uv and 4 for the colour. They start
    // at floats 0, 3 and 5, the same order in which DrawParticles writes them.
    const GLsizei stride = 9 * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
    // Unbound so that later attribute calls cannot change the particle layout.
    gl.BindVertexArray(0);
    if (!batch_.Init(&why)) {
        if (error) *error = "2D shader: " + why;
        return false;
    }
    if (!text_.Init(&why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

// --- scene collection ---

void GlRenderer::Collect(GameObject& o) {
    // The return also leaves out the children, so an inactive object or a canvas takes its whole
    // subtree out of the scene pass.
    if (!o.activeInHierarchy() || UnderCanvas(o)) return;  // canvases are drawn by the UI pass
    for (const auto& c : o.components()) {
        if (!c->enabled() || c->destroyed()) continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) {
            // A renderer with no mesh has nothing to draw, and the sorting in DrawMeshes reads
            // mesh->id() without a check. The others are split by alpha at 0.999: 0.9995 still
            // counts as opaque, while 0.99 goes to the blended list.
            if (!r->mesh) continue;
            (r->color().a < 0.999f ? translucent_ : renderers_).push_back(r);
        } else if (auto* e = dynamic_cast<ParticleEffect*>(c.get())) {
            effects_.push_back(e);
        }
    }
    // Reached even when components of this object are disabled: that hides the component, not the
    // children.
    for (Transform* ch : o.transform().children()) Collect(ch->gameObject());
}

// Returns the GPU copy of a mesh, sending the data again only when its revision has changed. The
// result points into meshes_, so it must not be kept past EvictDead, and it is null for a mesh
// that is not valid.
const GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<Mesh>& mesh) {
    // Creates an empty entry the first time an id is seen; a zero vao marks it as not yet
    // uploaded.
    GpuMesh& g = meshes_[mesh->id()];
    if (g.vao && g.revision == mesh->revision()) return &g;
    // The stored revision is left as it was, so the mesh is tried again on the next call.
    if (!mesh->IsValid()) return nullptr;
    // A changed mesh reuses its GL objects and only replaces their contents.
    if (!g.vao) {
        gl.GenVertexArrays(1, &g.vao);
        gl.GenBuffers(1, &g.vbo);
        gl.GenBuffers(1, &g.ibo);
    }
    // Does not keep the mesh alive: EvictDead frees the entry once this reference has expired.
    g.source = mesh;
    g.revision = mesh->revision();
    std::vector<float> interleaved;
    interleaved.reserve(mesh->vertices.size() * 6);
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const glm::vec3& p = mesh->vertices[i];
        // A normal is read for each vertex, so the mesh needs at least as many normals as
        // vertices.
        const glm::vec3& n = mesh->normals[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    gl.BindVertexArray(g.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                  GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so the array must be bound first;
    // drawRun then binds only the vertex array to get the indices.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                  mesh->indices.data(), GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                           reinterpret_cast<const void*>(3 * sizeof(float)));
    // Per-instance attributes; their pointers are set at each draw.
    for (GLuint i = 2; i <= 9; ++i) {
        gl.EnableVertexAttribArray(i);
        // A divisor of 1 steps to the next value once per instance instead of once per vertex, so
        // all the vertices of one instance share its matrices and colour.
        gl.VertexAttribDivisor(i, 1);
    }
    gl.BindVertexArray(0);
    g.indexCount = static_cast<int>(mesh->indices.size());
    return &g;
}

// Returns the GL texture, uploading it again when the applied revision differs from the stored
// one. Pixel edits show only once they are in appliedPixels with a new revision.
unsigned int GlRenderer::Upload(const std::shared_ptr<Texture2D>& texture) {
    GpuTexture& g = textures_[texture->id()];
    if (g.texture && g.revision == texture->appliedRevision()) return g.texture;
    if (!g.texture) gl.GenTextures(1, &g.texture);
    g.source = texture;
    g.revision = texture->appliedRevision();
    std::vector<uint8_t> bytes;
    bytes.reserve(texture->appliedPixels().size() * 4);
    // Each channel is clamped and rounded to the nearest byte: 0.5 becomes 127.5 and then 128, and
    // 1.7 becomes 255.
    for (const glm::vec4& c : texture->appliedPixels())
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f)));
    gl.BindTexture(GL_TEXTURE_2D, g.texture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 is the bottom of the image, which is where GL puts the first row.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  bytes.data());
    // Filter and wrap are read only during an upload, so changing them takes effect with the next
    // applied revision.
    const GLint filter = texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // GL's default minifying filter expects mipmaps, and none are made here; without this setting
    // the texture would be incomplete and would not sample properly.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return g.texture;
}

// Frees the GL objects of meshes and textures that no longer exist elsewhere. Render calls it
// after drawing, when no pointer from Upload is in use.
void GlRenderer::EvictDead() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            gl.DeleteBuffers(1, &it->second.vbo);
            gl.DeleteBuffers(1, &it->second.ibo);
            gl.DeleteVertexArrays(1, &it->second.vao);
            // erase returns the next entry, so the iterator moves on only in the other branch.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            gl.DeleteTextures(1, &it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- the frame ---

void GlRenderer::Render(Engine& engine, int width, int height) {
    // Kept for the particle passes, which read the engine's time.
    engine_ = &engine;
    // At least 1 in each direction, since the aspect ratio below divides by the height.
    fbWidth_ = std::max(1, width);
    fbHeight_ = std::max(1, height);
    stats_ = {};
    batch_.ResetStats();
    ++frame_;

    // These lists hold plain pointers, so they are rebuilt from the scene each frame and must not
    // be relied on once objects can be destroyed.
    renderers_.clear();
    translucent_.clear();
    effects_.clear();
    for (GameObject* root : engine.Roots()) Collect(*root);

    // With no main camera the screen is cleared to black and the scene is skipped, but the UI and
    // the fade are still drawn.
    Camera* camera = Camera::Main(engine);
    const glm::vec4 clear = camera ? camera->backgroundColor : glm::vec4(0, 0, 0, 1);
    gl.Viewport(0, 0, fbWidth_, fbHeight_);
    // Clearing the depth buffer obeys the depth mask; with writes off, the old depths would stay.
    gl.DepthMask(GL_TRUE);
    gl.ClearColor(clear.r, clear.g, clear.b, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    views_.clear();
    if (auto* ui = engine.Find<UiSystem>()) ui->BuildDrawList(views_);
    // Must be set before the first DrawUi, because ToFramebuffer places each corner with it.
    viewport_ = UiSystem::ReferenceViewport(fbWidth_, fbHeight_);
    // Counts the leading views whose canvas has a negative sorting order; those are drawn behind
    // the scene and the rest over it. Orders -1, -1, 0, 5 give 2, so views 0 and 1 go first. The
    // count stops at the first view that does not qualify, so it relies on the list being in
    // sorting order.
    size_t overlayStart = 0;
    while (overlayStart < views_.size() && views_[overlayStart].canvas && views_[overlayStart].canvas->sortingOrder < 0)
        ++overlayStart;

    DrawUi(0, overlayStart);

    if (camera) {
        glm::vec3 shake(0.0f);
        if (auto* vibration = engine.Find<Vibration>()) shake = vibration->ShakeOffset();
        const float aspect = static_cast<float>(fbWidth_) / static_cast<float>(fbHeight_);
        const glm::mat4 view = camera->ViewMatrix(shake);
        const glm::mat4 projection = camera->ProjectionMatrix(aspect);
        // The shake moves the eye together with the view matrix, so highlights and depth sorting
        // match the shaken picture.
        const glm::vec3 eye = camera->transform().position() + shake;
        const glm::vec3 viewDir = glm::normalize(camera->transform().forward());
        // Opaque meshes must come before the particles, which test against the depths they leave
        // but write none.
        DrawMeshes(projection * view, eye, viewDir, camera->orthographic);
        DrawParticles(view, projection);
    }

    DrawUi(overlayStart, views_.size());

    // Drawn last, so it darkens the UI as well as the scene.
    const float fade = engine.scenes().fadeAlpha();
    if (fade > 0.0f) {
        batch_.Begin(fbWidth_, fbHeight_);
        batch_.Rect(0, 0, static_cast<float>(fbWidth_), static_cast<float>(fbHeight_),
                    glm::vec4(0, 0, 0, std::min(1.0f, fade)));
        batch_.Flush();
    }
    // Read after the last flush, so it covers both UI passes and the fade.
    stats_.drawCalls2D = batch_.drawCalls();
    text_.EndFrame();
    // Looks for dead entries every 60th frame instead of walking both caches each time.
    if (frame_ % 60 == 0) EvictDead();
}

// Draws the opaque renderers in instanced runs, then the translucent ones singly from far to near.
// One buffer holds the instance data of both lists in drawing order, so both lists must be sorted
// before it is filled.
void GlRenderer::DrawMeshes(const glm::mat4& viewProjection, const glm::vec3& eye, const glm::vec3& viewDir,
                            bool ortho) {
    if (renderers_.empty() && translucent_.empty()) return;
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    // Both sides of a face are drawn; the vertex shader turns the normal towards the eye.
    gl.Disable(GL_CULL_FACE);
    meshProgram_.Use();
    gl.UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // Points from the surface towards the light, as the shader's dot product expects; normalised
    // it is about (0.29, 0.84, -0.46).
    const glm::vec3 light = glm::normalize(glm::vec3(0.35f, 1.0f, -0.55f));
    gl.Uniform3fv(uLightDir_, 1, glm::value_ptr(light));
    gl.Uniform3fv(uEye_, 1, glm::value_ptr(eye));
    gl.Uniform3fv(uViewDir_, 1, glm::value_ptr(viewDir));
    gl.Uniform1f(uOrtho_, ortho ? 1.0f : 0.0f);

    // Renderers sharing a mesh (every segment of every ring) are drawn as instances of one
    // call: a software rasteriser pays per draw call far more than per triangle.
    auto unlit = [](const MeshRenderer* r) { return r->sharedMaterial && r->sharedMaterial->unlit; };
    // Within a batch, near to far: hidden fragments then fail the depth test early.
    depthKeys_.clear();
    for (const MeshRenderer* r : renderers_) depthKeys_.push_back(glm::distance(r->transform().position(), eye));
    // Indices are sorted instead of the renderers, so that depthKeys_ still matches by position.
    order_.resize(renderers_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
    std::sort(order_.begin(), order_.end(), [&](uint32_t ia, uint32_t ib) {
        const MeshRenderer* a = renderers_[ia];
        const MeshRenderer* b = renderers_[ib];
        // Mesh first, then lit before unlit, then near before far. The first two put everything
        // that can share a draw call side by side; distance only orders the renderers inside such
        // a run.
        if (a->mesh->id() != b->mesh->id()) return a->mesh->id() < b->mesh->id();
        if (unlit(a) != unlit(b)) return unlit(a) < unlit(b);
        return depthKeys_[ia] < depthKeys_[ib];
    });
    sorted_.clear();
    for (uint32_t i : order_) sorted_.push_back(renderers_[i]);
    // Swapping keeps the memory of both vectors for the next frame.
    renderers_.swap(sorted_);
    if (!translucent_.empty()) {
        // Far to near, so nearer translucent pieces blend over farther ones.
        std::sort(translucent_.begin(), translucent_.end(), [&](MeshRenderer* a, MeshRenderer* b) {
            return glm::distance(a->transform().position(), eye) > glm::distance(b->transform().position(), eye);
        });
    }
    instances_.clear();
    // Opaque renderers come first, so translucent renderer i has instance number renderers_.size()
    // + i, which the last loop uses.
    for (const auto* list : {&renderers_, &translucent_})
        for (const MeshRenderer* r : *list) {
            const glm::mat4 model = r->transform().localToWorldMatrix();
            // The inverse transpose keeps normals at right angles to surfaces under uneven scale:
            // scaling x by 2 scales the normal's x by 0.5. A scale of zero has no inverse.
            const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
            const glm::vec4 color = r->color();
            const float* m = glm::value_ptr(model);
            const float* n = glm::value_ptr(normal);
            // One instance is 29 floats: 16 for the model matrix, 9 for the normal matrix and 4
            // for the colour. The offsets in drawRun and kInstanceFloats must agree with this.
            instances_.insert(instances_.end(), m, m + 16);
            instances_.insert(instances_.end(), n, n + 9);
            instances_.insert(instances_.end(), {color.r, color.g, color.b, color.a});
        }
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Capacity counts floats and at least doubles when it grows, so a slowly growing scene seldom
    // reallocates: needing 300 with room for 290 gives 580. The null data only reserves space,
    // which the next call fills.
    if (instances_.size() > instanceCapacity_) {
        instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(float)), nullptr,
                      GL_STREAM_DRAW);
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data());

    // Draws list[begin, end) in one call. The whole range must share one mesh and one unlit
    // setting, because both are taken from its first renderer.
    auto drawRun = [&](const std::vector<MeshRenderer*>& list, size_t begin, size_t end, size_t firstInstance) {
        const GpuMesh* g = Upload(list[begin]->mesh);
        // Skipping a run leaves its instance data unused and does not shift the others, since each
        // run gives its own first instance.
        if (!g || g->indexCount == 0) return;
        gl.BindVertexArray(g->vao);
        // Upload may have bound a mesh's own vertex buffer, and attribute pointers refer to the
        // buffer bound when they are set.
        gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const GLsizei stride = kInstanceFloats * sizeof(float);
        // GL 3.3 draws have no first-instance argument, so the attribute pointers are moved
        // instead. First instance 2 starts at 2 * 29 * 4 = 232 bytes, and its colour at 232 + 100
        // = 332.
        const size_t base = firstInstance * kInstanceFloats * sizeof(float);
        // A matrix attribute takes one location per column: four for the model matrix, three for
        // the normal matrix.
        for (GLuint i = 0; i < 4; ++i)
            gl.VertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(base + i * 4 * sizeof(float)));
        for (GLuint i = 0; i < 3; ++i)
            gl.VertexAttribPointer(6 + i, 3, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(base + (16 + i * 3) * sizeof(float)));
        gl.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(base + 25 * sizeof(float)));
        gl.Uniform1f(uUnlit_, unlit(list[begin]) ? 1.0f : 0.0f);
        gl.DrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                                 static_cast<GLsizei>(end - begin));
        stats_.meshesDrawn += static_cast<int>(end - begin);
        ++stats_.meshDrawCalls;
    };
    // The 2D batch sets blending, and a UI pass may have run just before this.
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
    // Extends j to the end of the run that can share a call: meshes A, A, A, B give [0, 3) and [3,
    // 4).
    for (size_t i = 0; i < renderers_.size();) {
        size_t j = i + 1;
        while (j < renderers_.size() && renderers_[j]->mesh->id() == renderers_[i]->mesh->id() &&
               unlit(renderers_[j]) == unlit(renderers_[i]))
            ++j;
        drawRun(renderers_, i, j, i);
        i = j;
    }
    if (!translucent_.empty()) {
        gl.Enable(GL_BLEND);
        // Colour is blended by the source alpha. Alpha has its own factors, so an opaque target
        // stays opaque: a + 1 * (1 - a) = 1.
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Translucent pieces are still hidden by opaque ones but write no depth, so they cannot
        // hide each other.
        gl.DepthMask(GL_FALSE);
        // One call each, because grouping by mesh would break the far-to-near order.
        for (size_t i = 0; i < translucent_.size(); ++i) drawRun(translucent_, i, i + 1, renderers_.size() + i);
        gl.DepthMask(GL_TRUE);
    }
    gl.BindVertexArray(0);
}

// Works out each effect's particles for the current time and draws them all as camera-facing
// squares in one call. They are not sorted by distance, so they blend in collection order.
void GlRenderer::DrawParticles(const glm::mat4& view, const glm::mat4& projection) {
    if (effects_.empty()) return;
    std::vector<Particle> particles;
    particleVertices_.clear();
    // Billboard axes: the camera's right and up in world space.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    // glm indexes the column first, so these three values are the second row of the view matrix.
    // The rows of its rotation part are the camera's axes in world space.
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    const double now = engine_->time().time();
    for (ParticleEffect* e : effects_) {
        particles.clear();
        ComputeParticles(*e, now, SeedOf(e), false, particles);
        const Transform& t = e->transform();
        for (const Particle& p : particles) {
            // Only the centre goes through the effect's transform; the half size is added in world
            // units, so the object's scale moves particles apart without enlarging them.
            const glm::vec3 c = t.TransformPoint(p.offset);
            const float h = p.size * 0.5f;
            const glm::vec3 corners[4] = {c - right * h - up * h, c + right * h - up * h, c + right * h + up * h,
                                          c - right * h + up * h};
            // The corners run anticlockwise from the bottom left and are used as triangles 0, 1, 2
            // and 0, 2, 3, so one particle adds 6 vertices, or 54 floats.
            const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i : {0, 1, 2, 0, 2, 3})
                particleVertices_.insert(particleVertices_.end(),
                                         {corners[i].x, corners[i].y, corners[i].z, uvs[i].x, uvs[i].y, p.color.r,
                                          p.color.g, p.color.b, p.color.a});
            ++stats_.particlesDrawn;
        }
    }
    if (particleVertices_.empty()) return;
    gl.Enable(GL_DEPTH_TEST);
    // Soft edges must not write depth, or the nearly clear rim of one particle would cut into
    // those drawn after it.
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    particleProgram_.Use();
    const glm::mat4 vp = projection * view;
    gl.UniformMatrix4fv(uParticleViewProj_, 1, GL_FALSE, glm::value_ptr(vp));
    gl.BindVertexArray(particleVao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    if (particleVertices_.size() > particleCapacity_) {
        particleCapacity_ = std::max(particleVertices_.size(), particleCapacity_ * 2);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_ * sizeof(float)), nullptr,
                      GL_STREAM_DRAW);
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(particleVertices_.size() * sizeof(float)),
                     particleVertices_.data());
    // Nine floats per vertex, as laid out in Init.
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVertices_.size() / 9));
    gl.BindVertexArray(0);
    // Switched back on so that later depth writes and clears work.
    gl.DepthMask(GL_TRUE);
}

// --- the UI ---

glm::vec2 GlRenderer::ToFramebuffer(const glm::vec2& p) const {
    // The viewport is given from the top-left; the framebuffer counts from the bottom.
    const float bottom = static_cast<float>(fbHeight_ - viewport_.y - viewport_.height);
    // With a framebuffer 1000 high and a viewport at y 100 with height 800, bottom is 100; at
    // scale 2, y 50 then lands on pixel 200.
    return {static_cast<float>(viewport_.x) + p.x * viewport_.scale, bottom + p.y * viewport_.scale};
}

// Draws views_[first, last) in list order, so later elements cover earlier ones. Within one
// element the order is raw image, image, text, particles.
void GlRenderer::DrawUi(size_t first, size_t last) {
    if (first >= last) return;
    batch_.Begin(fbWidth_, fbHeight_);
    for (size_t i = first; i < last; ++i) {
        const UiElementView& v = views_[i];
        if (v.rawImage && v.rawImage->texture) {
            const glm::vec2 corners[4] = {ToFramebuffer(Apply(v.localToScreen, v.min)),
                                          ToFramebuffer(Apply(v.localToScreen, {v.max.x, v.min.y})),
                                          ToFramebuffer(Apply(v.localToScreen, v.max)),
                                          ToFramebuffer(Apply(v.localToScreen, {v.min.x, v.max.y}))};
            const unsigned int tex = Upload(v.rawImage->texture);
            // Keeps the default uv range, since an uploaded texture has its bottom row first; text
            // textures need v swapped.
            batch_.Quad(corners, v.rawImage->color, Shape::Textured, {}, tex);
            ++stats_.uiElementsDrawn;
        }
        if (v.image) DrawImage(v, *v.image);
        if (v.text) DrawText(v);
        if (auto* effect = v.object->GetComponent<ParticleEffect>(); effect && effect->enabled())
            DrawUiParticles(v, *effect);
    }
    // Quads may still be waiting in the batch, and the next pass changes the GL state.
    batch_.Flush();
}

// Draws a sprite either as a font glyph or as a shape from the shader, sometimes with a mark on
// top. Sizes are worked out in the element's local units and turned into pixels only for choosing
// a font size and placing corners.
void GlRenderer::DrawImage(const UiElementView& v, const UiImage& image) {
    const SpriteInfo sprite = SpriteByName(image.sprite);
    glm::vec4 color = image.color;
    if (v.button) color *= v.button->currentTint();
    glm::vec2 mn = v.min, mx = v.max;
    if (image.preserveAspect && sprite.aspect > 0) {
        const glm::vec2 size = mx - mn;
        // An empty box would divide by zero in the comparison below.
        if (size.x > 0 && size.y > 0) {
            // Shrinks the side that is too long and centres the result: a 200 x 100 box with a
            // sprite aspect of 1 becomes 100 x 100.
            glm::vec2 fit = size;
            if (size.x / size.y > sprite.aspect)
                fit.x = size.y * sprite.aspect;
            else
                fit.y = size.x / sprite.aspect;
            const glm::vec2 c = (mn + mx) * 0.5f;
            mn = c - fit * 0.5f;
            mx = c + fit * 0.5f;
        }
    }
    if (sprite.glyphOnly) {
        // An icon glyph filling the element, kept square; the shape where its font is missing.
        const float scale = std::max(1e-4f, glm::length(glm::vec2(v.localToScreen[0])) * viewport_.scale);
        const glm::vec2 size = mx - mn;
        // The glyph takes 80% of the shorter side in real pixels, but at least 4: a 50 x 40
        // element at scale 2 asks for 40 * 0.8 * 2 = 64.
        const int px = std::max(4, static_cast<int>(std::lround(std::min(size.x, size.y) * 0.8f * scale)));
        if (const TextTexture* t = text_.GetGlyph(sprite.glyph, px, sprite.glyphFace); t && t->height > 0) {
            // Emoji come at the font's one size: scaled to the element.
            const float fit = std::min(size.x / static_cast<float>(t->width), size.y / static_cast<float>(t->height));
            const glm::vec2 half = glm::vec2(t->width, t->height) * 0.5f * fit;
            const glm::vec2 c = (mn + mx) * 0.5f;
            const glm::vec2 q[4] = {ToFramebuffer(Apply(v.localToScreen, c - half)),
                                    ToFramebuffer(Apply(v.localToScreen, {c.x + half.x, c.y - half.y})),
                                    ToFramebuffer(Apply(v.localToScreen, c + half)),
                                    ToFramebuffer(Apply(v.localToScreen, {c.x - half.x, c.y + half.y}))};
            // v runs from 1 to 0 because the text texture has its top row first; otherwise the
            // glyph would be upside down.
            batch_.Quad(q, color * sprite.glyphColor, Shape::Textured, {}, t->texture, {0, 1}, {1, 0});
            ++stats_.uiElementsDrawn;
            // The glyph replaces the shape. With no usable glyph, control falls through and the
            // shape is drawn.
            return;
        }
    }
    FillParams fill;
    // Radial90 and Radial180 exist in Fill, but no case here leads to them.
    switch (image.fillMethod) {
        case FillMethod::None:
            fill.method = Fill::None;
            break;
        case FillMethod::Horizontal:
            fill.method = Fill::Horizontal;
            break;
        case FillMethod::Vertical:
            fill.method = Fill::Vertical;
            break;
        case FillMethod::Radial360:
            fill.method = Fill::Radial360;
            break;
    }
    fill.amount = image.fillAmount();
    fill.origin = image.fillOrigin;
    fill.clockwise = image.fillClockwise;
    const glm::vec2 corners[4] = {
        ToFramebuffer(Apply(v.localToScreen, mn)), ToFramebuffer(Apply(v.localToScreen, {mx.x, mn.y})),
        ToFramebuffer(Apply(v.localToScreen, mx)), ToFramebuffer(Apply(v.localToScreen, {mn.x, mx.y}))};
    batch_.Quad(corners, color, sprite.shape, fill);
    ++stats_.uiElementsDrawn;
    // The mark is left out on a filled image: its quad is drawn whole and would stick out past the
    // part that is shown.
    if (sprite.glyph && !sprite.glyphOnly && fill.method == Fill::None) {
        // A mark drawn on the shape (the currency sign on a bank note), in the shape's colour scheme.
        const glm::vec2 size = mx - mn;
        const float scale = glm::length(glm::vec2(v.localToScreen[0])) * viewport_.scale;
        // Half the width or the full height, whichever is less, sets the size: 100 x 40 at scale 2
        // gives 40 * 0.55 * 2 = 44 pixels.
        const int px = std::max(4, static_cast<int>(std::lround(std::min(size.x * 0.5f, size.y) * 0.55f * scale)));
        if (const TextTexture* t = text_.Get(sprite.glyph, px, true, 0, TextHAlign::Center)) {
            // Divided by the scale because the texture is measured in pixels and the corners in
            // local units.
            const glm::vec2 half = glm::vec2(t->width, t->height) * 0.5f / std::max(1e-4f, scale);
            const glm::vec2 c = (mn + mx) * 0.5f;
            const glm::vec2 q[4] = {ToFramebuffer(Apply(v.localToScreen, c - half)),
                                    ToFramebuffer(Apply(v.localToScreen, {c.x + half.x, c.y - half.y})),
                                    ToFramebuffer(Apply(v.localToScreen, c + half)),
                                    ToFramebuffer(Apply(v.localToScreen, {c.x - half.x, c.y + half.y}))};
            batch_.Quad(q, color * sprite.glyphColor, Shape::Textured, {}, t->texture, {0, 1}, {1, 0});
        }
    }
}

void GlRenderer::DrawText(const UiElementView& v) {
    const UiText& text = *v.text;
    if (text.text.empty() || text.color.a <= 0) return;
    // Pixels per local unit: the element's own scale times the UI's scale, so a text is
    // rendered at the size it shows and stays sharp.
    const float scale = std::max(1e-4f, glm::length(glm::vec2(v.localToScreen[0])) * viewport_.scale);
    const glm::vec2 size = v.max - v.min;
    const int shown = text.ShownFontSize(size.x, scale, text_);
    // Font size 30 at scale 1.5 is rendered at 45 pixels; very small text stops at 4.
    const int px = std::max(4, static_cast<int>(std::lround(static_cast<float>(shown) * scale)));
    // Alignment counts row by row through a 3 x 3 grid: value 5 gives column 2 and row 1, which is
    // middle right.
    const int column = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(text.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    const TextHAlign align = column == 0 ? TextHAlign::Left : column == 2 ? TextHAlign::Right : TextHAlign::Center;
    // First rendered with a wrap width of 0, meaning no wrapping, to learn its natural width.
    const TextTexture* t = text_.Get(text.text, px, text.bold, 0, align);
    // Too wide for its box: wrap at the box's width, as a UI text does (a shrink-to-fit
    // text stays on one line).
    const int boxPixels = static_cast<int>(size.x * scale);
    if (t && !text.bestFit && boxPixels > 8 && t->width > boxPixels + 1)
        t = text_.Get(text.text, px, text.bold, boxPixels, align);
    // Covers both renderings, since the wrapped one may yield nothing as well.
    if (!t) return;
    const glm::vec2 extent = glm::vec2(t->width, t->height) / scale;
    glm::vec2 origin;  // lower-left of the text in local units
    // In a box from 0 to 200, text 80 wide starts at 0, 60 or 120 for left, centre and right. Text
    // wider than its box gets a negative start when centred, and so sticks out equally on both
    // sides.
    origin.x = column == 0 ? v.min.x : column == 2 ? v.max.x - extent.x : (v.min.x + v.max.x - extent.x) * 0.5f;
    // Local y points up, so the upper row hangs from max.y and the lower row stands on min.y.
    origin.y = row == 0 ? v.max.y - extent.y : row == 2 ? v.min.y : (v.min.y + v.max.y - extent.y) * 0.5f;
    const glm::vec2 q[4] = {ToFramebuffer(Apply(v.localToScreen, origin)),
                            ToFramebuffer(Apply(v.localToScreen, origin + glm::vec2(extent.x, 0))),
                            ToFramebuffer(Apply(v.localToScreen, origin + extent)),
                            ToFramebuffer(Apply(v.localToScreen, origin + glm::vec2(0, extent.y)))};
    batch_.Quad(q, text.color, Shape::Textured, {}, t->texture, {0, 1}, {1, 0});
    ++stats_.textsDrawn;
}

// Adds an element's particles to the batch that DrawUi has open, so they cover the element's own
// image and text and lie under later elements.
void GlRenderer::DrawUiParticles(const UiElementView& v, const ParticleEffect& effect) {
    std::vector<Particle> particles;
    ComputeParticles(effect, engine_->time().time(), SeedOf(&effect), true, particles);
    for (const Particle& p : particles) {
        // Offsets are in the element's local units from its origin, and depth is dropped.
        const glm::vec2 c(p.offset.x, p.offset.y);
        const float h = p.size * 0.5f;
        // All four corners go through the element's matrix, so its scale and rotation change the
        // particle's size too, unlike in DrawParticles.
        const glm::vec2 q[4] = {ToFramebuffer(Apply(v.localToScreen, c + glm::vec2(-h, -h))),
                                ToFramebuffer(Apply(v.localToScreen, c + glm::vec2(h, -h))),
                                ToFramebuffer(Apply(v.localToScreen, c + glm::vec2(h, h))),
                                ToFramebuffer(Apply(v.localToScreen, c + glm::vec2(-h, h)))};
        batch_.Quad(q, p.color, Shape::SoftDot);
        ++stats_.particlesDrawn;
    }
}

}  // namespace eng::render
