#pragma once
// A map from a key to a first-in, first-out queue of items: `Add` appends at the back of the key's queue
// (made on the key's first addition), `Take` removes from the front. Keys stay once added; their queues
// may run empty. The view registry keeps its pool of views in one.

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

namespace Game
{
class KeyedListMap final : public Tarvik::Object
{
    TARVIK_CLASS(KeyedListMap, Tarvik::Object)

public:
    KeyedListMap() : m_Queues(Tarvik::New<Tarvik::Dictionary<Tarvik::Object*, Tarvik::List<Tarvik::Object*>*>>()) {}

    // ArgumentNullException for a null key.
    void Add(Tarvik::Object* key, Tarvik::Object* item);
    // The oldest item under the key, removed; null when the key has no queue or its queue is empty.
    Tarvik::Object* Take(Tarvik::Object* key);
    // The items queued under the key (0 for an unknown key).
    int32_t CountOf(Tarvik::Object* key);
    // Removes from every queue the items the test picks (each item is shown to it once); the others keep
    // their order.
    void RemoveWhere(bool (*picked)(Tarvik::Object* item));

private:
    // The key's queue, null when it has none. Keys stay, so a key object once found keeps its queue: the last
    // few found are remembered by identity, ahead of the dictionary's hashing and comparing (a string key
    // hashes every character).
    Tarvik::List<Tarvik::Object*>* Find(Tarvik::Object* key);

    // A board's pool holds a few dozen keys (pieces, cells, effects).
    static constexpr int kRecentBits = 6;
    static constexpr int kRecent = 1 << kRecentBits;
    Tarvik::Dictionary<Tarvik::Object*, Tarvik::List<Tarvik::Object*>*>* m_Queues = nullptr;
    Tarvik::Object* m_RecentKeys[kRecent] = {};
    Tarvik::List<Tarvik::Object*>* m_RecentQueues[kRecent] = {};
};
} // namespace Game
