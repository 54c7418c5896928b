/*
 * Keeps released small blocks in per-thread free lists, one for each size class, and serves later
 * requests of that class from them. Zero and oversized requests go straight to the heap. A block
 * carries no size, so Release must be given the byte count that Allocate got, or the block lands
 * in the wrong class.
 */
#include "platform/core/RecycledMemory.h"

#include <cstdint>
#include <new>

namespace eng {

namespace {

constexpr std::size_t kClasses = RecycledMemory::kLargest / RecycledMemory::kGranule;
// Enough for a few scenes' worth of objects per class; beyond it blocks go back to the heap.
constexpr uint32_t kCapPerClass = 1u << 14;

// The link is stored inside the free block itself, so the lists need no memory of their own.
struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    FreeBlock* head[kClasses] = {};
    uint32_t count[kClasses] = {};
    bool gone = false;  // this thread's lists were torn down: release straight to the heap
    ~Lists() {
        gone = true;
        for (std::size_t k = 0; k < kClasses; ++k)
            while (FreeBlock* b = head[k]) {
                head[k] = b->next;
                ::operator delete(b);
            }
    }
};

thread_local Lists t_lists;

// Sizes from 1 to kGranule give class 0 and kGranule + 1 gives class 1. A size of 0 would wrap
// around, which is why Recycled rules it out first.
constexpr std::size_t ClassOf(std::size_t bytes) { return (bytes - 1) / RecycledMemory::kGranule; }

bool Recycled(std::size_t bytes) { return RecycledMemory::kEnabled && bytes != 0 && bytes <= RecycledMemory::kLargest; }

}  // namespace

void* RecycledMemory::Allocate(std::size_t bytes) {
    if (!Recycled(bytes)) return ::operator new(bytes);
    const std::size_t k = ClassOf(bytes);
    Lists& l = t_lists;
    if (FreeBlock* b = l.head[k]) {
        l.head[k] = b->next;
        --l.count[k];
        return b;
    }
    // Rounded up to the full size of the class, so the block can later serve any request of that
    // class.
    return ::operator new((k + 1) * kGranule);
}

void RecycledMemory::Release(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!Recycled(bytes)) {
        ::operator delete(block);
        return;
    }
    const std::size_t k = ClassOf(bytes);
    Lists& l = t_lists;
    if (l.gone || l.count[k] >= kCapPerClass) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = l.head[k];
    l.head[k] = b;
    ++l.count[k];
}

std::size_t RecycledMemory::FreeBlocks() {
    std::size_t n = 0;
    for (std::size_t k = 0; k < kClasses; ++k) n += t_lists.count[k];
    return n;
}

}  // namespace eng
