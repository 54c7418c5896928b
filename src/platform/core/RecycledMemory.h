#pragma once
// Free lists of small blocks by size class, for what a scene load makes and frees by the
// thousand (scene objects, components, life tokens, component lists): a level restart
// reuses the previous level's memory instead of going to the heap. The lists are per
// thread (a life token is released on whichever thread drops its last handle) and capped;
// a build with the address sanitizer hands every block back to the heap, so a use after
// free is still caught there.
//
// Taking and giving back a block is inline (a load makes and frees thousands): the lists
// are plain thread-local data, set up on a thread's first slow-path call; the rest is out
// of line.
#include <cstddef>
#include <cstdint>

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

    static void* Allocate(std::size_t bytes) {
        if (kEnabled && bytes - 1 < kLargest) {  // 1..kLargest (0 wraps around)
            Lists& l = t_lists;
            const std::size_t k = (bytes - 1) / kGranule;
            if (FreeBlock* b = l.head[k]) {
                l.head[k] = b->next;
                --l.count[k];
                return b;
            }
        }
        return AllocateSlow(bytes);
    }
    // `bytes` is the size asked of Allocate.
    static void Release(void* block, std::size_t bytes) noexcept {
        if (kEnabled && block && bytes - 1 < kLargest) {
            Lists& l = t_lists;
            const std::size_t k = (bytes - 1) / kGranule;
            if (l.ready && l.count[k] < kCapPerClass) {
                auto* b = static_cast<FreeBlock*>(block);
                b->next = l.head[k];
                l.head[k] = b;
                ++l.count[k];
                return;
            }
        }
        ReleaseSlow(block, bytes);
    }
    // Blocks of this thread waiting for reuse (tests).
    static std::size_t FreeBlocks();

private:
    static constexpr std::size_t kClasses = kLargest / kGranule;
    // Enough for a few scenes' worth of objects per class; beyond it blocks go back to the heap.
    static constexpr uint32_t kCapPerClass = 1u << 14;
    struct FreeBlock {
        FreeBlock* next;
    };
    // Plain data, so a thread reaches its lists without a guard; the blocks are handed back
    // to the heap at thread exit by a separate object the slow paths set up.
    struct Lists {
        FreeBlock* head[kClasses];
        uint32_t count[kClasses];
        bool ready;  // the exit hand-back is set up and has not run: blocks may be kept
    };
    static void* AllocateSlow(std::size_t bytes);
    static void ReleaseSlow(void* block, std::size_t bytes) noexcept;
    static void Prepare(Lists& l) noexcept;
    friend struct RecycledMemoryTeardown;
    static constinit inline thread_local Lists t_lists{};
};

}  // namespace eng
