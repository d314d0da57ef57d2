#include "game/util/KeyedListMap.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cstddef>
#include <cstdint>

namespace Game
{
Tarvik::List<Tarvik::Object*>* KeyedListMap::Find(Tarvik::Object* key)
{
    // Objects never move: the address picks the slot. Keys made one after another lie a few granules apart,
    // so the address is spread by a multiplicative hash before its top bits pick the slot.
    const auto slot = static_cast<std::size_t>(
        (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits));
    if (m_RecentKeys[slot] == key)
        return m_RecentQueues[slot];
    Tarvik::List<Tarvik::Object*>* queue = nullptr;
    if (!m_Queues->TryGetValue(key, queue))
        return nullptr;
    m_RecentKeys[slot] = key;
    m_RecentQueues[slot] = queue;
    return queue;
}

void KeyedListMap::Add(Tarvik::Object* key, Tarvik::Object* item)
{
    if (key == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("key");
    Tarvik::List<Tarvik::Object*>* queue = Find(key);
    if (queue == nullptr)
    {
        queue = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
        m_Queues->Add(key, queue);
    }
    queue->Add(item);
}

Tarvik::Object* KeyedListMap::Take(Tarvik::Object* key)
{
    Tarvik::List<Tarvik::Object*>* queue = key == nullptr ? nullptr : Find(key);
    if (queue == nullptr || queue->Count() == 0)
        return nullptr;
    Tarvik::Object* oldest = (*queue)[0];
    queue->RemoveAt(0);
    return oldest;
}

int32_t KeyedListMap::CountOf(Tarvik::Object* key)
{
    Tarvik::List<Tarvik::Object*>* queue = key == nullptr ? nullptr : Find(key);
    return queue != nullptr ? queue->Count() : 0;
}
void KeyedListMap::RemoveWhere(bool (*picked)(Tarvik::Object* item))
{
    for (auto& entry : *m_Queues)
    {
        Tarvik::List<Tarvik::Object*>* queue = entry.value;
        int32_t kept = 0;
        for (int32_t i = 0; i < queue->Count(); ++i)
        {
            Tarvik::Object* item = (*queue)[i];
            if (!picked(item))
                (*queue)[kept++] = item;
        }
        while (queue->Count() > kept)
            queue->RemoveAt(queue->Count() - 1);
    }
}
} // namespace Game

TARVIK_REGISTER(Game::KeyedListMap, Game::kGameImage, "Game", "KeyedListMap")
{
    r.Method("Add", &Game::KeyedListMap::Add);
    r.Method("Take", &Game::KeyedListMap::Take);
    r.Method("CountOf", &Game::KeyedListMap::CountOf);
}
