/*
 * Connects native playables to script code: it looks up core classes, packs frame data into the
 * script-side record and invokes behaviour methods, notification receivers and playable assets.
 * Behaviour calls go through the method table of the playable, where a null entry means the class
 * lacks that method and the call is skipped. Asset calls start from an instance ID and give up
 * early unless it names a script object derived from PlayableAsset. Field paths are resolved once
 * into a type code and offset, which WriteScriptFieldValue then uses to store curve values.
 */
#include "Runtime/Director/Core/ScriptCallbacks.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

// Indexed by ScriptCallbackMethod, so the order must follow that enum: entry 2, ProcessFrame,
// belongs to kScriptProcessFrame.
const char* const kScriptCallbackNames[kScriptCallbackCount] = {
    "PrepareData",      "PrepareFrame",    "ProcessFrame",     "OnPlayableDestroy", "OnPlayableCreate",
    "OnBehaviourDelay", "OnBehaviourPlay", "OnBehaviourPause", "OnGraphStart",      "OnGraphStop"};

namespace
{
const char kAssetSource[] = "Runtime/Director/Core/PlayableAssetUtility";
constexpr const char* kCoreModule = "ZorvaEngine.CoreModule.dll";
}

ScriptingClassPtr GetCoreScriptClass(CoreScriptClass which)
{
    // Rows follow the order of CoreScriptClass, each a namespace and a class name. A new enum
    // value needs its row at the same position, because the index is used unchecked.
    static const char* const names[kCoreClassCount][2] = {
        {"ZorvaEngine.Playables", "Playable"},           {"ZorvaEngine.Playables", "PlayableOutput"},
        {"ZorvaEngine.Playables", "ScriptPlayableOutput"}, {"ZorvaEngine.Playables", "PlayableBehaviour"},
        {"ZorvaEngine.Playables", "PlayableAsset"},      {"ZorvaEngine", "ScriptableObject"},
        {"ZorvaEngine.Playables", "INotificationReceiver"}};
    // Without a scripting domain there is nothing to search, so callers must be ready for null.
    // The result is not cached here; each call does the lookup again.
    if (GetScriptingDomain() == nullptr)
        return nullptr;
    return ScriptingClassLookup(kCoreModule, names[which][0], names[which][1]);
}

ScriptFrameData MakeScriptFrameData(const Playable& p, const FrameData& f, double deltaTime)
{
    // Zeroed first, so the output handle stays empty when the frame belongs to no output. The
    // delta comes as an argument because callers differ: CallScriptMethod passes the one of the
    // traversal step, CallScriptProcessFrame the one of the frame.
    ScriptFrameData d{};
    d.frameId = f.frameId;
    d.deltaTime = deltaTime;
    d.weight = f.weight;
    d.effectiveWeight = f.effectiveWeight;
    d.effectiveParentDelay = f.effectiveParentDelay;
    d.effectiveParentSpeed = f.effectiveParentSpeed;
    d.effectiveSpeed = f.effectiveSpeed;
    // Each condition owns one bit. A playing playable without kPlayableNormalStep, and with none
    // of the other conditions met, gives 0x02 | 0x20 = 0x22. The 0x02 bit is inverted: it is set
    // when the native flag is absent.
    d.flags = (f.evaluationKind == 3 ? 0x01u : 0u) | (!(p.m_Flags & kPlayableNormalStep) ? 0x02u : 0u) |
              ((p.m_Flags & kPlayableWrapped) ? 0x04u : 0u) | ((p.m_Flags & kPlayableHeld) ? 0x08u : 0u) |
              (f.effectivePlayState == kPlayStateDelayed ? 0x10u : 0u) |
              (f.effectivePlayState == kPlayStatePlaying ? 0x20u : 0u);
    if (f.output != nullptr)
        d.output = f.output->GetHandle();
    return d;
}

