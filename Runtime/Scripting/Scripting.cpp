#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const kCoreModuleAssembly = "ZorvaEngine.CoreModule.dll";

// Set while the scripts' debug handler runs on this thread: an exception it raises is reported natively,
// so a handler that always throws cannot recurse.
thread_local bool t_InDebugHandler = false;

struct MessageBuffer
{
    char text[kScriptingExceptionMessageCapacity];
};

void FormatInto(MessageBuffer& buffer, const char* format, va_list args)
{
    if (format == nullptr)
    {
        buffer.text[0] = '\0';
        return;
    }
    std::vsnprintf(buffer.text, sizeof(buffer.text), format, args);
}

ScriptingExceptionPtr CreateCorlibException(const char* nameSpace, const char* className, const char* message)
{
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingCorlibImage(), nameSpace, className);
    return klass == nullptr ? nullptr : ScriptingExceptionNew(klass, message);
}

ScriptingObjectPtr ContextWrapper(int32_t contextInstanceID)
{
    if (contextInstanceID == 0)
        return nullptr;
    // The handler sees the context as scripts do: through its wrapper, made now when it has none.
    return GetOrCreateScriptingWrapper(Object::IDToPointer(contextInstanceID));
}
} // namespace

// ---- Reporting ----

bool LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* messagePrefix,
                           bool forwardFlag)
{
    if (exception == nullptr)
        return false;
    if (!t_InDebugHandler)
    {
        t_InDebugHandler = true;
        bool handled = Invoke_Debug_CallOverridenDebugHandler(exception, ContextWrapper(contextInstanceID), nullptr);
        t_InDebugHandler = false;
        if (handled)
            return true;
    }

    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(exception, info);
    core::string message;
    if (messagePrefix != nullptr)
        message = messagePrefix;
    message += info.message;
    ScriptingClassPtr klass = ScriptingObjectGetClass(exception);

    LogEntry entry;
    entry.message = message.c_str();
    entry.extraText = klass != nullptr ? ScriptingClassGetName(klass) : "";
    entry.strippedStackTrace = info.processedStackTrace.c_str();
    entry.stackTrace = info.stackTrace.c_str();
    entry.errorNumber = info.errorNumber;
    entry.file = info.file.c_str();
    entry.line = info.line;
    entry.mode = kLogModeScriptingError | kLogModeScriptingException | kLogModeDispatchUnchanged;
    entry.instanceID = contextInstanceID;
    entry.identifier = 0;
    entry.sendToModules = forwardFlag;
    PostLogEntry(entry);
    return false;
}

void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    if (core.stackTraceUtility_ExtractStringFromExceptionInternal != nullptr)
    {
        ScriptingInvocation invocation(core.stackTraceUtility_ExtractStringFromExceptionInternal);
        invocation.AddObject(exception);
        invocation.AddOutReference(&message);
        invocation.AddOutReference(&stackTrace);
        invocation.logException = false;
        ScriptingExceptionPtr failure = nullptr;
        invocation.Invoke(&failure);
        if (failure != nullptr)
        {
            ScriptingClassPtr klass = ScriptingObjectGetClass(failure);
            core::string text("Couldn't extract exception string from exception (another exception of class '");
            text += klass != nullptr ? ScriptingClassGetName(klass) : "";
            text += "' was thrown while processing the stack trace)";
            ErrorString(text.c_str());
            return;
        }
    }
    if (message != nullptr)
        info.message = ScriptingStringToUtf8(message);
    core::string trace = ScriptingStringToUtf8(stackTrace);
    PostprocessScriptingStackTrace(trace.c_str(), info.processedStackTrace);
    info.stackTrace = trace;
    info.errorNumber = 0;
    info.file = "currently not available on tarvik";
    info.line = -1;
}

void PostprocessScriptingStackTrace(const char* stackTrace, core::string& output)
{
    // Only while the script classes stand: a script routine still running on another thread as the engine shuts
    // down (a web request's answer) may log after the managers that find the assemblies are gone, and building
    // the table then would look every class up in vain. The shutdown's free waits for this read to end.
    const CoreScriptingClasses::SharedRead read;
    if (read.Table() == nullptr || read.Table()->stackTraceUtility_PostprocessStacktrace == nullptr)
        return;
    ScriptingInvocation invocation(read.Table()->stackTraceUtility_PostprocessStacktrace);
    invocation.AddString(stackTrace);
    invocation.AddBoolean(true);
    invocation.logException = false;
    ScriptingExceptionPtr failure = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&failure);
    if (failure != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    output = ScriptingStringToUtf8(result);
}

