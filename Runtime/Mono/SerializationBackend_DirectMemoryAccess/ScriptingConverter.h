#pragma once
// Moves a value between the native record behind a script object (the record's address is the object's
// first field) and a stand-alone native value: the curve, gradient and rect-offset script types are
// serialized in the form of their native records. A null script reference first gets a new script object
// of the class (its constructor makes the record).

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

template <class Native> struct ScriptingConverter
{
    // Copies the object's record into native; false (native untouched) for a null object or record.
    static bool ToNative(ScriptingObjectPtr script, Native& native)
    {
        const Native* record = script != nullptr ? static_cast<const Native*>(ScriptingObjectGetCachedPtr(script)) : nullptr;
        if (record == nullptr)
            return false;
        native = *record;
        return true;
    }

    // Copies native into the object's record; answers the object to store (new when script was null).
    static ScriptingObjectPtr ToScript(ScriptingClassPtr klass, ScriptingObjectPtr script, const Native& native)
    {
        if (script == nullptr)
            script = NewObjectConstructedLogged(klass);
        if (Native* record = script != nullptr ? static_cast<Native*>(ScriptingObjectGetCachedPtr(script)) : nullptr)
            *record = native;
        return script;
    }
};
