#pragma once
// Triangle meshes and the procedural builders of the scene content: ring segments
// (annular sector prisms), spheres, cylinders, boxes and shards. Plain data: headless
// code builds and inspects them; the renderer uploads them when their revision changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

class Mesh {
public:
    Mesh();
    explicit Mesh(std::string meshName);

    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;  // one per vertex
    std::vector<uint32_t> indices;   // triangles, three per face

    // Call after editing the arrays so the renderer uploads them again.
    void MarkChanged() { ++revision_; }
    uint64_t revision() const { return revision_; }
    // Unique for the life of the process; GPU caches key on it.
    uint64_t id() const { return id_; }

    size_t triangleCount() const { return indices.size() / 3; }
    Bounds bounds() const;
    // True when every index addresses a vertex and every vertex has a normal.
    bool IsValid() const;

private:
    uint64_t id_;
    uint64_t revision_ = 1;
};

// Segment of a ring: the part of an annulus between innerRadius and outerRadius that
// spans spanDegrees from startDegrees, extruded to `thickness` and centred on y = 0.
// Angles follow the engine's rotation about +Y: the point at angle a (degrees) lies at
// (r cos a, 0, -r sin a), which is where rotating (r, 0, 0) by a about +Y puts it.
// arcSteps subdivides the curved faces (at least 1).
std::shared_ptr<Mesh> MakeRingSegmentMesh(float innerRadius, float outerRadius, float startDegrees, float spanDegrees,
                                          float thickness, int arcSteps = 6);
// UV sphere centred on the origin.
std::shared_ptr<Mesh> MakeSphereMesh(float radius, int stacks = 12, int slices = 18);
// Upright cylinder centred on the origin, from y = -height/2 to +height/2, with caps.
std::shared_ptr<Mesh> MakeCylinderMesh(float radius, float height, int slices = 20);
// Axis-aligned box centred on the origin.
std::shared_ptr<Mesh> MakeBoxMesh(const glm::vec3& size);
// A small wedge (triangular prism with a slanted top) for the pieces of a shattered ball.
std::shared_ptr<Mesh> MakeShardMesh(float size);

}  // namespace eng
