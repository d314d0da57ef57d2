#pragma once
// ZorvaEngine.Experimental.VFX.VFXExpressionNoise: the script name of the effects' noise functions
// (Modules/VFX/Public/VFXExpressionNoiseFunctions), which the module's table of script classes requires. The
// expressions call the functions natively; scripts reach nothing through it: it has no members and no instances.

#include "ScriptAPI/VFX/VFXEventAttribute.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine::Experimental::VFX
{
class VFXExpressionNoise final : public Tarvik::Object
{
    TARVIK_CLASS(VFXExpressionNoise, Tarvik::Object)
};
} // namespace ZorvaEngine::Experimental::VFX
