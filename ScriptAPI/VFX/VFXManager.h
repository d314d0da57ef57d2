#pragma once
// ZorvaEngine.Experimental.VFX.VFXManager: the script name of the engine's visual-effect manager, which the
// module's table of script classes requires. Scripts reach nothing through it: it has no members and no instances.

#include "ScriptAPI/VFX/VFXEventAttribute.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine::Experimental::VFX
{
class VFXManager final : public Tarvik::Object
{
    TARVIK_CLASS(VFXManager, Tarvik::Object)
};
} // namespace ZorvaEngine::Experimental::VFX
