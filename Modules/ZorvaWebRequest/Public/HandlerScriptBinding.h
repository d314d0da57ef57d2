#pragma once
// The weak tie of a download or upload handler to its script object, with the handler's hooks around it.

#include "Runtime/Scripting/ScriptingGCHandle.h"

template <class Handler> void BindHandlerScriptObject(Handler& handler, ScriptingGCHandle& handle, ScriptingObjectPtr scriptObject)
{
    if (!handle.IsEmpty())
    {
        handler.OnReleaseScriptObject();
        handle.Release();
    }
    if (scriptObject != nullptr)
    {
        handle.AcquireWeak(scriptObject);
        handler.OnSetScriptObject();
    }
}
