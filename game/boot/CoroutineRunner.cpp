/*
 * Claims the shared instance slot for the first runner that starts, destroys the game object of a
 * later one, and marks the component to outlive scene loads; the registration makes Start known by
 * name.
 */
#include "game/boot/CoroutineRunner.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Registration.h"

namespace Game
{
CoroutineRunner* CoroutineRunner::instance = nullptr;

void CoroutineRunner::Start()
{
    // Engine equality: a destroyed runner counts as none.
    if (ZorvaEngine::Object::op_Equality(instance, nullptr))
        instance = this;
    else if (ZorvaEngine::Object::op_Inequality(instance, this))
        ZorvaEngine::Object::Destroy(get_gameObject());
    ZorvaEngine::Object::DontDestroyOnLoad(this);
}
} // namespace Game

TARVIK_REGISTER(Game::CoroutineRunner, Game::kGameImage, "Game", "CoroutineRunner")
{
    r.Method("Start", &Game::CoroutineRunner::Start);
}
