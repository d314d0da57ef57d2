/*
 * Registers a script class without members, so lookups by name succeed.
 */
#include "ScriptAPI/VFX/VFXExpressionNoise.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::Experimental::VFX::VFXExpressionNoise, ZorvaEngine::kVFXModuleImage,
                "ZorvaEngine.Experimental.VFX", "VFXExpressionNoise")
{
}