// ---- Creators ----

ScriptingExceptionPtr CreateExceptionFromName(const char* nameSpace, const char* className, const char* format,
                                              va_list args)
{
    MessageBuffer buffer;
    FormatInto(buffer, format, args);
    return CreateCorlibException(nameSpace, className, buffer.text);
}

#define ZORVA_CREATE_FORMATTED(nameSpace, className)                                                                   \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    ScriptingExceptionPtr exception = CreateExceptionFromName(nameSpace, className, format, args);                     \
    va_end(args);                                                                                                      \
    return exception

ScriptingExceptionPtr CreateArgumentException(const char* format, ...)
{
    ZORVA_CREATE_FORMATTED("System", "ArgumentException");
}

ScriptingExceptionPtr CreateNullReferenceException()
{
    return CreateCorlibException("System", "NullReferenceException", "");
}

ScriptingExceptionPtr CreateNullReferenceExceptionWithMessage(const char* format, ...)
{
    ZORVA_CREATE_FORMATTED("System", "NullReferenceException");
}

ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...)
{
    ZORVA_CREATE_FORMATTED("System", "InvalidOperationException");
}

ScriptingExceptionPtr CreateIndexOutOfRangeException(const char* format, ...)
{
    ZORVA_CREATE_FORMATTED("System", "IndexOutOfRangeException");
}

ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName)
{
    return ScriptingArgumentNullExceptionNew(parameterName);
}

ScriptingExceptionPtr CreateZorvaExceptionV(const char* format, va_list args)
{
    MessageBuffer buffer;
    FormatInto(buffer, format, args);
    ScriptingClassPtr klass = ScriptingClassLookup(kCoreModuleAssembly, "ZorvaEngine", "ZorvaException");
    if (klass == nullptr)
        return CreateCorlibException("System", "Exception", buffer.text);
    return ScriptingExceptionNew(klass, buffer.text);
}

ScriptingExceptionPtr CreateZorvaException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateZorvaExceptionV(format, args);
    va_end(args);
    return exception;
}

// ---- Raisers ----

void RaiseException(const char* nameSpace, const char* className, const char* format, va_list args)
{
    RaiseScriptingException(CreateExceptionFromName(nameSpace, className, format, args));
}

void RaiseSystemException(const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateExceptionFromName("System", className, format, args);
    va_end(args);
    RaiseScriptingException(exception);
}

void RaiseNullReferenceExceptionWithMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateExceptionFromName("System", "NullReferenceException", format, args);
    va_end(args);
    RaiseScriptingException(exception);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateExceptionFromName("System", "ArgumentException", format, args);
    va_end(args);
    RaiseScriptingException(exception);
}

void RaiseNullReferenceException()
{
    RaiseScriptingException(CreateNullReferenceException());
}

void RaiseZorvaException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = CreateZorvaExceptionV(format, args);
    va_end(args);
    RaiseScriptingException(exception);
}

ScriptingObjectPtr RaiseIfNull(ScriptingObjectPtr object)
{
    if (object == nullptr)
        RaiseNullReferenceExceptionWithMessage("(null)");
    return object;
}

// ---- Arrays and collection classes ----

void ScriptingArraySetRef(ScriptingArrayPtr array, int index, ScriptingObjectPtr object)
{
    ScriptingObjectRef::Store(static_cast<ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, index)), object);
}

ScriptingObjectPtr ScriptingArrayGetRef(ScriptingArrayPtr array, int index)
{
    return ScriptingObjectRef::Get(static_cast<const ScriptingObjectPtr*>(ScriptingArrayElementAddress(array, index)));
}

void* ScriptingArrayElementAddress(ScriptingArrayPtr array, int index)
{
    return ScriptingArrayElementPtr(array, 8, index);
}

void* ScriptingArrayFirstElement(ScriptingArrayPtr array)
{
    return ScriptingArrayElementPtr(array, 8, 0);
}

