/*
 * Builds triangle meshes for a few solids and checks or measures finished ones. The builders
 * append faces to the vertex, normal and index arrays together, so the three stay in step, and
 * those that take step counts first raise them to a usable minimum. For positive sizes, corners
 * run counter-clockwise seen from outside. Faces that meet at a hard edge repeat the shared
 * positions, because a vertex holds a single normal.
 */
#include "platform/scene/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include "platform/base/PortableMath.h"

namespace eng {

namespace {

// Atomic because meshes can be built on several threads at once: MeshCache runs its builders with
// no lock held.
std::atomic<uint64_t> g_nextMeshId{1};

// Appends a flat quad a-b-c-d (counter-clockwise seen from the side `n` points to).
void AddQuad(Mesh& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
             const glm::vec3& n) {
    // Taken before the insert, so the indices address the four new vertices: with 8 already there,
    // the quad becomes 8, 9, 10 and 8, 10, 11. `n` is stored as given and must agree with the
    // corner order.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Derives the normal from the corner order, so swapping two corners turns the face and its normal
// together. A triangle without area has a zero cross product; it gets +Y, as dividing by its
// length would put NaN into the normals.
void AddTriangle(Mesh& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    n = len > 0 ? n / len : glm::vec3(0, 1, 0);
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c});
    m.normals.insert(m.normals.end(), {n, n, n});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// With radius 1 and y 0 this also gives the unit outward normal at an angle, so positions and
// normals follow one convention. A quarter turn at radius 2 gives about (0, y, -2).
glm::vec3 OnCircle(float radius, float radians, float y) {
    return {radius * eng::pmath::Cos(radians), y, -radius * eng::pmath::Sin(radians)};
}

}  // namespace

Mesh::Mesh() : id_(g_nextMeshId++) {}
Mesh::Mesh(std::string meshName) : name(std::move(meshName)), id_(g_nextMeshId++) {}

Bounds Mesh::bounds() const {
    if (vertices.empty()) return {};
    // Starting from the first vertex matters: a zero box would pull the origin into the bounds of
    // a mesh that lies away from it.
    Bounds b{vertices[0], vertices[0]};
    for (const auto& v : vertices) {
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    return b;
}

// Also fails when the index count is not a multiple of three. An empty mesh passes.
bool Mesh::IsValid() const {
    if (normals.size() != vertices.size() || indices.size() % 3 != 0) return false;
    return std::all_of(indices.begin(), indices.end(), [&](uint32_t i) { return i < vertices.size(); });
}

std::shared_ptr<Mesh> MakeRingSegmentMesh(float innerRadius, float outerRadius, float startDegrees, float spanDegrees,
                                          float thickness, int arcSteps) {
    auto mesh = std::make_shared<Mesh>("RingSegment");
    innerRadius = std::max(0.0f, innerRadius);
    outerRadius = std::max(innerRadius, outerRadius);
    arcSteps = std::max(1, arcSteps);
    if (spanDegrees < 0) {  // the same sector, walked the other way
        // Start 30 with span -90 becomes start -60 with span 90. Left negative, the span would
        // reverse the corner order and turn the faces inside out.
        startDegrees += spanDegrees;
        spanDegrees = -spanDegrees;
    }
    const float a0 = glm::radians(startDegrees);
    const float span = glm::radians(spanDegrees);
    const float top = thickness * 0.5f;
    const float bottom = -top;
    Mesh& m = *mesh;
    // Per arc step two flat quads and the two curved faces; then the two end caps.
    const auto steps = static_cast<size_t>(arcSteps);
    // A step adds two quads of 4 vertices and 8 for the curved faces, and four times 6 indices;
    // the caps add 8 and 12. Six steps make 104 vertices and 156 indices. Keep these sums in line
    // with the faces added below.
    m.vertices.reserve(16 * steps + 8);
    m.normals.reserve(16 * steps + 8);
    m.indices.reserve(24 * steps + 12);
    for (int i = 0; i < arcSteps; ++i) {
        // One step's end and the next step's start use the same formula, so neighbouring steps
        // meet along the same edge.
        const float t0 = a0 + span * static_cast<float>(i) / static_cast<float>(arcSteps);
        const float t1 = a0 + span * static_cast<float>(i + 1) / static_cast<float>(arcSteps);
        const glm::vec3 i0b = OnCircle(innerRadius, t0, bottom), i1b = OnCircle(innerRadius, t1, bottom);
        const glm::vec3 o0b = OnCircle(outerRadius, t0, bottom), o1b = OnCircle(outerRadius, t1, bottom);
        const glm::vec3 i0t = OnCircle(innerRadius, t0, top), i1t = OnCircle(innerRadius, t1, top);
        const glm::vec3 o0t = OnCircle(outerRadius, t0, top), o1t = OnCircle(outerRadius, t1, top);
        AddQuad(m, i0t, o0t, o1t, i1t, {0, 1, 0});
        AddQuad(m, i0b, i1b, o1b, o0b, {0, -1, 0});
        // Curved faces: smooth normals along the arc.
        const auto base = static_cast<uint32_t>(m.vertices.size());
        const glm::vec3 n0 = OnCircle(1, t0, 0), n1 = OnCircle(1, t1, 0);
        m.vertices.insert(m.vertices.end(), {o0b, o1b, o1t, o0t, i0b, i1b, i1t, i0t});
        m.normals.insert(m.normals.end(), {n0, n1, n1, n0, -n0, -n1, -n1, -n0});
        // The inner face looks towards the axis, so its triangles turn the other way from the
        // outer ones, matching the negated normals.
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3, base + 4, base + 6,
                                           base + 5, base + 4, base + 7, base + 6});
    }
    // End caps: the side faces at the start and end angle.
    const glm::vec3 sIn = OnCircle(innerRadius, a0, 0), sOut = OnCircle(outerRadius, a0, 0);
    const glm::vec3 eIn = OnCircle(innerRadius, a0 + span, 0), eOut = OnCircle(outerRadius, a0 + span, 0);
    const glm::vec3 up(0, top, 0), down(0, bottom, 0);
    // Outward normal at the start cap points towards decreasing angle.
    const glm::vec3 startNormal = OnCircle(1, a0 - glm::half_pi<float>(), 0);
    const glm::vec3 endNormal = OnCircle(1, a0 + span + glm::half_pi<float>(), 0);
    // The caps face opposite ways, so their corners run in opposite order. With a start angle of 0
    // this one faces +Z.
    AddQuad(m, sIn + down, sOut + down, sOut + up, sIn + up, startNormal);
    AddQuad(m, eIn + down, eIn + up, eOut + up, eOut + down, endNormal);
    return mesh;
}

