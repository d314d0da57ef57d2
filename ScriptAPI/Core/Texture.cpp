#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::Texture, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Texture") {}

TARVIK_REGISTER(ZorvaEngine::Texture2D, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Texture2D") {}
