#pragma once
// Free lists of small blocks by size class, for what a scene load makes and frees by the
// thousand (scene objects, components, life tokens, component lists): a level restart
// reuses the previous level's memory instead of going to the heap. The lists are per
// thread (a life token is released on whichever thread drops its last handle) and capped;
// a build with the address sanitizer hands every block back to the heap, so a use after
// free is still caught there.
#include <cstddef>

namespace eng {

class RecycledMemory {
public:
    static constexpr std::size_t kGranule = 16;    // size classes step by this (and align to it)
    static constexpr std::size_t kLargest = 2048;  // larger blocks come from the heap each time
    static constexpr bool kEnabled =
#if defined(__SANITIZE_ADDRESS__)  // GCC's sign of -fsanitize=address
        false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // clang's (the fuzzing build)
        false;
#else
        true;
#endif
#else
        true;
#endif

    static void* Allocate(std::size_t bytes);
    // `bytes` is the size asked of Allocate.
    static void Release(void* block, std::size_t bytes) noexcept;
    // Blocks of this thread waiting for reuse (tests).
    static std::size_t FreeBlocks();
};

}  // namespace eng
