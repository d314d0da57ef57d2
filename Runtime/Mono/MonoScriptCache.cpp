/*
 * Builds the per-class table that tells the engine which script method answers which message.
 * Static initialization names the fixed slots, and RegisterScriptMessageSlot can add or replace
 * entries. Build classifies the class, gathers its methods and those of its parents by name, then
 * fills the fixed slots followed by one slot for each entry of the message list; a method that
 * fails its check leaves its slot null. GetOrCreateScriptCache reuses a cache known to the
 * scripting manager, and Retain and Release count its users.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>
#include <string_view>

namespace
{
const char* const kScriptCacheFile = "Runtime/Mono/MonoScriptCache";
const char* const kEngineAssembly = "ZorvaEngine.dll";

// Hashes the characters and not the pointer, so that a message name held by the engine finds the
// equal method name held by the runtime.
struct NameViewHash
{
    uint32_t operator()(std::string_view name) const { return core::HashBytes32(name.data(), name.size()); }
};

// Points at the name without copying it, so a name given to RegisterScriptMessageSlot has to stay
// valid as long as the slot is in use. A length of 0 marks a slot without a name, which Build
// skips.
struct SlotName
{
    const char* name;
    size_t length;
};

SlotName s_SlotNames[kScriptMessageSlotCount];
// Null means that the slot takes the general rules in FillFixedSlot.
ScriptMessageChecker s_SlotCheckers[kScriptMessageSlotCount];

ScriptingClassPtr CorlibClass(const char* nameSpace, const char* name)
{
    return ScriptingClassFromName(ScriptingCorlibImage(), nameSpace, name);
}

// Messages declare built-in parameter types by their script-language keyword ("bool"), which names a class
// of the core library rather than one of the engine's.
ScriptingClassPtr BuiltInTypeClass(const char* keyword)
{
    static const struct
    {
        const char* keyword;
        const char* name;
    } kBuiltIns[] = {{"bool", "Boolean"}, {"int", "Int32"}, {"float", "Single"}, {"string", "String"}};
    for (const auto& builtIn : kBuiltIns)
        if (std::strcmp(keyword, builtIn.keyword) == 0)
            return CorlibClass("System", builtIn.name);
    // Null cannot match by accident: CheckMessageMethod compares it only with a parameter class
    // that is not null.
    return nullptr;
}

void PostError(const core::string& message, Object* context, uint32_t mode = kLogModeError)
{
    ScriptingManager* manager = GetScriptingManager();
    DebugStringToFile(message.c_str(), kScriptCacheFile, 0, mode, context != nullptr ? context->GetInstanceID() : 0,
                      manager != nullptr ? static_cast<uint64_t>(manager->GetInstanceID()) : 0);
}

ScriptingMethodPtr CheckOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    ScriptingClassPtr renderTexture = ScriptingClassLookupNested("ZorvaEngine.CoreModule.dll", "ZorvaEngine",
                                                                 "RenderTexture");
    const ScriptingClassPtr expected[2] = {renderTexture, renderTexture};
    return MonoScriptCache::CheckMessageSignature(method, klass, expected, 2, context) ? method : nullptr;
}

ScriptingMethodPtr CheckOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    ScriptingClassPtr single = CorlibClass("System", "Single");
    // The method takes a one-dimensional float array and an int. If an expected class cannot be
    // found its entry is null, and then only a parameter declared as System.Object is accepted in
    // that place.
    const ScriptingClassPtr expected[2] = {single != nullptr ? ScriptingClassGetArrayClass(single, 1) : nullptr,
                                           CorlibClass("System", "Int32")};
    return MonoScriptCache::CheckMessageSignature(method, klass, expected, 2, context) ? method : nullptr;
}

struct MessageNamesInit
{
    MessageNamesInit()
    {
        // The position in this list is the slot number, so the list and the slot constants must
        // change together. "Start" and "Main" stand here twice because each has one slot for plain
        // methods only and one that also takes coroutines; FillFixedSlot tells them apart.
        static const char* const kNames[kFirstModuleMessageSlot] = {
            "Update", "LateUpdate", "FixedUpdate", "Awake", "__internalAwake", "Start", "Main",
            "OnRenderObject", "OnEnable", "OnEnableINTERNAL", "OnDisable", "OnDisableINTERNAL", "Start", "Main",
            "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate", "OnDestroy", "OnAudioFilterRead",
            "OnDidApplyAnimationProperties"};
        // Slots from kFirstModuleMessageSlot on begin without a name and stay unused until
        // RegisterScriptMessageSlot names them.
        for (int i = 0; i < kScriptMessageSlotCount; ++i)
            s_SlotNames[i] = i < kFirstModuleMessageSlot ? SlotName{kNames[i], std::strlen(kNames[i])} : SlotName{"", 0};
        s_SlotCheckers[kSlotOnRenderImage] = &CheckOnRenderImage;
        s_SlotCheckers[kSlotOnAudioFilterRead] = &CheckOnAudioFilterRead;
    }
} s_InitMessageNames;

bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
    ScriptingClassPtr klass = type != nullptr ? ScriptingTypeGetClass(type) : nullptr;
    // Only a return type declared as IEnumerator itself counts, not a class that implements it.
    // The null test keeps a missing type from being equal to a failed lookup.
    return klass != nullptr && klass == CorlibClass("System.Collections", "IEnumerator");
}

ScriptingClassPtr ParamClass(ScriptingMethodPtr method, int index)
{
    ScriptingTypePtr type = ScriptingMethodGetParamType(method, index);
    return type != nullptr ? ScriptingTypeGetClass(type) : nullptr;
}

void FillFixedSlot(MonoScriptCache& cache, int slot, ScriptingMethodPtr method, const char* className,
                   Object* context)
{
    const char* name = s_SlotNames[slot].name;
    // A checker decides alone: the parameter and coroutine rules below are not applied to its
    // slot.
    if (s_SlotCheckers[slot] != nullptr)
    {
        cache.methods[slot] = s_SlotCheckers[slot](method, cache.klass, context);
        return;
    }
    if (ScriptingMethodGetParamCount(method) > 0)
    {
        PostError(core::string("Script error (") + className + "): " + name + "() can not take parameters.", context);
        return;
    }
    if (ReturnsEnumerator(method))
    {
        // A Start that returns IEnumerator goes into kSlotStart only, and kSlotPlainStart stays
        // null without an error; a plain Start fills both. Callers can therefore tell from the
        // plain slot whether the method is a coroutine. Any other name, such as Awake, is reported
        // and left out.
        if (slot == kSlotStart || slot == kSlotMain)
            cache.methods[slot] = method;
        else if (slot != kSlotPlainStart && slot != kSlotPlainMain)
            PostError(core::string("Script error (") + className + "): " + name + "() can not be a coroutine.",
                      context);
        return;
    }
    cache.methods[slot] = method;
}

// The middle part must end with a line break, because the closing sentence is appended directly to
// it.
void RejectMessage(const MessageIdentifier& message, const core::string& middle, Object* context)
{
    PostError(core::string("Script error: ") + message.name + "\n" + middle + "The message will be ignored.", context);
}

// Returns the method if it may receive the message, or null after logging why not. The tests run
// from cheap and general to specific, and the first one that accepts or rejects decides.
ScriptingMethodPtr CheckMessageMethod(const MessageIdentifier& message, ScriptingMethodPtr method,
                                      const char* className, Object* context)
{
    // Only a warning: the method still goes through the checks below and can be used.
    if (std::strcmp(message.name, "OnLevelWasLoaded") == 0)
    {
        core::string text = core::string(message.name) + " was found on " + className + "\n" +
                            "This message has been deprecated and will be removed in a later version of Zorva.\n"
                            "Add a delegate to SceneManager.sceneLoaded instead to get notifications after scene "
                            "loading has completed";
        PostError(text, context, kLogModeScriptingWarning);
    }
    const int count = ScriptingMethodGetParamCount(method);
    if (count > 1)
    {
        RejectMessage(message, "The message must have 0 or 1 parameters.\n", context);
        return nullptr;
    }
    // A method may leave out the parameter even when the message carries one.
    if (count == 0)
        return method;
    // A message carries a parameter if it gives an engine type or a type name; with neither, a
    // method that declares one cannot be served.
    if (message.parameterType == nullptr && message.parameterTypeName == nullptr)
    {
        RejectMessage(message, "The message may not have any parameters.\n", context);
        return nullptr;
    }
    ScriptingClassPtr param = ParamClass(method, 0);
    const char* typeName = message.parameterTypeName != nullptr ? message.parameterTypeName : "";
    // The type name is tried both as an engine class and as a language keyword, so "int" accepts a
    // parameter of System.Int32.
    if (message.parameterTypeName != nullptr && param != nullptr &&
        (param == ScriptingClassLookup(kEngineAssembly, "ZorvaEngine", message.parameterTypeName) ||
         param == BuiltInTypeClass(message.parameterTypeName)))
        return method;
    // System.Object can hold whatever the message carries.
    if (param != nullptr && param == CorlibClass("System", "Object"))
        return method;
    ScriptingTypePtr paramType = ScriptingMethodGetParamType(method, 0);
    // The engine type test below looks at the class alone and not at how it is passed, so ref and
    // out parameters have to be turned down before it.
    if (paramType != nullptr && ScriptingTypeIsByRef(paramType))
    {
        RejectMessage(message,
                      core::string(ScriptingTypeIsOutParameter(paramType) ? "out" : "ref") +
                          " keyword is not allowed in " + typeName + " parameter.\n",
                      context);
        return nullptr;
    }
    ScriptingManager* manager = GetScriptingManager();
    const RuntimeType* engineType =
        manager != nullptr && param != nullptr ? manager->GetEngineTypeOfScriptClass(param) : nullptr;
    // The message's own engine type and types derived from it are accepted; an unrelated type, or
    // a class with no engine type, falls through to the error.
    if (message.parameterType != nullptr && engineType != nullptr &&
        (engineType == message.parameterType || engineType->IsDerivedFrom(message.parameterType)))
        return method;
    RejectMessage(message, core::string("This message parameter has to be of type: ") + typeName + "\n", context);
    return nullptr;
}
} // namespace

MonoScriptCache::MonoScriptCache() : methods(kMemDynamicArray) {}

// Allocation and operator delete must name the same memory label, so change both together.
void* MonoScriptCache::operator new(size_t size)
{
    return ZORVA_MALLOC_ALIGNED(kMemScriptManager, size, alignof(MonoScriptCache));
}

void MonoScriptCache::operator delete(void* memory)
{
    ZORVA_FREE(kMemScriptManager, memory);
}

// Counts the open definition and its instances alike: both Pool<T> and Pool<int> are generic here.
bool IsScriptCacheGenericClass(ScriptingClassPtr klass)
{
    return ScriptingClassIsGeneric(klass) || ScriptingClassIsGenericInstance(klass);
}

// Does not take a reference or register the cache with the manager; Retain does both.
MonoScriptCache* MonoScriptCache::Build(ScriptingClassPtr klass, Object* context, int32_t executionOrder)
{
    MonoScriptCache* cache = new MonoScriptCache();
    cache->klass = klass;
    cache->classKey = ScriptCacheKey(klass);
    cache->executionOrder = executionOrder;

    const CoreScriptingClasses* core = CoreScriptingClasses::IsBuilt() ? &CoreScriptingClasses::Get() : nullptr;
    // The first match decides, so an abstract generic class is reported as abstract. Null is
    // tested first because the later tests read the class. As long as the core classes are not
    // built, a concrete, non-generic class ends up with the wrong-base status.
    if (klass == nullptr)
        cache->scriptStatus = kScriptClassMissing;
    else if (ScriptingClassIsAbstract(klass))
        cache->scriptStatus = kScriptClassAbstract;
    else if (IsScriptCacheGenericClass(klass))
        cache->scriptStatus = kScriptClassGeneric;
    else if (core != nullptr && core->monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, core->monoBehaviour))
        cache->scriptStatus = kScriptClassMonoBehaviour;
    else if (core != nullptr && core->scriptableObject != nullptr &&
             ScriptingClassIsSubclassOf(klass, core->scriptableObject))
        cache->scriptStatus = kScriptClassScriptableObject;
    else
        cache->scriptStatus = kScriptClassWrongBase;
    // A negative status returns with an empty method table and without the created callback, so
    // readers must look at the status before they index the methods.
    if (cache->scriptStatus < 0)
        return cache;

    const dynamic_array<MessageIdentifier*>& messages = GetMessageList();
    // Fixed slots come first, then message j of the list at kScriptMessageSlotCount + j. A null
    // entry means that the class does not handle that message.
    cache->methods.resize_initialized(kScriptMessageSlotCount + messages.size(), nullptr);

    // Most-derived first; the map is filled base-most first so that a derived method of a name wins.
    dynamic_array<ScriptingMethodPtr> collected(kMemTempAlloc);
    // The walk includes this class and ends there. Without the core classes it is null, and the
    // walk runs on to the root of the hierarchy.
    ScriptingClassPtr stop = core != nullptr ? core->object : nullptr;
    for (ScriptingClassPtr c = klass; c != nullptr; c = ScriptingClassGetParent(c))
    {
        dynamic_array<ScriptingMethodPtr> own(kMemTempAlloc);
        ScriptingClassGetMethods(c, own);
        for (ScriptingMethodPtr m : own)
            collected.push_back(m);
        if (c == stop)
            break;
    }
    // Keyed on the runtime's own method names, which outlive this call: no string is made per method or per
    // message looked up.
    core::hash_map<std::string_view, ScriptingMethodPtr, NameViewHash> byName;
    byName.reserve(collected.size());
    // The name alone is the key, so overloads within one class also collapse into one: going
    // backwards, the one the runtime lists first is stored last and wins.
    for (size_t i = collected.size(); i-- > 0;)
    {
        // Static methods are left out before they reach the map, so a static method in a derived
        // class does not hide an instance method of the same name in a base class.
        if (!ScriptingMethodIsInstance(collected[i]))
            continue;
        byName[std::string_view(ScriptingMethodGetName(collected[i]))] = collected[i];
    }

    const char* className = ScriptingClassGetName(klass);
    for (int slot = 0; slot < kScriptMessageSlotCount; ++slot)
    {
        if (s_SlotNames[slot].length == 0)
            continue;
        auto found = byName.find(std::string_view(s_SlotNames[slot].name, s_SlotNames[slot].length));
        if (found != byName.end())
            FillFixedSlot(*cache, slot, found->second, className, context);
    }
    for (size_t j = 0; j < messages.size(); ++j)
    {
        const MessageIdentifier& message = *messages[j];
        // A message not meant for scripts keeps its place as a null entry, so that the indices
        // still line up with the message list.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        auto found = byName.find(std::string_view(message.name));
        if (found != byName.end())
            cache->methods[kScriptMessageSlotCount + j] = CheckMessageMethod(message, found->second, className, context);
    }

    // An order given by the caller wins; 0 counts as not set and is replaced by the default
    // declared for the class.
    if (cache->executionOrder == 0 && ManagedAttributeManager::Get() != nullptr)
        cache->executionOrder = ManagedAttributeManager::Get()->GetDefaultExecutionOrder(klass);
    // Sent once the table and the order are final, so that listeners see a finished cache.
    GetModuleCallbackRecord().scriptCacheCreated.Invoke(cache);
    return cache;
}

// Besides counting, each call registers the cache under its class key, which is what lets
// GetOrCreateScriptCache find it later.
void MonoScriptCache::Retain(MonoScriptCache* cache)
{
    cache->referenceCount.fetch_add(1, std::memory_order_seq_cst);
    if (ScriptingManager* manager = GetScriptingManager())
        manager->RegisterScriptCache(cache->classKey, cache);
}

void MonoScriptCache::Release(MonoScriptCache* cache)
{
    // fetch_sub returns the count from before the subtraction, so 1 means that this call gave up
    // the last reference. The early return is needed because the code below still reads the cache.
    if (cache->referenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
    {
        delete cache;
        return;
    }
    if (ScriptingManager* manager = GetScriptingManager())
        manager->ReleaseScriptCache(cache->classKey);
}

// The expected array must hold count entries; entries may be null. On a mismatch the error is
// logged here, so callers need only drop the method.
bool MonoScriptCache::CheckMessageSignature(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                            const ScriptingClassPtr* expected, int count, Object* context)
{
    const char* className = klass != nullptr ? ScriptingClassGetName(klass) : "";
    const char* methodName = ScriptingMethodGetName(method);
    // snprintf cuts text that does not fit and still terminates it, so a very long class or method
    // name shortens the message.
    char head[512];
    if (ScriptingMethodGetParamCount(method) != count)
    {
        std::snprintf(head, sizeof(head), "Script error (%s): %s.\n", className, methodName);
        char text[1024];
        std::snprintf(text, sizeof(text), "%sThe function must have exactly %i parameters.\n%s", head, count,
                      "The function will be ignored.");
        PostError(text, context);
        return false;
    }
    ScriptingClassPtr object = CorlibClass("System", "Object");
    bool ok = true;
    for (int i = 0; i < count && ok; ++i)
    {
        ScriptingClassPtr declared = ParamClass(method, i);
        // A parameter may be declared as System.Object or as a class the expected one derives
        // from, because the value passed can be held by either. The loop stops at the first
        // parameter that does not fit.
        ok = declared != nullptr && (declared == object || (expected[i] != nullptr &&
                                                            ScriptingClassDerivesFrom(expected[i], declared)));
    }
    if (ok)
        return true;
    std::snprintf(head, sizeof(head), "Script error(%s): %s.\n", className, methodName);
    core::string text = core::string(head) + "The function parameters have to be of type: ";
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text += " and ";
        text += expected[i] != nullptr ? ScriptingClassGetName(expected[i]) : "(missing)";
    }
    text += ".\nThe function will be ignored.";
    PostError(text, context);
    return false;
}

MonoScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder)
{
    if (ScriptingManager* manager = GetScriptingManager())
    {
        if (MonoScriptCache* cache = manager->FindScriptCache(ScriptCacheKey(klass)))
        {
            // The cache is shared by class, so a nonzero order changes it for every script that
            // uses the class; 0 leaves the stored order alone.
            if (executionOrder != 0)
                cache->executionOrder = executionOrder;
            return cache;
        }
    }
    // The new cache becomes known to the manager only through Retain, so the caller should retain
    // it before the class is asked for again.
    return MonoScriptCache::Build(klass, context, executionOrder);
}

// Build reads these tables once per cache, so a slot has to be registered before the caches that
// should use it are built. An index out of range is ignored, a null checker brings back the
// general rules, and a null name switches the slot off.
void RegisterScriptMessageSlot(int index, ScriptMessageChecker checker, const char* name)
{
    if (index < 0 || index >= kScriptMessageSlotCount)
        return;
    s_SlotCheckers[index] = checker;
    s_SlotNames[index] = SlotName{name != nullptr ? name : "", name != nullptr ? std::strlen(name) : 0};
}

const char* GetScriptMessageSlotName(int index)
{
    // An index out of range gives an empty string, just as an unnamed slot does, so callers need
    // no null test.
    return index >= 0 && index < kScriptMessageSlotCount ? s_SlotNames[index].name : "";
}
