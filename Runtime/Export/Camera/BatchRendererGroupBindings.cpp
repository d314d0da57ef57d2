/*
 * Passes a native group to scripts as an untyped pointer: Create returns it, Destroy takes it
 * back, and the two registrations bind both functions to their managed names.
 */
#include "Runtime/Export/Camera/BatchRendererGroupBindings.h"

#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

void* BatchRendererGroup_CUSTOM_Create(ScriptingObjectPtr group)
{
    return BatchRendererGroup::Create(group);
}

// The cast trusts the caller, so a non-null pointer must be one that Create returned and that has
// not been destroyed yet.
void BatchRendererGroup_CUSTOM_Destroy(void* group)
{
    if (group != nullptr)
        BatchRendererGroup::Destroy(static_cast<BatchRendererGroup*>(group));
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Rendering_BatchRendererGroup_Create,
                                  BatchRendererGroup_Create_Function,
                                  "ZorvaEngine.Rendering.BatchRendererGroup::Create", BatchRendererGroup_CUSTOM_Create)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Rendering_BatchRendererGroup_Destroy,
                                  BatchRendererGroup_Destroy_Function,
                                  "ZorvaEngine.Rendering.BatchRendererGroup::Destroy",
                                  BatchRendererGroup_CUSTOM_Destroy)