ScriptingArrayPtr ScriptingArrayFromRefs(const ScriptingObjectPtr* references, int count,
                                         ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, 8, count);
    for (int i = 0; array != nullptr && i < count; ++i)
        ScriptingArraySetRef(array, i, references[i]);
    return array;
}

namespace
{
bool IsCorlibClassNamed(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), name) == 0 &&
           ScriptingClassGetImage(klass) == ScriptingCorlibImage();
}
} // namespace

bool IsSystemListClass(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "List`1");
}

bool IsSystemDictionaryClass(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "Dictionary`2");
}

ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass)
{
    if (!IsSystemListClass(klass))
        return nullptr;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        if (ScriptingFieldGetOffset(field) == static_cast<int>(kScriptingObjectHeaderSize))
            return field;
    }
    return nullptr;
}

core::string FormatUnsupportedEnumTypeMessage(ScriptingFieldPtr field)
{
    char* typeName = ScriptingTypeGetName(ScriptingFieldGetType(field));
    char text[1024];
    std::snprintf(text, sizeof(text), "Unsupported enum type '%s' used for field '%s' in class '%s'", typeName,
                  ScriptingFieldGetName(field), ScriptingClassGetName(ScriptingFieldGetParent(field)));
    ScriptingFree(typeName);
    return core::string(text);
}

// ---- Object operations ----

namespace
{
const char* const kScriptingFile = "Runtime/Scripting/Scripting";

// Script-call restriction: inside Awake, CheckConsistency or OnValidate.
constexpr uint32_t kRestrictSendMessage = 1u << 2;
// Hide flag value the script-side searches leave out.
constexpr uint32_t kHideFlagDontSaveInBuild = 4;
// Fewer references than this fit the stack scratch list (2000 bytes).
constexpr int kStackScratchCount = 250;

DelayedCallManager* ScriptDelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetManagerBySlot(ManagerContext::kDelayedCallManager));
}

ScriptingMethodPtr FindMessageMethod(ScriptingClassPtr klass, const char* name)
{
    if (LazyScriptCache* cache = LazyScriptCache::Get())
        return cache->FindMethod(klass, name);
    return ScriptingClassFindMethod(klass, name, -1, kScriptingMethodInstance, nullptr, nullptr);
}

GameObject* FindGameObject(InstanceID instanceID)
{
    return dynamic_cast<GameObject*>(Object::IDToPointer(instanceID));
}

// Disables the behaviours the game object has when the walk begins. An OnDisable may destroy the game
// object, add components or destroy others: each behaviour is looked up again before it is disabled, and
// the walk ends once the game object is gone (false then).
bool DisableBehavioursOf(InstanceID gameObjectID)
{
    GameObject* gameObject = FindGameObject(gameObjectID);
    if (gameObject == nullptr)
        return false;
    dynamic_array<InstanceID> behaviours(kMemTempAlloc);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (Behaviour* behaviour = dynamic_cast<Behaviour*>(&gameObject->GetComponentAtIndex(i)))
            behaviours.push_back(behaviour->GetInstanceID());
    for (InstanceID id : behaviours)
    {
        if (Behaviour* behaviour = dynamic_cast<Behaviour*>(Object::IDToPointer(id)))
            behaviour->SetEnabled(false);
        if (FindGameObject(gameObjectID) == nullptr)
            return false;
    }
    return true;
}

bool IncludedInSceneSearch(Object& object)
{
    if (object.IsPersistent())
        return false;
    if (GameObject* gameObject = dynamic_cast<GameObject*>(&object))
        return gameObject->IsActive();
    if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object))
    {
        const MonoScriptCache* cache = behaviour->GetScriptCache();
        if (cache != nullptr && cache->scriptStatus == 1)
            return true;
        return behaviour->GetGameObjectPtr() != nullptr && behaviour->GetGameObjectPtr()->IsActive();
    }
    if (Component* component = dynamic_cast<Component*>(&object))
        return component->GetGameObjectPtr() != nullptr && component->GetGameObjectPtr()->IsActive();
    return true;
}

