/*
 * Registers the script class under its namespace and name, with an empty member list.
 */
#include "ScriptAPI/VFX/VFXManager.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::Experimental::VFX::VFXManager, ZorvaEngine::kVFXModuleImage,
                "ZorvaEngine.Experimental.VFX", "VFXManager")
{
}
