/*
 * Carries out script requests to find, load and unload assets and to poll or steer asynchronous
 * operations. A load turns the script path into slash form, picks entries from the resource
 * manager, resolves each entry to a native object, and hands back its wrapper only if it fits the
 * asked type. Bodies run inside RunInternalCall, report bad arguments through its exception
 * parameter and return at once with a null or false result. A plain miss is not an error: it gives
 * null, or an empty array when many were asked for.
 */
#include "Runtime/Export/SceneManager/ResourcesBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/SceneManager/SceneManagerBindings.h"
#include "Runtime/Export/Scripting/GameObjectBindings.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

namespace
{
char LowerAscii(char c)
{
    // Bytes outside 'A' to 'Z' pass unchanged, so the parts of a multi-byte UTF-8 character are
    // compared exactly and no locale plays a role. 'Q' (81) becomes 81 - 65 + 97 = 113, 'q'.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

core::string SlashedPath(const core::string& path)
{
    // Works on a copy, leaving the caller's string alone. Replacing single bytes is correct for
    // UTF-8, where a backslash byte never occurs inside a longer character.
    core::string result(path, kMemTempAlloc);
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i] == '\\')
            result[i] = '/';
    return result;
}

// The wrapper of a resolved resource when it answers for the type: the object itself when its script class
// is the type or derives from it, else a game object's first component of the type (whose search may raise).
ScriptingObjectPtr MatchingResource(Object* object, ScriptingClassPtr klass, ScriptingObjectPtr systemType)
{
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
    if (wrapper == nullptr)
        return nullptr;
    // This test comes before the component search, so asking for the game object class, or a base
    // of it, yields the object itself and not one of its components.
    if (ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
        return wrapper;
    if (object->Is<GameObject>())
        return GameObject_CUSTOM_GetComponent(wrapper, systemType);
    return nullptr;
}

Object* ResolveResource(ResourceManager& resources, InstanceID instanceID)
{
    // Dependencies are preloaded before the object itself is looked up. The result may still be
    // null, which MatchingResource accepts.
    resources.PreloadDependencies(instanceID);
    return InstanceIDToObjectLoaded(instanceID);
}
} // namespace

bool ResourcePathLiesUnder(const core::string& entryPath, const core::string& givenPath)
{
    size_t entryLength = entryPath.size();
    size_t givenLength = givenPath.size();
    // Only the local lengths shrink; the strings stay as they are. A given path of "/" thus gets
    // length 0 and covers everything, just like an empty one.
    if (entryLength > 0 && entryPath[entryLength - 1] == '/')
        --entryLength;
    if (givenLength > 0 && givenPath[givenLength - 1] == '/')
        --givenLength;
    // This check also bounds the loop below: past it, every index under givenLength is valid in
    // both strings.
    if (entryLength < givenLength)
        return false;
    if (givenLength == 0)
        return true;
    // Both paths use '/' already: a slash of the entry stands only for a slash of the given path.
    for (size_t i = 0; i < givenLength; ++i)
        if (LowerAscii(entryPath[i]) != LowerAscii(givenPath[i]))
            return false;
    if (entryLength == givenLength)
        return true;
    // A shared prefix is not enough; it must end at a folder border. Given "UI/Icon", the entry
    // "UI/Icon/a" passes because its next character is a slash, while "UI/Icons" fails. The second
    // half serves a given path that still ends in a slash after one was dropped: "UI//" shortens
    // to "UI/" and still covers "UI/a".
    return entryPath[givenLength] == '/' || (givenLength > 0 && givenPath[givenLength - 1] == '/');
}

// ---- Resources ----

ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, 2);
}

ScriptingObjectPtr Resources_CUSTOM_Load(ScriptingStringPtr path_, ScriptingObjectPtr systemTypeInstance_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingObjectPtr
        {
            ScriptingStringArgument path(path_);
            ScriptingReferenceSlot systemType(systemTypeInstance_);
            if (systemType.IsNull())
            {
                exception = CreateArgumentNullException("systemTypeInstance");
                return nullptr;
            }
            ResourceManager* resources = GetResourceManagerPtr();
            ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType.Get());
            if (resources == nullptr || klass == nullptr)
                return nullptr;
            ResourceManager::Range range = resources->GetPathRange(SlashedPath(path.ToUtf8()));
            // Several entries can share one path with objects of different types, so the walk goes
            // on until one fits. The first match in container order wins, and entries after it are
            // not resolved.
            for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
            {
                Object* object = ResolveResource(*resources, it->second.GetInstanceID());
                if (ScriptingObjectPtr found = MatchingResource(object, klass, systemType.Get()))
                    return found;
            }
            return nullptr;
        });
}

