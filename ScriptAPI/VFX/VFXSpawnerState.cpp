/*
 * Gives scripts an object around a native spawner-state address, which it either owns or borrows.
 * Release, Dispose and Finalize hand the object to the shared handle helpers, and only Release
 * passes the native destroy call itself. The runtime's path is CreateSpawnerStateWrapper first,
 * then SetWrapValue for each address.
 */
#include "ScriptAPI/VFX/VFXSpawnerState.h"

#include "Modules/VFX/Public/VFXBindings.h"
#include "ScriptAPI/VFX/VFXHandle.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Experimental::VFX
{
namespace
{
Tarvik::InternalCall<VFXSpawnerState_Internal_Destroy_Function>
    s_DestroyState("ZorvaEngine.Experimental.VFX.VFXSpawnerState::Internal_Destroy(System.IntPtr)");
} // namespace

void VFXSpawnerState::Release()
{
    ReleaseVFXHandle(*this, s_DestroyState);
}

void VFXSpawnerState::Dispose()
{
    DisposeVFXHandle(*this);
}

void VFXSpawnerState::Finalize()
{
    FinalizeVFXHandle(*this);
}

VFXSpawnerState* VFXSpawnerState::CreateSpawnerStateWrapper()
{
    // Address null with ownership false: a borrowing state, the only kind SetWrapValue accepts.
    return Tarvik::New<VFXSpawnerState>(nullptr, false);
}

void VFXSpawnerState::SetWrapValue(void* nativePtr)
{
    // Repointing an owning state would leak its record and later destroy one it never made.
    if (m_Owns)
        Tarvik::Throw<Tarvik::Exception>(kOwnedStateRefusal);
    // The previous address is simply overwritten, since a borrowing state has nothing to give
    // back.
    m_NativePtr = nativePtr;
}
} // namespace ZorvaEngine::Experimental::VFX

TARVIK_REGISTER(ZorvaEngine::Experimental::VFX::VFXSpawnerState, ZorvaEngine::kVFXModuleImage,
                "ZorvaEngine.Experimental.VFX", "VFXSpawnerState")
{
    using ZorvaEngine::Experimental::VFX::VFXSpawnerState;
    // Private applies to the registered field; the C++ member is public, so its address can be
    // taken here.
    r.Field("m_NativePtr", &VFXSpawnerState::m_NativePtr).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Owns", &VFXSpawnerState::m_Owns).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<void*, bool>();
    r.Method("Release", &VFXSpawnerState::Release);
    r.Method("Dispose", &VFXSpawnerState::Dispose);
    r.Method("CreateSpawnerStateWrapper", &VFXSpawnerState::CreateSpawnerStateWrapper);
    r.Method("SetWrapValue", &VFXSpawnerState::SetWrapValue);
}
