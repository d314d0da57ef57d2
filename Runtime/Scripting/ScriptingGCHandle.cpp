#include "Runtime/Scripting/ScriptingGCHandle.h"

#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

ScriptingGCHandle& ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleKind kind)
{
    // Taking a new target first lets go of the old one, so a reused wrapper neither leaks its handle nor
    // keeps a stale cached pointer.
    Release();
    m_Kind = kind;
    if (object == nullptr)
        return *this;
    if (kind == kGCHandleWeak)
    {
        m_Handle = ScriptingGCHandleNewWeak(object);
        ScriptingObjectRef::Store(&m_Object, nullptr);
    }
    else
    {
        m_Handle = ScriptingGCHandleNewStrong(object);
        ScriptingObjectRef::Store(&m_Object, object);
    }
    return *this;
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Kind == kGCHandleStrongPinned)
        return m_Object;
    return IsEmpty() ? nullptr : ResolveTarget(m_Handle);
}

void ScriptingGCHandle::Release()
{
    ScriptingGCHandleFree(&m_Handle);
    m_Handle = kEmptyHandle;
    m_Kind = kGCHandleNone;
    m_Object = nullptr;
}
