#pragma once
// ZorvaEngine.AttributeHelperEngine: the component attributes of a script class as the engine asks for them
// through the class tables. Each walk starts at the class and climbs its bases, stopping before
// ZorvaEngine.MonoBehaviour (the base below which script components are examined); only each level's own
// attributes count.

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Invoke.h"

#include <cstdint>

namespace ZorvaEngine
{
struct AttributeHelperEngine
{
    TARVIK_STRUCT(AttributeHelperEngine)

    // The most basic class of the walk that carries ZorvaEngine.DisallowMultipleComponent; null when none.
    static Tarvik::SystemType* GetParentTypeDisallowingMultipleInclusion(Tarvik::SystemType* type);
    // The types of ZorvaEngine.RequireComponent, level by level; a lone attribute of a direct script component
    // gives its three slots as they are (nulls included). Null when no level has the attribute.
    static Tarvik::Array<Tarvik::SystemType*>* GetRequiredComponents(Tarvik::SystemType* type);
    // 2 for ZorvaEngine.ExecuteAlways, 1 for ZorvaEngine.ExecuteInEditMode, from the first level that has one;
    // 0 when none. A null type throws System.NullReferenceException.
    static int32_t CheckIsEditorScript(Tarvik::SystemType* type);
    // The class's own ZorvaEngine.DefaultExecutionOrder; 0 without one.
    static int32_t GetDefaultExecutionOrderFor(Tarvik::SystemType* type);
};
} // namespace ZorvaEngine
