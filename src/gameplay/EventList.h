#pragma once
// A multicast notification list (the ball's events). Raising it calls every subscriber in
// order of subscription. Subscribers are keyed by an owner pointer so a component can
// leave the list when it is disabled; one that leaves (or joins) while the list is being
// raised takes effect without disturbing the walk. Raising allocates nothing.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class EventList {
public:
    using Fn = std::function<void(Args...)>;

    void Add(const void* owner, Fn fn) {
        if (!fn) return;
        // Joining during a raise waits for its end: the walk must not see the list move.
        if (raising_ > 0) {
            pending_.push_back({owner, std::move(fn)});
            dirty_ = true;
        } else {
            entries_.push_back({owner, std::move(fn)});
        }
    }
    // Removes every subscription of `owner`.
    void Remove(const void* owner) {
        for (Entry& e : entries_)
            if (e.owner == owner && e.fn) {
                e.fn = nullptr;
                e.owner = nullptr;
                dirty_ = true;
            }
        for (Entry& e : pending_)
            if (e.owner == owner) e.fn = nullptr;
        if (raising_ == 0) Compact();
    }
    bool HasSubscribers() const {
        for (const Entry& e : entries_)
            if (e.fn) return true;
        for (const Entry& e : pending_)
            if (e.fn) return true;
        return false;
    }
    size_t count() const {
        size_t n = 0;
        for (const Entry& e : entries_)
            if (e.fn) ++n;
        for (const Entry& e : pending_)
            if (e.fn) ++n;
        return n;
    }
    void Clear() {
        for (Entry& e : entries_) e.fn = nullptr;
        pending_.clear();
        dirty_ = true;
        if (raising_ == 0) Compact();
    }

    void Raise(Args... args) {
        ++raising_;
        const size_t n = entries_.size();  // subscribers added now hear the next raise
        for (size_t i = 0; i < n; ++i)
            if (entries_[i].fn) entries_[i].fn(args...);
        if (--raising_ == 0 && dirty_) Compact();
    }

private:
    struct Entry {
        const void* owner;
        Fn fn;
    };
    void Compact() {
        size_t kept = 0;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].fn) {
                if (kept != i) entries_[kept] = std::move(entries_[i]);
                ++kept;
            }
        entries_.resize(kept);
        for (Entry& e : pending_)
            if (e.fn) entries_.push_back(std::move(e));
        pending_.clear();
        dirty_ = false;
    }
    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    int raising_ = 0;
    bool dirty_ = false;
};