void CallScriptMethod(Playable& playable, int method, const PlayableTraverseData* data, ScriptingObjectPtr extra)
{
    ScriptingObjectPtr object = playable.GetScriptObject();
    if (object == nullptr)
        return;
    // The index is a ScriptCallbackMethod value and is not range checked.
    ScriptingMethodPtr m = playable.GetCallbacks().methods[method];
    if (m == nullptr)
        return;
    HPlayable handle = playable.GetHandle();
    ScriptingInvocation invocation(object, m);
    invocation.AddStruct(&handle);
    // Declared outside the branch so that the record handed over by address still exists when
    // Invoke runs.
    ScriptFrameData frame;
    if (data != nullptr)
    {
        frame = MakeScriptFrameData(playable, *data->frame, data->deltaTime);
        invocation.AddStruct(&frame);
    }
    // The arguments are positional: handle, then frame, then the extra object. Only ProcessFrame
    // takes the third one, so extra is ignored for every other method.
    if (method == kScriptProcessFrame)
        invocation.AddObject(extra);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void CallScriptProcessFrame(Playable& playable, const FrameData& frame, ScriptingObjectPtr playerData)
{
    ScriptingObjectPtr object = playable.GetScriptObject();
    if (object == nullptr)
        return;
    ScriptingMethodPtr m = playable.GetCallbacks().methods[kScriptProcessFrame];
    if (m == nullptr)
        return;
    HPlayable handle = playable.GetHandle();
    ScriptFrameData data = MakeScriptFrameData(playable, frame, frame.deltaTime);
    ScriptingInvocation invocation(object, m);
    invocation.AddStruct(&handle);
    invocation.AddStruct(&data);
    // Player data given by the caller wins; otherwise the user data of the output, carried in the
    // frame, is passed.
    invocation.AddObject(playerData != nullptr ? playerData : frame.userData);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

ReceiverState GetReceiverState(ScriptingObjectPtr receiver)
{
    // A component receiver: its native side decides.
    void* native = ScriptingObjectGetCachedPtr(receiver);
    ScriptingClassPtr klass = ScriptingObjectGetClass(receiver);
    ScriptingClassPtr objectClass = ScriptingClassLookup(kCoreModule, "ZorvaEngine", "Component");
    if (objectClass != nullptr && ScriptingClassDerivesFrom(klass, objectClass))
    {
        // A component whose native side is gone can still have a living script object, so a
        // resolved handle alone does not prove that the receiver exists.
        if (native == nullptr)
            return kReceiverGone;
        // The cached pointer is untyped and must become an Object before the dynamic cast. A
        // component that is not a Behaviour has no enabled state and counts as live.
        if (Behaviour* behaviour = dynamic_cast<Behaviour*>(static_cast<Object*>(native)))
            return behaviour->IsActiveAndEnabled() ? kReceiverLive : kReceiverDisabled;
    }
    // Receivers that are not components are live for as long as their script object is.
    return kReceiverLive;
}

ScriptingMethodPtr FindNotifyMethod(ScriptingObjectPtr receiver)
{
    ScriptingClassPtr iface = GetCoreScriptClass(kCoreClassNotificationReceiver);
    if (iface == nullptr)
        return nullptr;
    ScriptingClassPtr klass = ScriptingObjectGetClass(receiver);
    // An interface is implemented, not derived from.
    if (!ScriptingClassIsSubclassOf(klass, iface))
        return nullptr;
    // The lookup starts at the interface's declaration with three parameters, then asks the
    // receiver for its own implementation, so the method returned can be invoked directly on it.
    ScriptingMethodPtr declared = ScriptingClassFindMethod(iface, "OnNotify", 3);
    if (declared == nullptr)
        return nullptr;
    return ScriptingObjectGetVirtualMethod(receiver, declared);
}

void CallNotify(ScriptingObjectPtr receiver, ScriptingMethodPtr method, HPlayable origin,
                ScriptingObjectPtr notification, ScriptingObjectPtr context)
{
    ScriptingInvocation invocation(receiver, method);
    invocation.AddStruct(&origin);
    invocation.AddObject(notification);
    invocation.AddObject(context);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

namespace
{
ScriptingObjectPtr PlayableAssetObject(int32_t instanceID)
{
    // Three things must hold: the ID names a loaded native object, that object has a script
    // object, and its class derives from PlayableAsset. Any miss gives null, which the callers
    // turn into their failure result.
    Object* object = Object::IDToPointer(instanceID);
    ScriptingClassPtr assetClass = GetCoreScriptClass(kCoreClassPlayableAsset);
    if (object == nullptr || assetClass == nullptr)
        return nullptr;
    ScriptingObjectPtr script = object->GetScriptingHandle().Resolve();
    if (script == nullptr || !ScriptingClassDerivesFrom(ScriptingObjectGetClass(script), assetClass))
        return nullptr;
    return script;
}
} // namespace

bool IsPlayableAsset(int32_t instanceID)
{
    return PlayableAssetObject(instanceID) != nullptr;
}

bool GetPlayableAssetDuration(int32_t instanceID, double& duration)
{
    ScriptingObjectPtr asset = PlayableAssetObject(instanceID);
    if (asset == nullptr)
        return false;
    // The entry point as the scripting start found it in the core module.
    ScriptingMethodPtr method = CoreScriptingClasses::Get().playableAsset_Internal_GetPlayableAssetDuration;
    if (method == nullptr)
    {
        DebugStringToFile("Could not find GetPlayableAssetDuration method", kAssetSource, 0, kLogModeError);
        return false;
    }
    // The script side writes through this address. If it writes nothing, the duration reported is
    // infinite, and the function still returns true.
    double result = INFINITY;
    ScriptingInvocation invocation(method);
    invocation.AddObject(asset);
    invocation.AddIntPtr(&result);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    duration = result;
    return true;
}

HPlayable CreatePlayableFromAsset(int32_t instanceID, HPlayableGraph graph, ScriptingObjectPtr owner)
{
    HPlayable result{};
    if (graph.Resolve() == nullptr)
        return result;
    ScriptingObjectPtr asset = PlayableAssetObject(instanceID);
    if (asset == nullptr)
        return result;
    ScriptingMethodPtr method = CoreScriptingClasses::Get().playableAsset_Internal_CreatePlayable;
    if (method == nullptr)
    {
        DebugStringToFile("Could not find Create Playable method", kAssetSource, 0, kLogModeError);
        return result;
    }
    ScriptingInvocation invocation(method);
    invocation.AddObject(asset);
    invocation.AddStruct(&graph);
    invocation.AddObject(owner);
    invocation.AddIntPtr(&result);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // The handle written by the script counts only if it resolves; otherwise the caller gets an
    // empty one, the same as for the early failures.
    return result.Resolve() != nullptr ? result : HPlayable{};
}

bool ResolveScriptFieldPath(const char* path, ScriptingObjectPtr object, ScriptFieldBinding& binding)
{
    if (path == nullptr || object == nullptr)
        return false;
    ScriptingClassPtr stopBehaviour = GetCoreScriptClass(kCoreClassPlayableBehaviour);
    ScriptingClassPtr stopScriptable = GetCoreScriptClass(kCoreClassScriptableObject);
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    int32_t offset = 0;
    bool insideValue = false;
    ScriptingTypePtr type = nullptr;
    const char* at = path;
    while (*at != '\0')
    {
        const char* end = std::strchr(at, '.');
        const std::string part = end != nullptr ? std::string(at, end) : std::string(at);
        // After the last part the cursor lands on the terminator and ends the loop. Empty parts
        // are skipped, so "a..b" and "a.b" name the same field.
        at = end != nullptr ? end + 1 : at + part.size();
        if (part.empty())
            continue;
        ScriptingFieldPtr found = nullptr;
        // The search goes from the object's class towards its bases, so a field in a derived class
        // hides one of the same name further up. It ends before the engine's base classes, whose
        // own fields cannot be bound.
        for (ScriptingClassPtr k = klass; k != nullptr && k != stopBehaviour && k != stopScriptable && !found;
             k = ScriptingClassGetParent(k))
        {
            dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
            ScriptingClassGetFields(k, fields);
            for (ScriptingFieldPtr field : fields)
                if (part == ScriptingFieldGetName(field))
                {
                    found = field;
                    break;
                }
        }
        if (found == nullptr)
            return false;
        // Offsets add up along the path, with 16 taken off for each part after the first: a field
        // at 24 holding one at 20 gives 24 + 20 - 16 = 28.
        offset += ScriptingFieldGetOffset(found) - (insideValue ? 16 : 0);
        type = ScriptingFieldGetType(found);
        klass = ScriptingTypeGetClass(type);
        insideValue = true;
    }
    // Still null only when the path had no usable part, such as an empty string or ".".
    if (type == nullptr)
        return false;
    const int code = ScriptingTypeGetCode(type);
    // The binding is filled in before the type is judged, so it is meaningful only when the
    // function returns true.
    binding = ScriptFieldBinding{code, offset};
    return code == kFieldTypeBoolean || code == kFieldTypeSingle || code == kFieldTypeDouble;
}

void WriteScriptFieldValue(const ScriptFieldBinding& binding, void* memory, float value)
{
    // The offset is applied to memory as it stands, so memory must be the start of an object of
    // the class the path was resolved against.
    char* at = static_cast<char*>(memory) + binding.offset;
    if (binding.typeCode == kFieldTypeSingle)
        std::memcpy(at, &value, sizeof value);
    else if (binding.typeCode == kFieldTypeDouble)
    {
        const double wide = value;
        std::memcpy(at, &wide, sizeof wide);
    }
    else if (binding.typeCode == kFieldTypeBoolean)
        *reinterpret_cast<uint8_t*>(at) = (value > 0.001f || value < -0.001f) ? 1 : 0;
}
