#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::Sprite, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Sprite")
{
}
