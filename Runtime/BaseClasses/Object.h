#pragma once
// Root of every engine object: assets, game objects, components and managers. An object is named by
// its instance ID and found through one global registry (ID map plus one set per class). Objects are
// produced through their class's factory, registered, and later unregistered and destroyed through the
// registry, never deleted directly.

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef int32_t InstanceID;
enum : InstanceID
{
    kInstanceIDNone = 0
};

// Flag bits of AwakeFromLoad. Loading from disk passes 3, code that creates or adds an object 4,
// activation of a game object 8.
enum AwakeFromLoadMode : int32_t
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

// The hide flags scripts read and write (7 bits).
enum HideFlags : uint32_t
{
    kHideFlagsNone = 0,
    kHideInHierarchy = 1,
    kHideInInspector = 2,
    kDontSaveInEditor = 4,
    kNotEditable = 8,
    kDontSaveInBuild = 16,
    kDontUnloadUnusedAsset = 32,
    kHideFlagsMask = 0x7F,
};

// Kinds of object events; other subsystems send kinds of their own.
enum ObjectEventKind : int32_t
{
    kObjectWillDestroyEvent = 2,
};
class Object;
typedef void (*ObjectEventCallback)(void* userData, Object* sender, int eventKind);

// Operations that are forbidden while certain engine code runs (script call restrictions).
enum ScriptCallRestriction : uint32_t
{
    kForbidImmediateDestroy = 1,
    kForbidSendMessage = 4,
};

// The transfer passes run an object's transfer function; they belong to serialization.
class FastBinaryWrite;
class FastBinaryRead;
class ReferenceRemapTransfer;
class TypeTreeBuilder;
class SafeBinaryRead;

struct ObjectEventNode;
class MessageIdentifier;
struct MessageData;

class Object
{
public:
    static RuntimeType s_RuntimeType;
    static const char* GetClassStringStatic() { return "Object"; }
    ZORVA_DECLARE_OBJECT_SERIALIZE()

    Object(MemLabelId label, ObjectCreationMode mode);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Called once while the object is unregistered, before its destructor.
    virtual void PrepareDestroy() {}
    // After the object was loaded, created, added or activated; mode is a set of AwakeFromLoadMode bits.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) { (void)mode; }
    // After the persistent manager read the object's fields, before AwakeFromLoad.
    virtual void PostRead() {}
    // Repairs the object after loading.
    virtual void CheckConsistency() {}
    // Puts the fields to their defaults.
    virtual void Reset() {}
    // Called right after Reset when a component is added to a game object.
    virtual void ResetAfterAdd() {}
    virtual const RuntimeType* GetType() const { return &s_RuntimeType; }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) { (void)name; }
    virtual void SetHideFlags(uint32_t flags);
    // Stores (non-null) or detaches (null) the script wrapper of this object.
    virtual void SetCachedScriptingObject(ScriptingObjectPtr object);
    // Script components are their own script instance: no generic wrapper is ever made for them.
    virtual bool HasOwnScriptInstance() const { return false; }

    // Whether the serialized layout can differ between two objects of this class (script components).
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    // The five transfer passes; each persistent class runs its base's transfer, then its own fields.
    virtual void TransferFastBinaryWrite(FastBinaryWrite& transfer);
    virtual void TransferFastBinaryRead(FastBinaryRead& transfer);
    virtual void TransferRemapPPtr(ReferenceRemapTransfer& transfer);
    virtual void TransferTypeTree(TypeTreeBuilder& transfer);
    virtual void TransferSafeBinaryRead(SafeBinaryRead& transfer);

    InstanceID GetInstanceID() const { return m_InstanceID; }
    MemLabelId GetMemoryLabel() const;
    // The class's runtime type index cached at registration; 2047 while not yet known.
    RuntimeTypeIndex GetRuntimeTypeIndex() const { return m_Bits >> kTypeIndexShift; }
    const char* GetClassName() const { return GetType()->className; }

    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    // Only the persistent manager attaches objects to files and detaches them.
    void SetIsPersistent(bool persistent);
    // A one-bit mark other subsystems use for their own bookkeeping.
    bool GetTemporaryFlag() const { return (m_Bits & kTemporaryBit) != 0; }
    void SetTemporaryFlag(bool value);
    uint32_t GetHideFlags() const { return (m_Bits >> kHideFlagsShift) & kHideFlagsMask; }
    bool IsDontSaveFlagSet() const { return (GetHideFlags() & kDontSaveInEditor) != 0; }

    // "Is a" test on the cached type index: two integer operations, no virtual call.
    bool IsDerivedFrom(const RuntimeType* type) const { return IsDerivedFromIndex(GetRuntimeTypeIndex(), type); }
    template <class T> bool Is() const { return IsDerivedFrom(TypeOf<T>()); }

    const ScriptingGCHandle& GetScriptingHandle() const { return m_ScriptingHandle; }

    // Creation and registration.
    static Object* Produce(const RuntimeType* targetType, const RuntimeType* produceType, InstanceID instanceID,
                           MemLabelId label, ObjectCreationMode mode);
    static void AssignNewInstanceID(Object* object);
    static void AssignNewInstanceIDNoLock(Object* object);
    // A fresh run-time instance ID from the counter objects take theirs from, for records that stand for an
    // object without being one; no object ever gets the same ID. Safe on any thread.
    static InstanceID AllocateRuntimeInstanceID();
    static void RegisterInstanceID(Object* object);
    // Copies the type index first; the caller holds the registry mutex.
    static void RegisterInstanceIDNoLock(Object* object);
    // A batch of objects that carry their IDs, under the registry lock the caller holds: the tables grow
    // once for the batch and lookups wait once for it instead of once per object.
    static void RegisterInstanceIDsNoLock(Object* const* objects, size_t count);
    static void SetTypeIndexFromType(Object* object);

    // Lookup. IDToPointer is for the main thread; loading threads use IDToPointerLocked.
    static Object* IDToPointer(InstanceID instanceID);
    // Also finds an object that a load in progress is still constructing.
    static Object* IDToPointerLocked(InstanceID instanceID);
    // Registered under the ID, or loadable from a file by the persistent manager.
    static bool IsInstanceIDAvailable(InstanceID instanceID);
    static void ClearLoadedInstanceIDs(InstanceID* instanceIDs, size_t count);
    static size_t GetLoadedObjectCount();

    // Destruction. Unregister needs the registry mutex held by the caller.
    static void Unregister(Object* object);
    static void DestroyUnregistered(Object* object);

    // Event callbacks; callbacks may remove any node, their own included, while the list is invoked.
    static void AddEvent(Object* object, ObjectEventCallback callback, void* userData);
    static void RemoveEvent(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const Object* object, ObjectEventCallback callback, const void* userData);
    static void InvokeEvent(Object* object, int eventKind);

    // Delivers a message to this one object when its class handles it.
    static void SendMessageToSelf(Object* object, const MessageIdentifier& message, MessageData& data);