std::shared_ptr<Mesh> MakeSphereMesh(float radius, int stacks, int slices) {
    auto mesh = std::make_shared<Mesh>("Sphere");
    stacks = std::max(2, stacks);
    slices = std::max(3, slices);
    Mesh& m = *mesh;
    for (int s = 0; s <= stacks; ++s) {
        const float phi = glm::pi<float>() * static_cast<float>(s) / static_cast<float>(stacks);
        // The extra column lies where column 0 does, so the last slice can use k + 1 without
        // wrapping. The defaults, 12 stacks and 18 slices, give 13 * 19 = 247 vertices.
        for (int k = 0; k <= slices; ++k) {
            const float theta = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(slices);
            const glm::vec3 n(eng::pmath::Sin(phi) * eng::pmath::Cos(theta), eng::pmath::Cos(phi),
                              -eng::pmath::Sin(phi) * eng::pmath::Sin(theta));
            m.vertices.push_back(n * radius);
            m.normals.push_back(n);
        }
    }
    const auto row = static_cast<uint32_t>(slices + 1);
    for (uint32_t s = 0; s < static_cast<uint32_t>(stacks); ++s)
        for (uint32_t k = 0; k < static_cast<uint32_t>(slices); ++k) {
            // `b` lies one row below `a`: with 18 slices a row has 19 vertices, so s = 1, k = 2
            // gives a = 21 and b = 40. Next to a pole one triangle of the pair collapses, since
            // that whole row is practically a single point.
            const uint32_t a = s * row + k, b = a + row;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return mesh;
}

std::shared_ptr<Mesh> MakeCylinderMesh(float radius, float height, int slices) {
    auto mesh = std::make_shared<Mesh>("Cylinder");
    slices = std::max(3, slices);
    Mesh& m = *mesh;
    const float h = height * 0.5f;
    for (int k = 0; k < slices; ++k) {
        const float t0 = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(slices);
        const float t1 = glm::two_pi<float>() * static_cast<float>(k + 1) / static_cast<float>(slices);
        const auto base = static_cast<uint32_t>(m.vertices.size());
        const glm::vec3 n0 = OnCircle(1, t0, 0), n1 = OnCircle(1, t1, 0);
        m.vertices.insert(m.vertices.end(), {n0 * radius + glm::vec3(0, -h, 0), n1 * radius + glm::vec3(0, -h, 0),
                                             n1 * radius + glm::vec3(0, h, 0), n0 * radius + glm::vec3(0, h, 0)});
        // Radial normals shade the side smoothly across slices; the caps below add their own
        // vertices to keep a sharp rim.
        m.normals.insert(m.normals.end(), {n0, n1, n1, n0});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        AddTriangle(m, {0, h, 0}, OnCircle(radius, t0, h), OnCircle(radius, t1, h));
        // The two rim points are swapped compared with the top cap, so the normal AddTriangle
        // derives points down.
        AddTriangle(m, {0, -h, 0}, OnCircle(radius, t1, -h), OnCircle(radius, t0, -h));
    }
    return mesh;
}

std::shared_ptr<Mesh> MakeBoxMesh(const glm::vec3& size) {
    auto mesh = std::make_shared<Mesh>("Box");
    const glm::vec3 h = size * 0.5f;
    Mesh& m = *mesh;
    // Corners 0 to 3 lie at -Z and 4 to 7 at +Z in the same order, so corner i + 4 is opposite
    // corner i.
    const glm::vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                            {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    AddQuad(m, p[1], p[0], p[3], p[2], {0, 0, -1});
    AddQuad(m, p[4], p[5], p[6], p[7], {0, 0, 1});
    AddQuad(m, p[0], p[4], p[7], p[3], {-1, 0, 0});
    AddQuad(m, p[5], p[1], p[2], p[6], {1, 0, 0});
    AddQuad(m, p[3], p[7], p[6], p[2], {0, 1, 0});
    AddQuad(m, p[0], p[1], p[5], p[4], {0, -1, 0});
    return mesh;
}

std::shared_ptr<Mesh> MakeShardMesh(float size) {
    auto mesh = std::make_shared<Mesh>("Shard");
    Mesh& m = *mesh;
    const float s = size * 0.5f;
    // Triangle base at y = -s, top face tilted so the piece looks broken off.
    const glm::vec3 b0(-s, -s, -s), b1(s, -s, -s * 0.6f), b2(-s * 0.2f, -s, s);
    // Each top corner stands straight above its base corner, so the sides are vertical. For size 1
    // the base is at -0.5 and the top corners are at 0.35, 0.1 and 0.5.
    const glm::vec3 t0(-s, s * 0.7f, -s), t1(s, s * 0.2f, -s * 0.6f), t2(-s * 0.2f, s, s);
    AddTriangle(m, b0, b1, b2);
    AddTriangle(m, t0, t2, t1);
    AddTriangle(m, b0, t0, t1);
    AddTriangle(m, b0, t1, b1);
    AddTriangle(m, b1, t1, t2);
    AddTriangle(m, b1, t2, b2);
    AddTriangle(m, b2, t2, t0);
    AddTriangle(m, b2, t0, b0);
    return mesh;
}

}  // namespace eng
