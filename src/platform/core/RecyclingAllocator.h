#pragma once
// A standard allocator over RecycledMemory: containers and shared blocks that a scene load
// makes and frees in bulk (an object's component list, life tokens) reuse freed blocks.
#include <cstddef>
#include <limits>
#include <new>

#include "platform/core/RecycledMemory.h"

namespace eng {

template <class T>
class RecyclingAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= RecycledMemory::kGranule, "blocks are aligned to the size-class granule only");

    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}  // NOLINT: rebinding

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(RecycledMemory::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { RecycledMemory::Release(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace eng
