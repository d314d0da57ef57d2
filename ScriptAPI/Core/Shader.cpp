/*
 * Forwards shader lookup and property naming to the engine through internal calls, converting
 * script strings to engine handles on the way in and the found shader to a script object on the
 * way out.
 */
#include "ScriptAPI/Core/Shader.h"

#include "Runtime/Export/Graphics/MaterialBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// The signature text, parameter types included, identifies the engine function, so it must change
// together with it.
Tarvik::InternalCall<Shader_Find_Function> s_Find("ZorvaEngine.Shader::Find(System.String)");
Tarvik::InternalCall<Shader_PropertyToID_Function> s_PropertyToID("ZorvaEngine.Shader::PropertyToID(System.String)");
} // namespace

Shader* Shader::Find(Tarvik::String* name)
{
    return FromScriptingObject<Shader>(s_Find(ToScriptingObject(name)));
}

int32_t Shader::PropertyToID(Tarvik::String* name)
{
    return s_PropertyToID(ToScriptingObject(name));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Shader, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Shader")
{
    using ZorvaEngine::Shader;
    r.Method("Find", &Shader::Find);
    r.Method("PropertyToID", &Shader::PropertyToID);
}
