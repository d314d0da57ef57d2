#pragma once
// Script objects under the names the engine's internal calls declare them with. Each internal call's function
// type is declared once, beside its native end, in the engine's handle types; the script side calls through
// that type and hands its objects over as handles.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
inline ScriptingObjectPtr ToScriptingObject(Tarvik::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

// A handle an internal call returned, as the script object the call's script declaration names.
template <class T> T* FromScriptingObject(ScriptingObjectPtr object)
{
    return static_cast<T*>(reinterpret_cast<Tarvik::Object*>(object));
}
} // namespace ZorvaEngine
