#include "Runtime/Export/Profiler/CustomSamplerBindings.h"

#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Scripting/Scripting.h"

void* CustomSampler_CUSTOM_CreateInternal(ScriptingStringPtr name)
{
    if (name == nullptr)
        RaiseScriptingException(CreateArgumentNullException("name"));
    return nullptr;
}
