#include "game/util/KeyedListMap.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
void KeyedListMap::Add(Tarvik::Object* key, Tarvik::Object* item)
{
    if (key == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("key");
    Tarvik::List<Tarvik::Object*>* queue = nullptr;
    if (!m_Queues->TryGetValue(key, queue))
    {
        queue = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
        m_Queues->Add(key, queue);
    }
    queue->Add(item);
}

Tarvik::Object* KeyedListMap::Take(Tarvik::Object* key)
{
    Tarvik::List<Tarvik::Object*>* queue = nullptr;
    if (key == nullptr || !m_Queues->TryGetValue(key, queue) || queue->Count() == 0)
        return nullptr;
    Tarvik::Object* oldest = (*queue)[0];
    queue->RemoveAt(0);
    return oldest;
}

int32_t KeyedListMap::CountOf(Tarvik::Object* key)
{
    Tarvik::List<Tarvik::Object*>* queue = nullptr;
    return key != nullptr && m_Queues->TryGetValue(key, queue) ? queue->Count() : 0;
}
} // namespace Game

TARVIK_REGISTER(Game::KeyedListMap, Game::kGameImage, "Game", "KeyedListMap")
{
    r.Method("Add", &Game::KeyedListMap::Add);
    r.Method("Take", &Game::KeyedListMap::Take);
    r.Method("CountOf", &Game::KeyedListMap::CountOf);
}
