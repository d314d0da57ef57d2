/*
 * Delivers a clip's event to the scripts of one game object. FireEvent takes a snapshot of the
 * behaviours' instance IDs, looks up the named method on each one that is still alive, and has
 * AddEventArgument choose the argument from the method's parameter type before the call. The
 * sender fields of the event are filled just around each call, because MakeScriptEvent reads them
 * when the receiver asks for the whole event record. An argument that cannot be fitted is logged
 * and the walk goes on to the next behaviour.
 */
#include "Modules/Animation/AnimationEvent.h"

#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>

namespace
{
// Uses the script cache when there is one and a direct lookup otherwise; null means the class does
// not have the method, and FireEvent then skips that behaviour.
ScriptingMethodPtr FindEventMethod(ScriptingClassPtr klass, const char* name)
{
    if (LazyScriptCache* cache = LazyScriptCache::Get())
        return cache->FindMethod(klass, name);
    return FindMethod(klass, name);
}

// The field's offset is counted from the start of the object. Null when the class has no field of
// that name, which turns the two store helpers below into no-ops.
void* FieldAddress(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
    return field != nullptr ? reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field) : nullptr;
}

// Copies sizeof(T) raw bytes, so T must have exactly the size of the script field: a float or a
// 32-bit integer for the fields stored here.
template <class T> void StoreValue(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, T value)
{
    if (void* at = FieldAddress(object, klass, name))
        std::memcpy(at, &value, sizeof(T));
}

// References go through ScriptingObjectRef::Store instead of the raw copy that StoreValue makes.
void StoreReference(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, ScriptingObjectPtr value)
{
    if (void* at = FieldAddress(object, klass, name))
        ScriptingObjectRef::Store(static_cast<ScriptingObjectPtr*>(at), value);
}

ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The script-side event record: the stored fields, then who sent it.
ScriptingObjectPtr MakeScriptEvent(ScriptingClassPtr klass, const AnimationEvent& event)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    StoreValue(object, klass, "m_Time", event.time);
    StoreReference(object, klass, "m_FunctionName", (ScriptingObjectPtr)ScriptingStringNew(event.functionName.c_str()));
    StoreReference(object, klass, "m_StringParameter", (ScriptingObjectPtr)ScriptingStringNew(event.data.c_str()));
    // The reference is resolved by instance ID; one that finds no object is stored as null.
    StoreReference(object, klass, "m_ObjectReferenceParameter",
                   WrapperOf(Object::IDToPointer(event.objectReferenceParameter.GetInstanceID())));
    StoreValue(object, klass, "m_FloatParameter", event.floatParameter);
    StoreValue(object, klass, "m_IntParameter", event.intParameter);
    StoreValue(object, klass, "m_MessageOptions", event.messageOptions);
    // A state sender wins over clip info: with both set the source is 1, with clip info alone 2,
    // with neither 0.
    const int32_t source = event.stateSender != nullptr ? 1 : event.clipInfo != nullptr ? 2 : 0;
    StoreValue(object, klass, "m_Source", source);
    StoreReference(object, klass, "m_StateSender", nullptr);
    return object;
}

// The class is recognised by its name and namespace, so no class pointer has to be kept for it.
bool IsEventClass(ScriptingClassPtr klass)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), "AnimationEvent") == 0 &&
           std::strcmp(ScriptingClassGetNamespace(klass), "ZorvaEngine") == 0;
}

// A script instance gives its own class, which may derive further than the native type tells. A
// behaviour without an instance, like any other object, falls back to the class registered for its
// native type.
ScriptingClassPtr ScriptClassOf(Object& object)
{
    if (MonoBehaviour* behaviour = object_cast<MonoBehaviour>(&object))
        if (ScriptingObjectPtr instance = behaviour->GetInstance())
            return ScriptingObjectGetClass(instance);
    return GetScriptingClassForNativeType(object.GetType());
}

