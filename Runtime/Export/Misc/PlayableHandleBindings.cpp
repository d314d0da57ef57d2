/*
 * Tells scripts whether a playable handle still refers to its playable, and which script type that
 * playable has. The validity check compares versions directly, while the type query runs inside
 * RunInternalCall, which supplies the exception slot.
 */
#include "Runtime/Export/Misc/PlayableHandleBindings.h"

#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

// A handle of version 7 matches a node of version 6 but not one of version 8. Stale handles still
// read the node, so its memory must outlive the playable.
bool PlayableHandle_CUSTOM_IsValid_Injected(const HPlayable* handle)
{
    // The node's version moves on when its playable goes; bit 0 of the handle's version is not compared.
    return handle->node != nullptr && handle->node->version == (handle->version & ~1u);
}

ScriptingObjectPtr PlayableHandle_CUSTOM_GetPlayableType_Injected(const HPlayable* handle)
{
    return RunInternalCall([&](ScriptingExceptionPtr& exception)
                           { return GetPlayableHandleType(*handle, &exception); });
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Playables_PlayableHandle_IsValid_Injected,
                                  PlayableHandle_IsValid_Injected_Function,
                                  "ZorvaEngine.Playables.PlayableHandle::IsValid_Injected",
                                  PlayableHandle_CUSTOM_IsValid_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Playables_PlayableHandle_GetPlayableType_Injected,
                                  PlayableHandle_GetPlayableType_Injected_Function,
                                  "ZorvaEngine.Playables.PlayableHandle::GetPlayableType_Injected",
                                  PlayableHandle_CUSTOM_GetPlayableType_Injected)
