/*
 * Turns a script-supplied kernel name into its index on a ComputeShader: the text becomes a
 * FastPropertyName ID, the shader looks that ID up, and a negative index becomes an
 * ArgumentException.
 */
#include "Runtime/Export/Graphics/ComputeShaderBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

int32_t ComputeShader_CUSTOM_FindKernel(ScriptingObjectPtr self, ScriptingStringPtr name_)
{
    return RunCheckedInternalCall<ComputeShader, int32_t>(
        self,
        [&](ComputeShader& shader, ScriptingExceptionPtr& exception) -> int32_t
        {
            ScriptingStringArgument name(name_);
            FastPropertyName id;
            if (!name.IsNull())
                id.Init(name.ToUtf8().c_str());
            const int32_t kernel = shader.FindKernel(id.index);
            // The exception is stored rather than thrown here, so the negative index is still
            // returned from the lambda.
            if (kernel < 0)
                exception = CreateArgumentException("Kernel '%s' not found.", id.GetName());
            return kernel;
        });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ComputeShader, FindKernel)
