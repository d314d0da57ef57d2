/*
 * Registers the callback base class by name alone; the empty body adds no members.
 */
#include "ScriptAPI/VFX/VFXSpawnerCallbacks.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::Experimental::VFX::VFXSpawnerCallbacks, ZorvaEngine::kVFXModuleImage,
                "ZorvaEngine.Experimental.VFX", "VFXSpawnerCallbacks")
{
}
