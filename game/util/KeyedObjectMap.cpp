#include "game/util/KeyedObjectMap.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
void KeyedObjectMap::Register(int32_t id, Tarvik::Object* object)
{
    if (object == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("object");
    m_Objects->Set(id, object);
}
} // namespace Game

TARVIK_REGISTER(Game::KeyedObjectMap, Game::kGameImage, "Game", "KeyedObjectMap")
{
    r.Method("Register", &Game::KeyedObjectMap::Register);
    r.Method("Contains", &Game::KeyedObjectMap::Contains);
    r.Method("GetObject", &Game::KeyedObjectMap::GetObject);
    r.Method("Find", &Game::KeyedObjectMap::Find);
}
