/*
 * Registers the Transform script class, adding no fields or methods here.
 */
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::Transform, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Transform") {}
