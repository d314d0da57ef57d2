#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
const ScriptingHandleOps* s_Ops = nullptr;
}

void SetScriptingHandleOps(const ScriptingHandleOps* ops)
{
    s_Ops = ops;
}

const ScriptingHandleOps* GetScriptingHandleOps()
{
    return s_Ops;
}

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleKind kind)
{
    Release();
    if (object == nullptr || s_Ops == nullptr)
        return;
    m_Handle = s_Ops->acquire(object, kind);
    m_Kind = kind;
    m_Object = kind == kGCHandleStrongPinned ? object : nullptr;
}

ScriptingObjectPtr ScriptingGCHandle::ResolveTarget() const
{
    if (IsEmpty())
        return nullptr;
    if (m_Kind == kGCHandleStrongPinned)
        return m_Object;
    return s_Ops != nullptr ? s_Ops->resolveTarget(m_Handle) : nullptr;
}

void ScriptingGCHandle::Release()
{
    if (!IsEmpty() && s_Ops != nullptr)
        s_Ops->release(m_Handle);
    m_Handle = kEmptyHandle;
    m_Kind = kGCHandleWeak;
    m_Object = nullptr;
}
