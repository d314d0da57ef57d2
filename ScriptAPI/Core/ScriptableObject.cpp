#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::ScriptableObject, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ScriptableObject") {}
