/*
 * Runs first-in, first-out queues as a window between a head and a tail in one array, and finds
 * the queue of a key. Adding goes through QueueOf, which makes a missing queue; taking and
 * counting go through FindQueue, which does not. FindQueue tries a small table of remembered key
 * addresses before the dictionary, which holds good because no entry leaves the dictionary.
 */
#include "game/util/KeyedListMap.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Game
{
namespace
{
constexpr int32_t kAhead = 4;
} // namespace

// Push calls this when there is no array yet or the tail has reached its end. With length 8, head
// 5 and tail 8, the 3 items move to places 0 to 2 and the array is kept; with 5 items left, an
// array of 16 replaces it.
void KeyedQueue::MakeRoom()
{
    const int32_t count = Count();
    const int32_t length = m_Items == nullptr ? 0 : m_Items->Length();
    Tarvik::Object** items = m_Items == nullptr ? nullptr : m_Items->Items();
    if (length > 0 && count <= length / 2)
    {
        std::memmove(static_cast<void*>(items), static_cast<const void*>(items + m_Head),
                     sizeof(Tarvik::Object*) * static_cast<std::size_t>(count));
        // Clears the places the items left, so that no stale pointer to them stays in the array.
        std::fill(items + count, items + m_Tail, nullptr);
    }
    else
    {
        auto* larger = Tarvik::Array<Tarvik::Object*>::New(std::max<int64_t>(8, 2 * static_cast<int64_t>(length)));
        if (count > 0)
            std::memcpy(static_cast<void*>(larger->Items()), static_cast<const void*>(items + m_Head),
                        sizeof(Tarvik::Object*) * static_cast<std::size_t>(count));
        m_Items = larger;
    }
    m_Head = 0;
    m_Tail = count;
}

// Closes the gaps in one pass: with A, B, C, D at places 2 to 5 and B picked, C and D move down to
// 3 and 4 and the tail becomes 5. The test must not push to this queue, as that may replace the
// array the loop holds.
void KeyedQueue::RemoveWhere(bool (*picked)(Tarvik::Object* item))
{
    if (m_Items == nullptr)
        return;
    Tarvik::Object** items = m_Items->Items();
    int32_t kept = m_Head;
    for (int32_t i = m_Head; i < m_Tail; ++i)
    {
        // The test reads each item's head, mostly cold: those a few places ahead are fetched meanwhile.
        if (i + kAhead < m_Tail)
        {
            __builtin_prefetch(items[i + kAhead]);
            __builtin_prefetch(reinterpret_cast<const char*>(items[i + kAhead]) + 64);
        }
        Tarvik::Object* item = items[i];
        if (picked(item))
            continue;
        if (kept != i)
            items[kept] = item;
        ++kept;
    }
    std::fill(items + kept, items + m_Tail, nullptr);
    m_Tail = kept;
    if (m_Head == m_Tail)
        m_Head = m_Tail = 0;
}

KeyedQueue* KeyedListMap::FindQueue(Tarvik::Object* key)
{
    if (key == nullptr)
        return nullptr;
    // Objects never move: the address picks the set. Keys made one after another lie a few granules apart,
    // so the address is spread by a multiplicative hash before its top bits pick the set; the key found last
    // goes first in its set.
    const auto slot = static_cast<std::size_t>(
                          (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull) >>
                          (64 - kRecentBits)) &
                      ~std::size_t{1};
    // The cleared low bit makes the slot even: top bits of 37 give the pair 36 and 37.
    if (m_RecentKeys[slot] == key)
        return m_RecentQueues[slot];
    if (m_RecentKeys[slot + 1] == key)
        return m_RecentQueues[slot + 1];
    KeyedQueue* queue = nullptr;
    // A miss is not remembered, so a key added later is still found.
    if (!m_Queues->TryGetValue(key, queue))
        return nullptr;
    // The first of the pair moves to second place before it is overwritten; the old second is
    // forgotten.
    m_RecentKeys[slot + 1] = m_RecentKeys[slot];
    m_RecentQueues[slot + 1] = m_RecentQueues[slot];
    m_RecentKeys[slot] = key;
    m_RecentQueues[slot] = queue;
    return queue;
}

KeyedQueue* KeyedListMap::QueueOf(Tarvik::Object* key)
{
    if (key == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("key");
    KeyedQueue* queue = FindQueue(key);
    if (queue == nullptr)
    {
        queue = Tarvik::New<KeyedQueue>(this, key);
        m_Queues->Add(key, queue);
    }
    return queue;
}

void KeyedListMap::Add(Tarvik::Object* key, Tarvik::Object* item)
{
    QueueOf(key)->Push(item);
}

Tarvik::Object* KeyedListMap::Take(Tarvik::Object* key)
{
    KeyedQueue* queue = FindQueue(key);
    return queue == nullptr ? nullptr : queue->Pop();
}

int32_t KeyedListMap::CountOf(Tarvik::Object* key)
{
    KeyedQueue* queue = FindQueue(key);
    return queue != nullptr ? queue->Count() : 0;
}

// Emptied queues stay in the map, so remembered and held queue pointers keep their meaning.
void KeyedListMap::RemoveWhere(bool (*picked)(Tarvik::Object* item))
{
    for (auto& entry : *m_Queues)
        entry.value->RemoveWhere(picked);
}
} // namespace Game

TARVIK_REGISTER(Game::KeyedQueue, Game::kGameImage, "Game", "KeyedQueue")
{
    r.Method("Count", &Game::KeyedQueue::Count);
    r.Method("Push", &Game::KeyedQueue::Push);
    r.Method("Pop", &Game::KeyedQueue::Pop);
}
TARVIK_REGISTER(Game::KeyedListMap, Game::kGameImage, "Game", "KeyedListMap")
{
    r.Method("Add", &Game::KeyedListMap::Add);
    r.Method("Take", &Game::KeyedListMap::Take);
    r.Method("CountOf", &Game::KeyedListMap::CountOf);
}
