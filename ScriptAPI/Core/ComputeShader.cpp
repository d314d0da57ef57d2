#include "ScriptAPI/Core/ComputeShader.h"

#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// The engine's kernel lookup; its native end lives with the compute shaders.
Tarvik::InternalCall<int32_t(ScriptingObjectPtr self, ScriptingStringPtr name)>
    s_FindKernel("ZorvaEngine.ComputeShader::FindKernel(System.String)");
} // namespace

int32_t ComputeShader::FindKernel(Tarvik::String* name)
{
    return s_FindKernel(ToScriptingObject(this), ToScriptingObject(name));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::ComputeShader, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ComputeShader")
{
    using ZorvaEngine::ComputeShader;
    r.Method("FindKernel", &ComputeShader::FindKernel);
}
