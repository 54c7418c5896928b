#include <gtest/gtest.h>

#include "platform/scene/MeshCache.h"

namespace {

// One build per shape for the process; a shape differing in any parameter is its own mesh
// and the shared mesh holds what a fresh build makes.
TEST(MeshCache, BuildsEachShapeOnceAndKeepsShapesApart) {
    int builds = 0;
    const auto make = [&] {
        ++builds;
        return eng::MakeBoxMesh({1.0f, 2.0f, 3.0f});
    };
    const auto a = eng::MeshCache::Get("test box", {1.0f, 2.0f, 3.0f}, make);
    const auto b = eng::MeshCache::Get("test box", {1.0f, 2.0f, 3.0f}, make);
    EXPECT_EQ(a, b);
    EXPECT_EQ(builds, 1);
    EXPECT_NE(eng::MeshCache::Get("test box", {1.0f, 2.0f, 3.0001f}, make), a);
    EXPECT_NE(eng::MeshCache::Get("test box 2", {1.0f, 2.0f, 3.0f}, make), a);
    EXPECT_EQ(builds, 3);

    const auto sphere = eng::MeshCache::Sphere(0.25f);
    EXPECT_EQ(eng::MeshCache::Sphere(0.25f), sphere);
    EXPECT_NE(eng::MeshCache::Sphere(0.25f, 8, 8), sphere);
    const auto fresh = eng::MakeSphereMesh(0.25f);
    EXPECT_EQ(sphere->vertices, fresh->vertices);
    EXPECT_EQ(sphere->indices, fresh->indices);
    EXPECT_NE(eng::MeshCache::Cylinder(0.5f, 2.0f), eng::MeshCache::Cylinder(0.5f, 2.5f));
}

}  // namespace
