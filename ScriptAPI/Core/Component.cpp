#include "ScriptAPI/Core/Component.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::Component, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Component") {}
TARVIK_REGISTER(ZorvaEngine::Behaviour, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Behaviour") {}
