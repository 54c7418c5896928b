/*
 * Keeps built meshes in one process-wide map and returns the stored mesh when the same key comes
 * again. Get tries Find, runs the builder with no lock held, then calls Insert, so a slow build
 * does not block other threads. No entry is ever removed.
 */
#include "platform/scene/MeshCache.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace eng {

namespace {

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<Mesh>, std::less<>>& Meshes() {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
    return meshes;
}

}  // namespace

namespace {

// The key: the kind, then the parameters' bits (two shapes are the same only if every
// parameter is the same float). The buffer keeps its room, so a lookup allocates nothing.
const std::string& KeyOf(std::string_view kind, std::initializer_list<float> params) {
    // Each thread has its own buffer, so filling it needs no lock. The next call on the thread
    // overwrites it, so Insert makes the key afresh in case the builder used the cache too.
    thread_local std::string key;
    key.assign(kind);
    key.push_back('\0');
    for (float p : params) {
        char bits[sizeof(float)];
        std::memcpy(bits, &p, sizeof bits);
        key.append(bits, sizeof bits);
    }
    return key;
}

}  // namespace

std::shared_ptr<Mesh> MeshCache::Find(std::string_view kind, std::initializer_list<float> params) {
    const std::string& key = KeyOf(kind, params);
    const std::lock_guard<std::mutex> lock(Lock());
    auto& meshes = Meshes();
    if (auto it = meshes.find(std::string_view(key)); it != meshes.end()) return it->second;
    return nullptr;
}

std::shared_ptr<Mesh> MeshCache::Insert(std::string_view kind, std::initializer_list<float> params,
                                        std::shared_ptr<Mesh> mesh) {
    const std::string& key = KeyOf(kind, params);
    const std::lock_guard<std::mutex> lock(Lock());
    // emplace leaves an existing entry alone: when two threads build the same shape, both receive
    // the first mesh stored.
    return Meshes().emplace(key, std::move(mesh)).first->second;
}

std::shared_ptr<Mesh> MeshCache::Sphere(float radius, int stacks, int slices) {
    // The key holds the arguments before MakeSphereMesh raises them, so 1 and 2 stacks give equal
    // spheres under two keys.
    return Get("sphere", {radius, static_cast<float>(stacks), static_cast<float>(slices)},
               [&] { return MakeSphereMesh(radius, stacks, slices); });
}

std::shared_ptr<Mesh> MeshCache::Cylinder(float radius, float height, int slices) {
    return Get("cylinder", {radius, height, static_cast<float>(slices)},
               [&] { return MakeCylinderMesh(radius, height, slices); });
}

std::shared_ptr<Mesh> MeshCache::Shard(float size) {
    return Get("shard", {size}, [&] { return MakeShardMesh(size); });
}

size_t MeshCache::size() {
    const std::lock_guard<std::mutex> lock(Lock());
    return Meshes().size();
}

}  // namespace eng