// Fits the event's argument to the method's one parameter; false when no argument of that kind exists.
bool AddEventArgument(ScriptingInvocation& call, ScriptingMethodPtr method, const AnimationEvent& event)
{
    const int count = ScriptingMethodGetParamCount(method);
    if (count == 0)
        return true;
    // Overloads are not searched: a method with two or more parameters is refused, even if another
    // of the same name would fit.
    if (count != 1)
        return false;
    ScriptingTypePtr type = ScriptingMethodGetParamType(method, 0);
    ScriptingClassPtr klass = ScriptingTypeGetClass(type);
    switch (ScriptingTypeGetCode(type))
    {
    case kScriptingTypeR4:
        call.AddFloat(event.floatParameter);
        return true;
    case kScriptingTypeI4:
        call.AddInt(event.intParameter);
        return true;
    case kScriptingTypeString:
        call.AddString(event.data.c_str());
        return true;
    default:
        break;
    }
    if (klass == nullptr)
        return false;
    // An enum parameter takes the event's integer; an intParameter of 2 passes the enum value 2.
    if (ScriptingClassIsEnum(klass))
    {
        call.AddEnum(event.intParameter);
        return true;
    }
    if (IsEventClass(klass))
    {
        call.AddObject(MakeScriptEvent(klass, event));
        return true;
    }
    // Until the core classes are built there is no base class to compare with, so object
    // parameters are refused.
    ScriptingClassPtr objectClass = CoreScriptingClasses::IsBuilt() ? CoreScriptingClasses::Get().object : nullptr;
    if (objectClass == nullptr || !ScriptingClassDerivesFrom(klass, objectClass))
        return false;
    Object* target = Object::IDToPointer(event.objectReferenceParameter.GetInstanceID());
    // A missing object is still a valid argument: the method is called with null.
    if (target == nullptr)
    {
        call.AddObject(nullptr);
        return true;
    }
    ScriptingClassPtr targetClass = ScriptClassOf(*target);
    // The object must be of the parameter's class or derive from it. A method that takes a sprite
    // is not called with a material; the false return makes FireEvent log the error instead.
    if (targetClass == nullptr || !ScriptingClassDerivesFrom(targetClass, klass))
        return false;
    call.AddObject(WrapperOf(target));
    return true;
}
} // namespace

// True means that the event was delivered to an active object, not that a method was found: it is
// also returned when no script has the method.
bool FireEvent(AnimationEvent& event, Component& component, AnimationState* stateSender,
               const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo)
{
    GameObject& gameObject = component.GetGameObject();
    if (!gameObject.IsActive())
        return false;
    // A receiver may add or destroy components: walk the behaviours there were when the event fired.
    dynamic_array<InstanceID> behaviours(kMemTempAlloc);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& candidate = gameObject.GetComponentAtIndex(i);
        if (candidate.Is<MonoBehaviour>())
            behaviours.push_back(candidate.GetInstanceID());
    }
    for (InstanceID id : behaviours)
    {
        // The ID is resolved again for each turn, since an earlier receiver may have destroyed
        // this behaviour; one that is gone or has no live instance is passed over.
        MonoBehaviour* behaviour = object_cast<MonoBehaviour>(Object::IDToPointer(id));
        if (behaviour == nullptr || !behaviour->IsInstanceAlive())
            continue;
        ScriptingObjectPtr instance = behaviour->GetInstance();
        ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
        ScriptingMethodPtr method = klass != nullptr ? FindEventMethod(klass, event.functionName.c_str()) : nullptr;
        if (method == nullptr)
            continue;
        // Must be set before AddEventArgument, which may copy the kind of sender into the script
        // record.
        event.stateSender = stateSender;
        event.stateInfo = stateInfo;
        event.clipInfo = clipInfo;
        ScriptingInvocation call(instance, method);
        call.objectInstanceIDContextForException = id;
        call.logException = true;
        if (!AddEventArgument(call, method, event))
        {
            DebugStringToFile(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or "
                                     "1 parameters and the parameter can only be: string, float, int, enum, Object "
                                     "and AnimationEvent.",
                                     event.functionName.c_str(), ScriptingClassGetName(klass))
                                  .c_str(),
                              __FILE__, __LINE__, kLogModeError, id);
        }
        else
        {
            // Immediate destruction is forbidden while the receiver runs. The previous
            // restrictions are kept and put back, so an event fired from inside another script
            // call leaves the outer call's restrictions as they were.
            const uint32_t restrictions = SetScriptCallRestrictions(kForbidImmediateDestroy);
            ScriptingObjectPtr result = call.Invoke();
            SetScriptCallRestrictions(restrictions);
            if (result != nullptr)
                if (MonoBehaviour* still = object_cast<MonoBehaviour>(Object::IDToPointer(id)))
                    still->StartCoroutineIfEnumerator(method, result);
        }
        // The pointers belong to the caller and may not outlive this call, so the event does not
        // keep them.
        event.stateSender = nullptr;
        event.stateInfo = nullptr;
        event.clipInfo = nullptr;
    }
    return true;
}
