#pragma once
// Native ends of ZorvaEngine.Rendering.BatchRendererGroup: creation of the native group for a script object
// and its destruction (a zero pointer is ignored).

#include "Runtime/Scripting/ScriptingTypes.h"

typedef void* BatchRendererGroup_Create_Function(ScriptingObjectPtr group);
typedef void BatchRendererGroup_Destroy_Function(void* group);

BatchRendererGroup_Create_Function BatchRendererGroup_CUSTOM_Create;
BatchRendererGroup_Destroy_Function BatchRendererGroup_CUSTOM_Destroy;

void Register_ZorvaEngine_Rendering_BatchRendererGroup_Create();
void Register_ZorvaEngine_Rendering_BatchRendererGroup_Destroy();
