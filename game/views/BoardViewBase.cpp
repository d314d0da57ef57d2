/*
 * Stores a board view's key as the name of its game object, so the two cannot differ.
 */
#include "game/views/BoardViewBase.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Registration.h"

namespace Game
{
Tarvik::String* BoardViewBase::get_Key()
{
    return Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->get_name();
}

// Renames the game object itself: other code that sets the object's name changes the key too, and
// get_Key returns whatever name is current.
void BoardViewBase::set_Key(Tarvik::String* key)
{
    Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->set_name(key);
}
} // namespace Game

TARVIK_REGISTER(Game::BoardViewBase, Game::kGameImage, "Game", "BoardViewBase")
{
    r.Implements<Game::IPooledView>();
    r.Method("Refresh", &Game::BoardViewBase::Refresh);
    r.Method("Clear", &Game::BoardViewBase::Clear);
    r.Method("get_Key", &Game::BoardViewBase::get_Key);
    r.Method("set_Key", &Game::BoardViewBase::set_Key);
    r.Method("OnSpawn", &Game::BoardViewBase::OnSpawn);
}