ScriptingArrayPtr Resources_CUSTOM_LoadAll(ScriptingStringPtr path_, ScriptingObjectPtr systemTypeInstance_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
        {
            ScriptingStringArgument path(path_);
            ScriptingReferenceSlot systemType(systemTypeInstance_);
            if (path.IsNull())
            {
                exception = CreateArgumentNullException("path");
                return nullptr;
            }
            if (systemType.IsNull())
            {
                exception = CreateArgumentNullException("systemTypeInstance");
                return nullptr;
            }
            ScriptingClassPtr objectClass = CoreScriptingClasses::Get().object;
            ResourceManager* resources = GetResourceManagerPtr();
            ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType.Get());
            // Scripts get an empty array here, not null, so the result can be looped over without
            // a check. Null comes back only together with an exception.
            if (resources == nullptr || klass == nullptr)
                return ScriptingArrayFromRefs(nullptr, 0, objectClass);
            const core::string given = SlashedPath(path.ToUtf8());
            // The collected wrappers are held by a script array while more resources load.
            ScriptingArrayPtr collected = nullptr;
            int32_t count = 0;
            ResourceManager::Range range = resources->GetAll();
            for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
            {
                // The path test runs before anything is resolved, so entries outside the folder
                // cost a string comparison and no loading.
                if (!ResourcePathLiesUnder(it->first, given))
                    continue;
                Object* object = ResolveResource(*resources, it->second.GetInstanceID());
                ScriptingObjectPtr found = MatchingResource(object, klass, systemType.Get());
                if (found == nullptr)
                    continue;
                // Full or not yet made: start with 8 slots, then double. Nine matches allocate 8,
                // then 16, with the first 8 references copied across before the old array is let
                // go.
                if (collected == nullptr || count == ScriptingArrayLength(collected))
                {
                    ScriptingArrayPtr grown = ScriptingArrayNew(objectClass, sizeof(void*), count == 0 ? 8 : count * 2);
                    for (int32_t i = 0; i < count; ++i)
                        ScriptingArraySetRef(grown, i, ScriptingArrayGetRef(collected, i));
                    collected = grown;
                }
                ScriptingArraySetRef(collected, count++, found);
            }
            // The growing array may have unused slots at its end, so the matches are copied to one
            // of exact length: 9 matches held in 16 slots return as an array of 9. With no match,
            // count is 0, collected is still null, and the loop never touches it.
            ScriptingArrayPtr result = ScriptingArrayNew(objectClass, sizeof(void*), count);
            for (int32_t i = 0; i < count; ++i)
                ScriptingArraySetRef(result, i, ScriptingArrayGetRef(collected, i));
            return result;
        });
}

ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingObjectPtr type_, ScriptingStringPtr path_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingObjectPtr
        {
            ScriptingReferenceSlot type(type_);
            ScriptingStringArgument path(path_);
            if (type.IsNull())
            {
                exception = CreateArgumentNullException("type");
                return nullptr;
            }
            // A null and an empty path raise the same error. The type was checked first, so if
            // both arguments are bad the type is the one reported.
            if (path.IsNull() || path.ToUtf8().empty())
            {
                exception = CreateArgumentException("Invalid path");
                return nullptr;
            }
            ScriptingClassPtr klass = ScriptingClassFromSystemType(type.Get());
            // The built-in store is searched by native type, so a script class without one ends in
            // null and no exception.
            const RuntimeType* nativeType = klass != nullptr ? FindNativeTypeForScriptingClass(klass) : nullptr;
            if (nativeType == nullptr)
                return nullptr;
            Object* resource = GetBuiltinResourceStore().GetResource(nativeType, path.ToUtf8().c_str());
            ScriptingObjectPtr wrapper = resource != nullptr ? ScriptingWrapperFor(resource) : nullptr;
            // The lookup used the native type, so the wrapper is checked once more against the
            // script class that was really asked for.
            if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
                return nullptr;
            return wrapper;
        });
}

ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation =
        SharedObjectFactory<AsyncOperation>::Create<UnloadUnusedAssetsOperation>(kMemDefault, true, false);
    // The wrapping call below takes over this function's reference, so the operation must not be
    // released or used here after it.
    GetPreloadManager().AddToQueue(operation);
    return CreateScriptAsyncOperation(operation);
}

// ---- AsyncOperation ----

void AsyncOperation_CUSTOM_InternalDestroy(void* ptr)
{
    // The cast is valid only for an address that was stored as an AsyncOperation pointer, which is
    // how CreateScriptAsyncOperation stores it in the script object.
    AsyncOperation_InternalDestroy(static_cast<AsyncOperation*>(ptr));
}

bool AsyncOperation_CUSTOM_get_isDone(ScriptingObjectPtr self_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> bool
        {
            ScriptingReferenceSlot self(self_);
            AsyncOperation* operation = CheckedNativeRecord<AsyncOperation>(self, exception);
            // A failed self check leaves operation null with the exception set; the false is then
            // just a filler result.
            return operation != nullptr && operation->IsDone();
        });
}

void AsyncOperation_CUSTOM_set_allowSceneActivation(ScriptingObjectPtr self_, bool allow)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            ScriptingReferenceSlot self(self_);
            if (AsyncOperation* operation = CheckedNativeRecord<AsyncOperation>(self, exception))
                operation->SetAllowSceneActivation(allow);
        });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Resources, FindObjectsOfTypeAll)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Resources, Load)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Resources, LoadAll)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Resources, GetBuiltinResource)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Resources, UnloadUnusedAssets)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AsyncOperation, InternalDestroy)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AsyncOperation, get_isDone)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AsyncOperation, set_allowSceneActivation)