// The method name of a timer entry: a heap copy, null when none was given.
int32_t RunInvokeTimer(Object* object, void* userData)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(object);
    const char* name = static_cast<const char*>(userData);
    if (behaviour == nullptr || name == nullptr || !behaviour->IsInstanceAlive())
        return 1;
    ScriptingObjectPtr instance = behaviour->GetInstance();
    ScriptingMethodPtr method = ScriptingClassFindMethod(ScriptingObjectGetClass(instance), name, 0);
    if (method == nullptr)
        return 1;
    ScriptingInvocation call(instance, method);
    call.objectInstanceIDContextForException = behaviour->GetInstanceID();
    call.AdjustArgumentsToMatchMethod();
    call.InvokeChecked();
    return 1;
}

void FreeInvokeTimerName(void* userData)
{
    if (userData != nullptr)
        ZORVA_FREE(kMemScriptManager, userData);
}

int32_t HasTimerName(void* recordUserData, void* userData)
{
    const char* own = static_cast<const char*>(recordUserData);
    const char* name = static_cast<const char*>(userData);
    if (own == nullptr || name == nullptr)
        return own == name ? 1 : 0;
    return std::strcmp(own, name) == 0 ? 1 : 0;
}
} // namespace

bool SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (!gameObject.IsActive())
        return false;
    if ((GetScriptCallRestrictions() & kRestrictSendMessage) != 0)
        DebugStringToFile("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.", kScriptingFile,
                          305, kLogModeScriptingWarning);
    const InstanceID gameObjectID = gameObject.GetInstanceID();
    // A receiver may add or remove components: walk the components as they were, each resolved before its call.
    dynamic_array<InstanceID> receivers(kMemTempAlloc);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.GetType() == TypeOf<MonoBehaviour>())
            receivers.push_back(component.GetInstanceID());
    }
    bool received = false;
    for (InstanceID id : receivers)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(id));
        if (behaviour == nullptr || !behaviour->IsInstanceAlive())
            continue;
        ScriptingMethodPtr method =
            FindMessageMethod(ScriptingObjectGetClass(behaviour->GetInstance()), methodName);
        if (method == nullptr)
            continue;
        received = true;
        behaviour->InvokeMethodOrCoroutine(method, value);
        if (Object::IDToPointer(gameObjectID) == nullptr)
            return true;
    }
    return received;
}

bool SendScriptingMessage(GameObject& gameObject, const core::string& methodName, ScriptingObjectPtr value)
{
    return SendScriptingMessage(gameObject, methodName.c_str(), value);
}

void DestroyObjectFromScripting(int32_t instanceID, float delaySeconds)
{
    if (!IsWorldPlaying())
    {
        DebugStringToFile("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if "
                          "you really want to destroy something in edit mode. Since this will destroy objects "
                          "permanently.",
                          kScriptingFile, 470, kLogModeError);
        return;
    }
    Object* object = InstanceIDToObjectLoaded(instanceID);
    if (object == nullptr)
        return;
    if (delaySeconds <= 0.0f)
    {
        // The OnDisable calls may destroy the object: it is looked up again afterwards.
        if (Behaviour* behaviour = dynamic_cast<Behaviour*>(object))
            behaviour->SetEnabled(false);
        else if (dynamic_cast<GameObject*>(object) != nullptr && DisableBehavioursOf(instanceID))
        {
            // The direct children only: deeper ones follow when their parents go.
            dynamic_array<InstanceID> children(kMemTempAlloc);
            if (Transform* transform = FindGameObject(instanceID)->GetTransformPtr())
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                        children.push_back(child->GetInstanceID());
            for (InstanceID child : children)
            {
                DisableBehavioursOf(child);
                if (FindGameObject(instanceID) == nullptr)
                    break;
            }
        }
        object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return;
    }
    if (CheckDestroyAllowed(object, false))
        DestroyObjectDelayed(object, delaySeconds);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets, ScriptingExceptionPtr* exceptionOut)
{
    (void)allowDestroyingAssets;
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
    if (object != nullptr)
        DestroyObjectWithChecks(object, false);
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int32_t mode)
{
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        DebugStringToFile("FindAllObjectsOfType: Invalid Type", kScriptingFile, 904, kLogModeError);
        return nullptr;
    }
    const RuntimeType* type = FindNativeTypeForScriptingClass(klass);
    if (type == nullptr)
    {
        core::string message("FindAllObjectsOfType: The type has to be derived from ZorvaEngine.Object. Type is ",
                             kMemTempAlloc);
        message += ScriptingClassGetName(klass);
        message += ".";
        DebugStringToFile(message.c_str(), kScriptingFile, 912, kLogModeError);
        return nullptr;
    }
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(type, found, true);

    ScriptingObjectPtr onStack[kStackScratchCount - 1];
    dynamic_array<ScriptingObjectPtr> onHeap(kMemTempAlloc);
    ScriptingObjectPtr* scratch = onStack;
    if (found.size() >= static_cast<size_t>(kStackScratchCount))
    {
        onHeap.resize_uninitialized(found.size());
        scratch = onHeap.data();
    }
    int count = 0;
    for (Object* object : found)
    {
        if (mode != 2 && (object->GetHideFlags() & kHideFlagDontSaveInBuild) != 0)
            continue;
        if (mode == 1 && !IncludedInSceneSearch(*object))
            continue;
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            continue;
        scratch[count++] = wrapper;
    }
    return ScriptingArrayFromRefs(scratch, count, klass);
}

