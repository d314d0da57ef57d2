#include "Runtime/Export/Misc/LayerBindings.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

int32_t LayerMask_CUSTOM_NameToLayer(ScriptingStringPtr layerName_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr&) -> int32_t
        {
            ScriptingStringArgument layerName(layerName_); // a null name is the empty text
            // Unnamed layers sit in the tag manager's map under the empty name; no name finds none of them.
            const core::string name = layerName.ToUtf8();
            return name.empty() ? -1 : GetTagManager().NameToLayer(name);
        });
}

int32_t SortingLayer_CUSTOM_GetLayerValueFromID(int32_t id)
{
    return GetTagManager().GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id));
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(LayerMask, NameToLayer)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SortingLayer, GetLayerValueFromID)
