/*
 * Gives scripts a handle on a native property sheet: the constructor creates the sheet, the
 * setters and Clear forward to the engine, and Dispose destroys it. The pointer in m_Ptr ties
 * these steps together, since Dispose tests and resets it and the finaliser releases the sheet
 * through that same Dispose. Text names are first turned into integer ids, so the engine setters
 * work with ids.
 */
#include "ScriptAPI/Core/MaterialPropertyBlock.h"

#include "Runtime/Export/Graphics/MaterialBindings.h"
#include "Runtime/Math/Color.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Shader.h"

#include "Tarvik/GC.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
InternalCall<MaterialPropertyBlock_SetFloatImpl_Function>
    s_BlockSetFloatImpl("ZorvaEngine.MaterialPropertyBlock::SetFloatImpl(System.Int32,System.Single)");
InternalCall<MaterialPropertyBlock_SetColorImpl_Injected_Function>
    s_BlockSetColorImpl("ZorvaEngine.MaterialPropertyBlock::SetColorImpl_Injected(System.Int32,ZorvaEngine.Color&)");
InternalCall<MaterialPropertyBlock_CreateImpl_Function> s_BlockCreateImpl("ZorvaEngine.MaterialPropertyBlock::CreateImpl()");
InternalCall<MaterialPropertyBlock_DestroyImpl_Function>
    s_BlockDestroyImpl("ZorvaEngine.MaterialPropertyBlock::DestroyImpl(System.IntPtr)");
InternalCall<MaterialPropertyBlock_Clear_Function> s_BlockClear("ZorvaEngine.MaterialPropertyBlock::Clear(System.Boolean)");
} // namespace

MaterialPropertyBlock::MaterialPropertyBlock()
{
    m_Ptr = s_BlockCreateImpl();
}

void MaterialPropertyBlock::Dispose()
{
    // The null test and the reset below let a second Dispose skip the destroy call; without the
    // reset the same sheet would be destroyed twice.
    if (m_Ptr != nullptr)
    {
        s_BlockDestroyImpl(static_cast<ShaderPropertySheet*>(m_Ptr));
        m_Ptr = nullptr;
    }
    Tarvik::GC::SuppressFinalize(this);
}

void MaterialPropertyBlock::Finalize()
{
    // Acts as try/finally: the base finaliser runs whether Dispose returns or throws, and an
    // exception is passed on afterwards.
    try
    {
        Dispose();
    }
    catch (...)
    {
        Tarvik::Object::Finalize();
        throw;
    }
    Tarvik::Object::Finalize();
}

void MaterialPropertyBlock::SetFloat(int32_t nameID, float value)
{
    s_BlockSetFloatImpl(ToScriptingObject(this), nameID, value);
}
void MaterialPropertyBlock::SetFloat(Tarvik::String* name, float value)
{
    SetFloat(Shader::PropertyToID(name), value);
}
void MaterialPropertyBlock::SetColor(int32_t nameID, Color value)
{
    Color local = value;
    // The engine gets the address of the local copy, so Color must keep the memory layout of
    // ColorRGBAf.
    s_BlockSetColorImpl(ToScriptingObject(this), nameID, reinterpret_cast<const ColorRGBAf*>(&local));
}
void MaterialPropertyBlock::SetColor(Tarvik::String* name, Color value)
{
    SetColor(Shader::PropertyToID(name), value);
}
void MaterialPropertyBlock::Clear()
{
    s_BlockClear(ToScriptingObject(this), true);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::MaterialPropertyBlock, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                "MaterialPropertyBlock")
{
    using ZorvaEngine::MaterialPropertyBlock;
    r.Field("m_Ptr", &MaterialPropertyBlock::m_Ptr);
    // SetFloat is overloaded, so the cast has to pick the member; the form taking an id is the one
    // registered.
    r.Method("SetFloat",
             static_cast<void (MaterialPropertyBlock::*)(int32_t, float)>(&MaterialPropertyBlock::SetFloat));
    r.Method("SetColor", static_cast<void (MaterialPropertyBlock::*)(int32_t, ZorvaEngine::Color)>(
                             &MaterialPropertyBlock::SetColor));
    r.Method("Clear", &MaterialPropertyBlock::Clear);
    r.Method("Dispose", &MaterialPropertyBlock::Dispose);
}
