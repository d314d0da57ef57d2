/*
 * Checks a sampler's name but creates no sampler: the result is a null pointer for every name, and
 * a null name also raises ArgumentNullException for "name".
 */
#include "Runtime/Export/Profiler/CustomSamplerBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"

void* CustomSampler_CUSTOM_CreateInternal(ScriptingStringPtr name_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> void*
        {
            ScriptingStringArgument name(name_);
            // Setting the exception doesn't leave the lambda; it goes on to the same return, and
            // RunInternalCall receives the exception through the reference.
            if (name.IsNull())
                exception = CreateArgumentNullException("name");
            return nullptr;
        });
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Profiling_CustomSampler_CreateInternal,
                                  CustomSampler_CreateInternal_Function,
                                  "ZorvaEngine.Profiling.CustomSampler::CreateInternal", CustomSampler_CUSTOM_CreateInternal)