Object* InstanceIDToObjectLoaded(int32_t instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}

void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delaySeconds, float repeatRateSeconds)
{
    DelayedCallManager* calls = ScriptDelayedCalls();
    if (calls == nullptr)
        return;
    char* name = nullptr;
    if (methodName != nullptr)
    {
        const size_t length = std::strlen(methodName);
        name = static_cast<char*>(ZORVA_MALLOC(kMemScriptManager, length + 1));
        std::memcpy(name, methodName, length + 1);
    }
    calls->CallDelayed(&RunInvokeTimer, behaviour.GetInstanceID(), name, &FreeInvokeTimerName,
                       DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate, delaySeconds,
                       repeatRateSeconds);
}

void CancelInvoke(MonoBehaviour& behaviour, const char* methodName)
{
    if (DelayedCallManager* calls = ScriptDelayedCalls())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &RunInvokeTimer, &HasTimerName,
                                 const_cast<char*>(methodName));
}

void CancelInvokeAll(MonoBehaviour& behaviour)
{
    if (DelayedCallManager* calls = ScriptDelayedCalls())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &RunInvokeTimer, nullptr, nullptr);
}

bool IsInvokingAll(MonoBehaviour& behaviour)
{
    DelayedCallManager* calls = ScriptDelayedCalls();
    return calls != nullptr && calls->HasDelayedCall(behaviour.GetInstanceID(), &RunInvokeTimer, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& behaviour, const char* methodName)
{
    DelayedCallManager* calls = ScriptDelayedCalls();
    return calls != nullptr && calls->HasDelayedCall(behaviour.GetInstanceID(), &RunInvokeTimer, &HasTimerName,
                                                     const_cast<char*>(methodName));
}

namespace
{
MonoBehaviour* NewScriptableObjectHost()
{
    return static_cast<MonoBehaviour*>(Object::Produce(TypeOf<MonoBehaviour>(), TypeOf<MonoBehaviour>(),
                                                       kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void ResetAndAwakeScriptableObject(MonoBehaviour& host)
{
    host.Reset();
    host.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
} // namespace

void CreateScriptableObjectFromScript(ScriptingObjectPtr instance)
{
    if (instance == nullptr || ScriptingObjectGetCachedPtr(instance) != nullptr ||
        FindHostConstructingInstance(instance) != nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    DebugStringToFilePrintf(kScriptingFile, 0, kLogModeScriptingWarning,
                            "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of "
                            "new %s.",
                            nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    MonoBehaviour* host = NewScriptableObjectHost();
    if (host == nullptr)
        return;
    host->GetManagedReference()->SetScriptByClass(*host, klass, instance);
    ResetAndAwakeScriptableObject(*host);
}

ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemType, bool initialise)
{
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* host = NewScriptableObjectHost();
    if (host == nullptr)
        return nullptr;
    const InstanceID hostID = host->GetInstanceID();
    host->GetManagedReference()->SetScriptByClass(*host, klass);
    // The constructor may have destroyed its own host.
    if (Object::IDToPointer(hostID) != host)
        return nullptr;
    ScriptingObjectPtr instance = host->GetInstance();
    if (instance == nullptr)
    {
        // A class that cannot be a scriptable object leaves a host with nothing to host.
        DestroyObjectHighLevel(host);
        return nullptr;
    }
    if (initialise)
        ResetAndAwakeScriptableObject(*host);
    return Object::IDToPointer(hostID) == host ? host->GetInstance() : nullptr;
}
