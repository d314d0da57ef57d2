#pragma once
// ZorvaEngine._Scripting.APIUpdating.APIUpdaterRuntimeHelpers: where a type lived before, as the engine asks
// through the class tables: from the type's own MovedFromAttribute, or from the redirection at the end of
// its own System.ObsoleteAttribute message ("... (ZorvaUpgradable) -> [Assembly] Namespace.Class").

#include "Tarvik/ClassOf.h"
#include "Tarvik/Invoke.h"

namespace Tarvik
{
class String;
}

namespace ZorvaEngine::_Scripting::APIUpdating
{
struct APIUpdaterRuntimeHelpers
{
    TARVIK_STRUCT(APIUpdaterRuntimeHelpers)

    // True with the recorded names when the type has exactly one MovedFromAttribute of its own.
    static bool GetMovedFromAttributeDataForType(Tarvik::SystemType* type, Tarvik::String*& assembly,
                                                 Tarvik::String*& nameSpace, Tarvik::String*& className);
    // True with the redirection's names when the type has exactly one obsolete attribute of its own whose
    // message carries one; a missing assembly is the type's own, a missing namespace the type's own.
    static bool GetObsoleteTypeRedirection(Tarvik::SystemType* type, Tarvik::String*& assembly,
                                           Tarvik::String*& nameSpace, Tarvik::String*& className);
};
} // namespace ZorvaEngine::_Scripting::APIUpdating
