#pragma once
// What the event attribute and the spawner state share: the address of a native record and whether the script
// object made it. Only a made record goes back, once, through the class's "Internal_Destroy"; a borrowed one is
// only forgotten.

#include "ScriptAPI/Core/ModuleWrapperHelpers.h"

#include "Tarvik/GC.h"
#include "Tarvik/InternalCalls.h"

namespace ZorvaEngine::Experimental::VFX
{
template <class Handle, class Record>
void ReleaseVFXHandle(Handle& handle, Tarvik::InternalCall<void(Record*)>& destroy)
{
    if (handle.m_Owns)
        ReleaseNativeHandle(handle.m_NativePtr, [&destroy](void* record) { destroy(static_cast<Record*>(record)); });
    handle.m_NativePtr = nullptr;
}

template <class Handle> void DisposeVFXHandle(Handle& handle)
{
    handle.Release();
    Tarvik::GC::SuppressFinalize(&handle);
}

template <class Handle> void FinalizeVFXHandle(Handle& handle)
{
    FinalizeAfterRelease(&handle, [&handle] { handle.Release(); });
}
} // namespace ZorvaEngine::Experimental::VFX
