#pragma once
// The store's entries as one digest kept up to date from its writes (a session recording's
// checkpoints): each entry is digested on its own and the store's digest is their sum, so
// a write changes it by that entry alone and nothing is read back from the file. The
// entries are read once, when watching starts.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/store/KeyValueStore.h"

class StoreDigest {
public:
    // Reads the store's entries and follows its writes from then on (it replaces the
    // store's write observer). The observer keeps what it updates alive, so either side
    // may go first.
    void Watch(eng::KeyValueStore& store);
    // The store watched, or null: a replaced store is watched anew.
    const eng::KeyValueStore* watched() const { return watched_; }
    // The digest of the entries as the store's readers see them now.
    uint64_t value() const;
    // One entry's digest.
    static uint64_t Entry(std::string_view key, const eng::KeyValueStore::Value& value);

private:
    struct State {
        std::map<std::string, uint64_t, std::less<>> entries;
        uint64_t sum = 0;
        void Set(std::string_view key, uint64_t digest);
        void Erase(std::string_view key);
    };
    std::shared_ptr<State> state_;
    const eng::KeyValueStore* watched_ = nullptr;
};
