#pragma once
// Component queries for scripts: one query record and one worker behind GetComponent, GetComponentInChildren,
// GetComponentInParent, GetComponents (into a new array or a script list) and the fast path. The requested
// System.Type is an engine class, a script class or an interface. Misuse comes back as a script exception
// for the caller to raise.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class GameObject;

struct ScriptingGetComponentsArgs
{
    enum Direction : int32_t
    {
        kDown = 0,
        kUp = 1,
    };

    GameObject* gameObject = nullptr;
    ScriptingObjectPtr systemType = nullptr;
    // A core-library List`1 to fill, or null.
    ScriptingObjectPtr resultList = nullptr;
    bool recursive = false;
    bool singleResult = false;
    bool includeInactive = false;
    int32_t direction = kDown;
    // New arrays have the requested class as element class; otherwise ZorvaEngine.Component.
    bool typedResultArray = false;
};

// The first match's wrapper (single), a new array (several, no list), or null (a filled list; nothing found).
ScriptingObjectPtr GetComponentsOfType(const ScriptingGetComponentsArgs& query, ScriptingExceptionPtr* exceptionOut);
ScriptingObjectPtr GetComponentsOfTypeOrRaise(const ScriptingGetComponentsArgs& query);
ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr systemType);
