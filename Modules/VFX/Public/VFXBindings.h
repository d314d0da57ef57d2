#pragma once
// Native ends of the internal calls of the script classes ZorvaEngine.Experimental.VFX.VFXEventAttribute and
// ZorvaEngine.Experimental.VFX.VFXSpawnerState. A script object keeps the address of its native record; the
// records it made itself are destroyed under the engine's default label, and a zero address does nothing.

class VFXEventAttribute;
class VFXSpawnerState;

typedef void VFXEventAttribute_Internal_Destroy_Function(VFXEventAttribute* attribute);
typedef void VFXSpawnerState_Internal_Destroy_Function(VFXSpawnerState* state);

VFXEventAttribute_Internal_Destroy_Function VFXEventAttribute_CUSTOM_Internal_Destroy;
VFXSpawnerState_Internal_Destroy_Function VFXSpawnerState_CUSTOM_Internal_Destroy;

void Register_ZorvaEngine_Experimental_VFX_VFXEventAttribute_Internal_Destroy();
void Register_ZorvaEngine_Experimental_VFX_VFXSpawnerState_Internal_Destroy();
