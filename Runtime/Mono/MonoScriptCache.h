#pragma once
// The shared, reference-counted record of one script class: its kind (or why it cannot be used), its
// message methods in a fixed table of slots, and its execution order. Built once per class, so that
// per-frame dispatch is one indexed load; kept in the scripting manager's map while anyone holds it.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class Object;
class ScriptingManager;

enum ScriptClassStatus : int32_t
{
    kScriptClassMissing = -7,
    kScriptClassGeneric = -6,
    kScriptClassInterface = -5,
    kScriptClassAbstract = -4,
    kScriptClassNotFound = -3,
    kScriptClassWrongBase = -2,
    kScriptClassNotInitialized = -1,
    kScriptClassMonoBehaviour = 0,
    kScriptClassScriptableObject = 1,
};

// The fixed message slots; registered engine messages follow at kScriptMessageSlotCount + message ID.
enum ScriptMessageSlot : int
{
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotInternalAwake = 4,
    kSlotPlainStart = 5,
    kSlotPlainMain = 6,
    kSlotOnRenderObject = 7,
    kSlotOnEnable = 8,
    kSlotOnEnableInternal = 9,
    kSlotOnDisable = 10,
    kSlotOnDisableInternal = 11,
    kSlotStart = 12,
    kSlotMain = 13,
    kSlotOnRenderImage = 14,
    kSlotOnDrawGizmos = 15,
    kSlotOnGUI = 16,
    kSlotOnValidate = 17,
    kSlotOnDestroy = 18,
    kSlotOnAudioFilterRead = 19,
    kSlotOnDidApplyAnimationProperties = 20,
    kFirstModuleMessageSlot = 21,
    kScriptMessageSlotCount = 28,
};

// Gets a found method of the slot's name; returns the method to store, or null to reject it.
typedef ScriptingMethodPtr (*ScriptMessageChecker)(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                   Object* context);

struct MonoScriptCache
{
    std::atomic<int32_t> referenceCount{1};
    ScriptingClassPtr klass = nullptr;
    dynamic_array<ScriptingMethodPtr> methods;
    int32_t scriptStatus = kScriptClassNotInitialized;
    uint64_t classKey = 0;
    bool isStateMachineBehaviour = false;
    bool isSharedBetweenAnimators = false;
    int32_t executionOrder = 0;
    // The class's commands in the serialization cache; filled by the script-field transfer on first use.
    void* serializationCommands = nullptr;

    MonoScriptCache();
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    static MonoScriptCache* Build(ScriptingClassPtr klass, Object* context, int32_t executionOrder);
    // Takes a hold and enters the cache in the scripting manager's map (which keeps the build's reference).
    static void Retain(MonoScriptCache* cache);
    // Drops a hold; when only the map's reference is left the map lets go of it as well.
    static void Release(MonoScriptCache* cache);

    ScriptingMethodPtr GetMethod(int slot) const
    {
        return static_cast<size_t>(slot) < methods.size() ? methods[static_cast<size_t>(slot)] : nullptr;
    }
    static bool IsValidKind(int32_t status) { return status >= 0 && status <= 2; }
    static bool IsScriptableObjectKind(int32_t status) { return status == 1 || status == 2; }

    // True when the method has exactly `count` parameters, each of a class the expected one derives from (or
    // System.Object); otherwise logs one error and answers false.
    static bool CheckMessageSignature(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                      const ScriptingClassPtr* expected, int count, Object* context);
};

// The key of a class in the scripting manager's map.
inline uint64_t ScriptCacheKey(ScriptingClassPtr klass)
{
    return ~reinterpret_cast<uint64_t>(klass);
}

// The class test by which a cache refuses a class as generic: a generic definition or an instance of one.
bool IsScriptCacheGenericClass(ScriptingClassPtr klass);

// The shared cache of the class, built when none exists; a non-zero order replaces the shared one. The
// caller takes its own hold with MonoScriptCache::Retain.
MonoScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder);

// Module start-up, before any cache is built: names slot `index` (21 to 27) and gives it a checker.
void RegisterScriptMessageSlot(int index, ScriptMessageChecker checker, const char* name);
// The name of a fixed slot ("" for an empty one).
const char* GetScriptMessageSlotName(int index);
