#pragma once
// A GC handle embedded in engine objects: how engine memory, which the collector never scans, keeps or
// names a script object. A weak handle does not keep its object alive and is resolved through the runtime
// on every use (null once collected). A strong handle keeps its object alive and unmoved, so the wrapper
// caches the pointer and resolving it costs no runtime call.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

enum ScriptingGCHandleKind : int32_t
{
    kGCHandleNone = 0,
    kGCHandleWeak = 1,
    kGCHandleStrongPinned = 2,
};

class ScriptingGCHandle
{
public:
    static constexpr uint64_t kEmptyHandle = ~uint64_t(0);

    // Copies name the same runtime handle: exactly one of them releases it.
    ScriptingGCHandle() = default;

    bool IsEmpty() const { return m_Handle == kEmptyHandle; }
    ScriptingGCHandleKind GetKind() const { return m_Kind; }
    uint64_t GetRawHandle() const { return m_Handle; }
    // The object a strong handle keeps; null for weak or empty handles.
    ScriptingObjectPtr GetCachedObject() const { return m_Object; }

    // Releases what the wrapper held, stores the kind, then takes a weak handle (kind 1) or a strong pinned
    // one (any other kind) on the object. A null object leaves the handle empty and the target null.
    ScriptingGCHandle& Acquire(ScriptingObjectPtr object, ScriptingGCHandleKind kind);
    ScriptingGCHandle& AcquireWeak(ScriptingObjectPtr object) { return Acquire(object, kGCHandleWeak); }
    ScriptingGCHandle& AcquireStrong(ScriptingObjectPtr object) { return Acquire(object, kGCHandleStrongPinned); }
    // Strong: the cached target; otherwise the runtime's target of the handle (null when empty or collected).
    ScriptingObjectPtr Resolve() const;
    // Frees the runtime handle unless empty; leaves the wrapper empty with kind 0.
    void Release();

    // The runtime's target of a raw handle; null for the empty handle.
    static ScriptingObjectPtr ResolveTarget(uint64_t handle);

private:
    uint64_t m_Handle = kEmptyHandle;
    ScriptingGCHandleKind m_Kind = kGCHandleNone;
    ScriptingObjectPtr m_Object = nullptr;
};

// Frees a raw handle unless it is empty; does not reset it.
void ScriptingGCHandleFree(const uint64_t* handle);
