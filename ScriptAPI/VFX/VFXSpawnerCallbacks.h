#pragma once
// ZorvaEngine.Experimental.VFX.VFXSpawnerCallbacks: the base of script spawner callbacks. The visual-effect
// runtime looks "OnPlay", "OnUpdate" and "OnStop" up by name in the derived class and its bases up to this one.

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/VFX/VFXEventAttribute.h"

namespace ZorvaEngine::Experimental::VFX
{
class VFXSpawnerCallbacks : public ScriptableObject
{
    TARVIK_CLASS(VFXSpawnerCallbacks, ScriptableObject)

public:
    VFXSpawnerCallbacks() = default;
};
} // namespace ZorvaEngine::Experimental::VFX