protected:
    ScriptingGCHandle m_ScriptingHandle;

private:
    friend struct ObjectRegistryAccess;

    enum : uint32_t
    {
        kLabelMask = 0xFFFu,
        kTemporaryBit = 1u << 12,
        kHideFlagsShift = 13,
        kPersistentBit = 1u << 20,
        kTypeIndexShift = 21,
        kTypeIndexUnknown = 0x7FFu,
    };

    void ReleaseEventList();

    InstanceID m_InstanceID;
    // Bits 0-11 memory label, 12 temporary mark, 13-19 hide flags, 20 persistent, 21-31 type index.
    uint32_t m_Bits;
    ObjectEventNode* m_EventList;
};

template <class T> inline T* object_cast(Object* object)
{
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}
template <class T> inline const T* object_cast(const Object* object)
{
    return object != nullptr && object->Is<T>() ? static_cast<const T*>(object) : nullptr;
}

void LockObjectRegistry();
void UnlockObjectRegistry();

// Null does nothing. A persistent object is first forgotten by the persistent manager; then unregisters
// (under the registry mutex), destroys and frees under the object's label.
void DeleteObjectAndUnregister(Object* object);
// With forgetFile the persistent manager forgets the ID even when no object is registered under it.
void DestroyObjectByInstanceID(InstanceID instanceID, bool forgetFile);
// Null for an ID <= 0; otherwise the object, loaded from its file when it is not in memory.
Object* LoadObjectByInstanceID(InstanceID instanceID);

// Every registered object whose class is the type or derives from it; sorted by instance ID on request.
void FindObjectsOfType(const RuntimeType* type, dynamic_array<Object*>& result, bool sorted);
void FindObjectIDsOfType(const RuntimeType* type, dynamic_array<InstanceID>& result, bool sorted);

uint32_t GetScriptCallRestrictions();
// Returns the previous set; callers restore it when their scope ends.
uint32_t SetScriptCallRestrictions(uint32_t restrictions);
bool IsWorldPlaying();
// The player never clears the flag; tests of edit-time paths do.
void SetIsWorldPlaying(bool playing);

// An object made by code: memory label, run-time instance ID, Reset and AwakeFromLoad.
template <class T>
T* CreateObjectFromCode(AwakeFromLoadMode mode = kInstantiateOrCreateFromCodeAwakeFromLoad,
                        MemLabelId label = kMemBaseObject)
{
    T* object =
        static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), kInstanceIDNone, label, kCreateObjectDefault));
    if (object != nullptr)
    {
        object->Reset();
        object->AwakeFromLoad(mode);
    }
    return object;
}
