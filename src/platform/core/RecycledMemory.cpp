#include "platform/core/RecycledMemory.h"

#include <new>

namespace eng {

namespace {
thread_local bool t_tornDown = false;  // this thread's teardown ran: keep nothing more
}  // namespace

// Hands a thread's kept blocks back to the heap as the thread ends; from then on its
// releases go straight to the heap.
struct RecycledMemoryTeardown {
    ~RecycledMemoryTeardown() {
        t_tornDown = true;
        RecycledMemory::Lists& l = RecycledMemory::t_lists;
        l.ready = false;
        for (std::size_t k = 0; k < RecycledMemory::kClasses; ++k) {
            while (RecycledMemory::FreeBlock* b = l.head[k]) {
                l.head[k] = b->next;
                ::operator delete(b);
            }
            l.count[k] = 0;
        }
    }
};

void RecycledMemory::Prepare(Lists& l) noexcept {
    if (l.ready || t_tornDown) return;
    static thread_local RecycledMemoryTeardown teardown;  // its making schedules it for the thread's exit
    (void)teardown;
    l.ready = true;
}

void* RecycledMemory::AllocateSlow(std::size_t bytes) {
    if (!kEnabled || bytes - 1 >= kLargest) return ::operator new(bytes);
    Prepare(t_lists);
    const std::size_t k = (bytes - 1) / kGranule;
    return ::operator new((k + 1) * kGranule);
}

void RecycledMemory::ReleaseSlow(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!kEnabled || bytes - 1 >= kLargest) {
        ::operator delete(block);
        return;
    }
    Lists& l = t_lists;
    Prepare(l);
    const std::size_t k = (bytes - 1) / kGranule;
    if (!l.ready || l.count[k] >= kCapPerClass) {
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
