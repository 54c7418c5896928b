/*
 * Keeps a running digest of a key-value store. Watch loads the entries into a State and installs
 * an observer that applies later writes to it; value mixes the State's sum and entry count without
 * walking the entries.
 */
#include "harness/StoreDigest.h"

#include <variant>

#include "platform/core/RecordingFormat.h"

using eng::recording::WordHash;
using eng::recording::WordMix;

// The 1 or 2 mixed in after the key marks the type, keeping the number 5 apart from the text "5".
uint64_t StoreDigest::Entry(std::string_view key, const eng::KeyValueStore::Value& value) {
    uint64_t h = WordHash(key);
    if (const auto* i = std::get_if<int32_t>(&value))
        return WordMix(WordMix(h, 1), static_cast<uint64_t>(static_cast<int64_t>(*i)));
    return WordHash(std::get<std::string>(value), WordMix(h, 2));
}

void StoreDigest::State::Set(std::string_view key, uint64_t digest) {
    auto it = entries.find(key);
    if (it == entries.end()) {
        entries.emplace(std::string(key), digest);
    } else {
        // Unsigned sums wrap, so taking the old digest out is exact even after overflow: with
        // digests 10 and 7, setting the first to 4 gives 17 - 10 + 4 = 11.
        sum -= it->second;
        it->second = digest;
    }
    sum += digest;
}

void StoreDigest::State::Erase(std::string_view key) {
    if (auto it = entries.find(key); it != entries.end()) {
        sum -= it->second;
        entries.erase(it);
    }
}

void StoreDigest::Watch(eng::KeyValueStore& store) {
    auto state = std::make_shared<State>();
    for (const auto& [key, value] : store.All()) state->Set(key, Entry(key, value));
    // The lambda holds the State, not this object. A second Watch makes a new State, so an
    // observer left on an earlier store no longer affects value.
    store.SetWriteObserver(
        [state](eng::KeyValueStore::WriteKind kind, std::string_view key, const eng::KeyValueStore::Value* value) {
            switch (kind) {
                case eng::KeyValueStore::WriteKind::Set:
                    state->Set(key, Entry(key, *value));
                    break;
                case eng::KeyValueStore::WriteKind::Delete:
                    state->Erase(key);
                    break;
                case eng::KeyValueStore::WriteKind::DeleteAll:
                    state->entries.clear();
                    state->sum = 0;
                    break;
            }
        });
    state_ = std::move(state);
    watched_ = &store;
}

uint64_t StoreDigest::value() const {
    if (!state_) return 0;
    return WordMix(WordMix(eng::recording::kWordSeed, state_->sum), state_->entries.size());
}
