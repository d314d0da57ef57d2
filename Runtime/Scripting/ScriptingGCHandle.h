#pragma once
// Handle of an engine object's script wrapper. The script runtime reaches the engine through the
// scripting bridge, which installs its handle operations when the runtime starts; until then no script
// object exists and every handle stays empty.

#include <cstdint>

struct ScriptingObject;
typedef ScriptingObject* ScriptingObjectPtr;

enum ScriptingGCHandleKind : int32_t
{
    kGCHandleWeak = 1,
    kGCHandleStrongPinned = 2,
};

// What the engine needs of the script runtime for wrapper handles.
struct ScriptingHandleOps
{
    uint32_t (*acquire)(ScriptingObjectPtr object, ScriptingGCHandleKind kind);
    ScriptingObjectPtr (*resolveTarget)(uint32_t handle);
    void (*release)(uint32_t handle);
    // Clears the native object pointer a wrapper keeps, so that scripts see the object as destroyed.
    void (*clearNativePointer)(ScriptingObjectPtr wrapper);
};

// Null uninstalls. The ops must outlive every handle acquired through them.
void SetScriptingHandleOps(const ScriptingHandleOps* ops);
const ScriptingHandleOps* GetScriptingHandleOps();

class ScriptingGCHandle
{
public:
    static constexpr uint32_t kEmptyHandle = 0xFFFFFFFFu;

    bool IsEmpty() const { return m_Handle == kEmptyHandle; }
    ScriptingGCHandleKind GetKind() const { return m_Kind; }
    // The object a pinned strong handle keeps; null for weak or empty handles.
    ScriptingObjectPtr GetCachedObject() const { return m_Object; }

    // A null object leaves the handle empty.
    void Acquire(ScriptingObjectPtr object, ScriptingGCHandleKind kind);
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, kGCHandleStrongPinned); }
    // The cached object of a strong handle, else the runtime's target (null once collected).
    ScriptingObjectPtr ResolveTarget() const;
    void Release();

private:
    uint32_t m_Handle = kEmptyHandle;
    ScriptingGCHandleKind m_Kind = kGCHandleWeak;
    ScriptingObjectPtr m_Object = nullptr;
};
