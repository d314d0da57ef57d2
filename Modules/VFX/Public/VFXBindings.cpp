/*
 * Hands each script-side destroy call to the matching native Destroy under kMemDefault, and
 * registers both functions under the names the script classes call them by.
 */
#include "Modules/VFX/Public/VFXBindings.h"

#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXSpawnerState.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

void VFXEventAttribute_CUSTOM_Internal_Destroy(VFXEventAttribute* attribute)
{
    // Destroy frees the buffer still attached to the attribute as well, so this suits attributes
    // that own theirs; a borrowed buffer has to be detached before this point.
    VFXEventAttribute::Destroy(attribute, kMemDefault);
}

void VFXSpawnerState_CUSTOM_Internal_Destroy(VFXSpawnerState* state)
{
    VFXSpawnerState::Destroy(state, kMemDefault);
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Experimental_VFX_VFXEventAttribute_Internal_Destroy,
                                  VFXEventAttribute_Internal_Destroy_Function,
                                  "ZorvaEngine.Experimental.VFX.VFXEventAttribute::Internal_Destroy",
                                  VFXEventAttribute_CUSTOM_Internal_Destroy)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Experimental_VFX_VFXSpawnerState_Internal_Destroy,
                                  VFXSpawnerState_Internal_Destroy_Function,
                                  "ZorvaEngine.Experimental.VFX.VFXSpawnerState::Internal_Destroy",
                                  VFXSpawnerState_CUSTOM_Internal_Destroy)
