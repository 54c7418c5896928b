#pragma once
// The last N entries of a stream (log lines, sounds played, calls made), oldest first.
// A fixed ring: once it is full, adding overwrites the oldest entry in place, so entries
// that own memory (strings) reuse it and a warm ring allocates nothing.
#include <cstddef>
#include <iterator>
#include <vector>

namespace eng {

template <class T, size_t N>
class RecentRing {
    static_assert(N > 0);

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const T& operator*() const { return (*ring_)[index_]; }
        const T* operator->() const { return &(*ring_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return index_ == o.index_; }
        bool operator!=(const const_iterator& o) const { return index_ != o.index_; }

    private:
        friend class RecentRing;
        const_iterator(const RecentRing* ring, size_t index) : ring_(ring), index_(index) {}
        const RecentRing* ring_ = nullptr;
        size_t index_ = 0;
    };

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    static constexpr size_t capacity() { return N; }
    // 0 is the oldest entry.
    const T& operator[](size_t i) const { return slots_[(head_ + i) % N]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[count_ - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count_); }

    // The slot of a new newest entry: an unused one until the ring is full, then the
    // oldest entry's, as it was (the caller overwrites it).
    T& Push() {
        if (count_ < N) {
            if (slots_.size() == count_) {
                if (slots_.capacity() < N) slots_.reserve(N);
                slots_.emplace_back();
            }
            return slots_[count_++];  // the oldest stays at 0 until the ring is full
        }
        T& slot = slots_[head_];
        head_ = (head_ + 1) % N;
        return slot;
    }
    // Makes every slot now, each set up by `prepare` (a string's capacity, say), so that
    // the first N entries allocate nothing either.
    template <class F>
    void PrepareSlots(F&& prepare) {
        if (slots_.capacity() < N) slots_.reserve(N);
        while (slots_.size() < N) prepare(slots_.emplace_back());
    }
    void clear() {
        count_ = 0;
        head_ = 0;
    }

private:
    std::vector<T> slots_;  // storage; entries are the count_ slots from head_ on, wrapping
    size_t count_ = 0;
    size_t head_ = 0;  // index of the oldest entry
};

}  // namespace eng
