#pragma once
// A map from a key to a first-in, first-out queue of items: `Add` appends at the back of the key's queue
// (made on the key's first addition), `Take` removes from the front. Keys stay once added; their queues
// may run empty. The view registry keeps its pool of views in one.

#include "Tarvik/Array.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

namespace Game
{
class KeyedListMap;

// One key's queue: the items from the head to the tail, oldest first, in one array that a take leaves in place.
// A holder that files items under the same key again and again keeps the queue itself and skips the map's
// lookup.
class KeyedQueue final : public Tarvik::Object
{
    TARVIK_CLASS(KeyedQueue, Tarvik::Object)

public:
    KeyedQueue() = default;
    KeyedQueue(KeyedListMap* owner, Tarvik::Object* key) : m_Owner(owner), m_Key(key) {}

    KeyedListMap* get_Owner() const { return m_Owner; }
    // The key object the queue was made for (an equal key made anew finds it through the map).
    Tarvik::Object* get_Key() const { return m_Key; }
    int32_t Count() const { return m_Tail - m_Head; }
    void Push(Tarvik::Object* item)
    {
        if (m_Items == nullptr || m_Tail == m_Items->Length())
            MakeRoom();
        m_Items->Items()[m_Tail++] = item;
    }
    // The oldest item, removed; null when empty.
    Tarvik::Object* Pop()
    {
        if (m_Head == m_Tail)
            return nullptr;
        Tarvik::Object*& front = m_Items->Items()[m_Head];
        Tarvik::Object* oldest = front;
        front = nullptr; // the collector may take it once it is out
        if (++m_Head == m_Tail)
            m_Head = m_Tail = 0;
        return oldest;
    }
    // The oldest item, left in the queue; null when empty.
    Tarvik::Object* Peek() const { return m_Head == m_Tail ? nullptr : m_Items->Items()[m_Head]; }
    // Removes the items the test picks (each shown once); the others keep their order.
    void RemoveWhere(bool (*picked)(Tarvik::Object* item));

private:
    // Room at the tail: the items moved to the front when at least half the array is free, else a larger array.
    void MakeRoom();

    KeyedListMap* m_Owner = nullptr;
    Tarvik::Object* m_Key = nullptr;
    Tarvik::Array<Tarvik::Object*>* m_Items = nullptr;
    int32_t m_Head = 0;
    int32_t m_Tail = 0;
};

class KeyedListMap final : public Tarvik::Object
{
    TARVIK_CLASS(KeyedListMap, Tarvik::Object)

public:
    KeyedListMap() : m_Queues(Tarvik::New<Tarvik::Dictionary<Tarvik::Object*, KeyedQueue*>>()) {}

    // ArgumentNullException for a null key.
    void Add(Tarvik::Object* key, Tarvik::Object* item);
    // The oldest item under the key, removed; null when the key has no queue or its queue is empty.
    Tarvik::Object* Take(Tarvik::Object* key);
    // The items queued under the key (0 for an unknown key).
    int32_t CountOf(Tarvik::Object* key);
    // Removes from every queue the items the test picks (each item is shown to it once); the others keep
    // their order.
    void RemoveWhere(bool (*picked)(Tarvik::Object* item));
    // The key's queue, made (and the key added) when it has none; ArgumentNullException for a null key.
    KeyedQueue* QueueOf(Tarvik::Object* key);
    // The key's queue, null when it has none (or the key is null). Keys stay, so a key object once found keeps
    // its queue: the last few found are remembered by identity, ahead of the dictionary's hashing and
    // comparing (a string key hashes every character).
    KeyedQueue* FindQueue(Tarvik::Object* key);

private:
    // A board's pool holds a few dozen keys (pieces, cells, effects). The remembered keys are two-way sets:
    // a board's cell and piece keys, asked in turn, may share a slot.
    static constexpr int kRecentBits = 6;
    static constexpr int kRecent = 1 << kRecentBits;
    Tarvik::Dictionary<Tarvik::Object*, KeyedQueue*>* m_Queues = nullptr;
    Tarvik::Object* m_RecentKeys[kRecent] = {};
    KeyedQueue* m_RecentQueues[kRecent] = {};
};
} // namespace Game
