/*
 * Gives an event attribute's native record back through a named internal call. Release does the
 * work using the shared handle helpers, and both Dispose and Finalize lead back to it, so one
 * ownership check covers every path.
 */
#include "ScriptAPI/VFX/VFXEventAttribute.h"

#include "Modules/VFX/Public/VFXBindings.h"
#include "ScriptAPI/VFX/VFXHandle.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::Experimental::VFX
{
namespace
{
Tarvik::InternalCall<VFXEventAttribute_Internal_Destroy_Function>
    s_DestroyAttribute("ZorvaEngine.Experimental.VFX.VFXEventAttribute::Internal_Destroy(System.IntPtr)");
} // namespace

void VFXEventAttribute::Release()
{
    ReleaseVFXHandle(*this, s_DestroyAttribute);
}

void VFXEventAttribute::Dispose()
{
    // The helper releases first and then suppresses the finaliser, so a disposed attribute needs
    // no later finaliser run.
    DisposeVFXHandle(*this);
}

void VFXEventAttribute::Finalize()
{
    FinalizeVFXHandle(*this);
}
} // namespace ZorvaEngine::Experimental::VFX

TARVIK_REGISTER(ZorvaEngine::Experimental::VFX::VFXEventAttribute, ZorvaEngine::kVFXModuleImage,
                "ZorvaEngine.Experimental.VFX", "VFXEventAttribute")
{
    using ZorvaEngine::Experimental::VFX::VFXEventAttribute;
    r.Field("m_NativePtr", &VFXEventAttribute::m_NativePtr).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Owns", &VFXEventAttribute::m_Owns).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Release", &VFXEventAttribute::Release);
    r.Method("Dispose", &VFXEventAttribute::Dispose);
}
