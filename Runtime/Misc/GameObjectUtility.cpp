/*
 * Adds components to game objects, destroys game objects and components, unloads the scenes'
 * objects, and looks objects up through the transform hierarchy. An addition is planned first: the
 * checks walk the requirements recursively and fill a list, and objects are produced once the
 * whole list has passed. Destruction likewise runs its permission checks before the high-level
 * routines, which themselves refuse little. Callbacks run in the middle of both jobs and may
 * delete the very object being handled, so code here keeps instance IDs and looks them up again
 * before it uses a pointer.
 */
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kSource = "./Runtime/Misc/GameObjectUtility";
// The operation handed to deactivation when a game object is destroyed.
const int kDeactivateToDestroy = 1;
// Activation bits of a game object, and those of a parent that mark its own activation in progress.
const int32_t kActivationInProgress = 0xf;
// This mask is 0x5, narrower than the 0xf used for the game object itself, so a parent whose state
// holds just 0x2 or 0x8 doesn't block the destruction of its child.
const int32_t kParentActivationInProgress = 0x1 | 0x4;
// Rounds of UnloadGameScene before it gives up on objects that keep coming back.
const int kMaxUnloadRounds = 8;

// One planned addition. The script class has a meaning for script components; engine types
// required by others are planned with a null class.
struct PendingComponent
{
    const RuntimeType* type;
    ScriptingClass* scriptClass;
};
typedef dynamic_array<PendingComponent> PendingList;

// Callers may pass null when they don't want the reason. The text replaces what the string held,
// so a caller that gathers several errors needs a separate string for each step, as AddComponent
// does.
void SetError(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error = text;
}

void LogDestroyError(const core::string& text, Object* object)
{
    DebugStringToFile(text.c_str(), kSource, __LINE__, kLogModeError, object->GetInstanceID());
}

// A component of a derived type satisfies the query too, which is what lets a derived transform
// stand in for a required Transform.
bool HasComponentDerivedFrom(const GameObject& gameObject, const RuntimeType* type)
{
    return gameObject.QueryComponentByType(type) != nullptr;
}

// Succeeds for a concrete class, which can be created on demand. An abstract requirement can't be
// produced, so the addition stops and the message offers the derived types, for example "'A' or
// 'B'". Call it after checking that the requirement isn't already met, since it doesn't look at
// the components present.
bool CheckRequiredClass(GameObject& gameObject, const RuntimeType* required, core::string* error)
{
    if (!required->IsAbstract())
        return true;
    dynamic_array<const RuntimeType*> derived(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(required, derived, true);
    core::string names(kMemTempAlloc);
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            names += " or ";
        names += Format("'%s'", derived[i]->className);
    }
    SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                           names.c_str(), gameObject.GetName()));
    return false;
}

// Why a script cannot be added as a component, or null when it can.
const char* ScriptRefusal(int32_t status)
{
    switch (status)
    {
    case kScriptClassMonoBehaviour:
        return nullptr;
    case kScriptClassNotFound:
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in "
               "the script!";
    case kScriptClassGeneric:
        return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    case kScriptClassInterface:
        return "Can't add script behaviour %s. The script can't be an interface!";
    case kScriptClassAbstract:
        return "Can't add script behaviour %s. The script class can't be abstract!";
    case kScriptClassNotInitialized:
        return "Script %s has not finished compilation yet. Please wait until compilation of the script has finished "
               "and try again.";
    default:
        return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    }
}

bool CheckScript(const MonoScript& script, core::string* error)
{
    const char* refusal = ScriptRefusal(script.GetScriptStatus());
    if (refusal == nullptr)
        return true;
    // Each refusal text holds exactly one %s, filled with the class name here. A new text in
    // ScriptRefusal must keep to that, because it is used directly as the format string.
    SetError(error, Format(refusal, script.GetScriptClassName().c_str()));
    return false;
}

// The script class a component stands for: its script's for a script component, its engine class's
// script-side class otherwise.
ScriptingClassPtr ScriptSideClass(const RuntimeType* type, ScriptingClassPtr scriptClass)
{
    if (type->IsDerivedFrom(TypeOf<MonoBehaviour>()))
        return scriptClass;
    const ScriptingManager* manager = GetScriptingManager();
    return manager != nullptr ? manager->GetScriptClassOfEngineClass(type->runtimeTypeIndex) : nullptr;
}

// Gives existing components the same kind of answer as planned ones, so that both can be compared
// with a required script class. The result may be null, which DerivesFrom accepts.
ScriptingClassPtr ScriptSideClass(Component& component)
{
    if (MonoBehaviour* behaviour = object_cast<MonoBehaviour>(&component))
        return behaviour->GetManagedMonoReference().GetScriptClass();
    return ScriptSideClass(component.GetType(), nullptr);
}

// A null class derives from nothing. The test comes first so that components without a script-side
// class can be passed in unchecked.
bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && ScriptingClassDerivesFrom(klass, base);
}

// Declared ahead because the two checks call each other: a script may require an engine component
// or another script, and each of those goes through the full set of checks again.
bool CanAddComponent(GameObject& gameObject, const RuntimeType* type, ScriptingClass* scriptClass,
                     PendingList& additions, PendingList& pending, core::string* error);

// The script branch of the checks: the script's own state, a second instance of a class that forbids it
// and the components the script class requires.
bool CanAddScript(GameObject& gameObject, ScriptingClassPtr scriptClass, PendingList& additions, PendingList& pending,
                  core::string* error)
{
    const MonoScript* script = FindScriptByClass(scriptClass);
    if (script != nullptr && !CheckScript(*script, error))
        return false;
    const char* scriptName = script != nullptr ? script->GetScriptClassName().c_str() : "<NULL>";
    ManagedAttributeManager* attributes = ManagedAttributeManager::Get();
    // Without a class or an attribute manager there are no attributes to consult, so the script
    // passes on its status alone.
    if (scriptClass == nullptr || attributes == nullptr)
        return true;

    // The class found may be a base of the one being added. If Base forbids multiples and the game
    // object has DerivedB, adding DerivedA is refused, because DerivedB derives from Base.
    if (ScriptingClassPtr single = attributes->FindDisallowMultipleClass(scriptClass))
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            MonoBehaviour* existing = object_cast<MonoBehaviour>(&gameObject.GetComponentAtIndex(i));
            ScriptingClassPtr existingClass =
                existing != nullptr ? existing->GetManagedMonoReference().GetScriptClass() : nullptr;
            if (!DerivesFrom(existingClass, single))
                continue;
            const char* existingName = ScriptingClassGetName(existingClass);
            // The shorter message is enough when the existing script is exactly the restricted
            // class. Otherwise the second sentence names the base class that imposes the limit,
            // since neither script's own name would explain the refusal.
            if (existingClass == single)
                SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                       scriptName, gameObject.GetName(), existingName));
            else
                SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!\n"
                                       "A GameObject can only contain one '%s' component.",
                                       scriptName, gameObject.GetName(), existingName, ScriptingClassGetName(single)));
            return false;
        }

    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    attributes->GetRequiredComponents(scriptClass, required);
    for (ScriptingClassPtr requirement : required)
    {
        bool present = false;
        // Planned components count as present. This keeps two scripts that share a requirement
        // from adding it twice, and ends the recursion when scripts require each other.
        for (const PendingComponent& entry : pending)
            present = present || DerivesFrom(ScriptSideClass(entry.type, entry.scriptClass), requirement);
        for (int i = 0; i < gameObject.GetComponentCount() && !present; ++i)
            present = DerivesFrom(ScriptSideClass(gameObject.GetComponentAtIndex(i)), requirement);
        if (present)
            continue;

        const char* nameSpace = ScriptingClassGetNamespace(requirement);
        // The dot in the prefix test matters: a namespace that merely starts with the same letters
        // is not taken for the engine's, while nested engine namespaces are.
        const bool engineNamespace =
            std::strcmp(nameSpace, "ZorvaEngine") == 0 || BeginsWith(nameSpace, "ZorvaEngine.");
        // The lookup uses the class name without its namespace, so it is tried for engine
        // namespaces alone; a user's class that shares a name with an engine type stays a script
        // requirement.
        const RuntimeType* native =
            engineNamespace ? TypeManager::Get().FindTypeByName(ScriptingClassGetName(requirement)) : nullptr;
        if (native != nullptr && native->IsDerivedFrom(TypeOf<Component>()))
        {
            if (!CheckRequiredClass(gameObject, native, error) ||
                !CanAddComponent(gameObject, native, nullptr, additions, pending, error))
                return false;
            continue;
        }
        // A required script class without a script asset is left out.
        if (FindScriptByClass(requirement) == nullptr)
            continue;
        if (!CanAddComponent(gameObject, TypeOf<MonoBehaviour>(), requirement, additions, pending, error))
            return false;
    }
    return true;
}

// Checks one component and, recursively, all it requires, without changing the game object. Two
// lists are kept: pending receives a type before its requirements are examined, additions receives
// it after them. If A requires B, pending becomes A, B and additions becomes B, A, which is the
// order of creation. On failure both lists may be partly filled and must be dropped.
bool CanAddComponent(GameObject& gameObject, const RuntimeType* type, ScriptingClass* scriptClass,
                     PendingList& additions, PendingList& pending, core::string* error)
{
    if (gameObject.IsDestroying())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!type->IsDerivedFrom(TypeOf<Component>()))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", type->className));
        return false;
    }

    // Conflicts are tested against the components already there and then against those planned in
    // this same call, since a requirement found deeper in the recursion could clash with a type
    // accepted earlier.
    const ComponentTypeSet& conflicts = GetConflictingComponents(type);
    for (const RuntimeType* conflict : conflicts)
        if (Component* existing = gameObject.QueryComponentByType(conflict))
        {
            SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived "
                                   "component!",
                                   type->className, gameObject.GetName(), existing->GetClassName()));
            return false;
        }
    for (const PendingComponent& entry : pending)
        for (const RuntimeType* conflict : conflicts)
            if (entry.type->IsDerivedFrom(conflict))
            {
                SetError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                       "component!",
                                       type->className, gameObject.GetName(), entry.type->className));
                return false;
            }

    // A second plain Transform gets the transform's own refusal, as the unchecked addition words it.
    if (type == TypeOf<Transform>() && gameObject.QueryComponentExactType(type) != nullptr)
    {
        SetError(error, Format("Can't add a %s component because one is already added.", type->className));
        return false;
    }
    // A component of a derived type counts as an existing one here, so a type that doesn't allow
    // multiples is refused even when the present component is a subclass of it.
    if (HasComponentDerivedFrom(gameObject, type) && !ComponentAllowsMultiple(type))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game "
                               "object!",
                               type->className, gameObject.GetName()));
        return false;
    }
    if (type->IsAbstract())
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that "
                               "is derived from '%s' instead.",
                               type->className, type->className));
        return false;
    }

    // Entered before the requirements are followed. If A requires B and B requires A, the check of
    // B finds A pending and stops there; pushed later, the two would recurse without end.
    pending.push_back(PendingComponent{type, scriptClass});

    const ComponentTypeSet& required = GetRequiredComponents(type);
    for (size_t i = 0; i < required.size(); ++i)
    {
        const RuntimeType* requirement = required[i];
        // Requirements met by an existing or a pending component are skipped before
        // CheckRequiredClass runs. That order lets an abstract requirement pass when a concrete
        // subclass is already there or on its way.
        if (HasComponentDerivedFrom(gameObject, requirement))
            continue;
        bool isPending = false;
        for (const PendingComponent& entry : pending)
            isPending = isPending || entry.type->IsDerivedFrom(requirement);
        if (isPending)
            continue;
        if (!CheckRequiredClass(gameObject, requirement, error) ||
            !CanAddComponent(gameObject, requirement, nullptr, additions, pending, error))
            return false;
    }
    // Runs after the engine-type requirements, so components planned for those can already satisfy
    // what the script class asks for.
    if (type->IsDerivedFrom(TypeOf<MonoBehaviour>()) &&
        !CanAddScript(gameObject, scriptClass, additions, pending, error))
        return false;

    // Reached once all requirements are in the list, so the type first asked for ends up last.
    // AddComponent relies on this to know which component to return.
    additions.push_back(PendingComponent{type, scriptClass});
    return true;
}

// The new transform takes the old one's place in the list, its parent and its children; the old one goes.
void ReplaceTransform(GameObject& gameObject, Transform& oldTransform, Transform& newTransform)
{
    // The old transform must still be in the list at this point, as its index picks the slot to
    // overwrite. Overwriting keeps the other components at their indices, and a transform in the
    // first slot stays in the first slot.
    const int index = gameObject.GetComponentIndex(&oldTransform);
    gameObject.GetComponentContainerInternal()[index] = ComponentPair::FromComponent(&newTransform);
    gameObject.ComponentListChanged();
    newTransform.SetGameObjectInternal(&gameObject);
    newTransform.SetHideFlags(gameObject.GetHideFlags());
    oldTransform.SetGameObjectInternal(nullptr);

    Transform* parent = oldTransform.GetParent();
    oldTransform.SetParent(nullptr);
    newTransform.SetParent(parent);
    // The child at index 0 is taken each time because reparenting shortens the old transform's
    // list; counting an index upwards would skip children. The old transform is deleted after this
    // loop, when no child refers to it as parent any more.
    while (oldTransform.GetChildrenCount() > 0)
        oldTransform.GetChild(0)->SetParent(&newTransform);
    DeleteObjectAndUnregister(&oldTransform);
    gameObject.UpdateSupportedMessages();
}

// Attached components carry their game object's hide flags, as everywhere in the object model.
void ResetComponent(Component& component)
{
    // The component must already be attached, since its game object is read here. Both callers
    // attach it first.
    component.SetHideFlags(component.GetGameObject().GetHideFlags());
    component.Reset();
    component.ResetAfterAdd();
}

// Compares the registry's pointer for the ID with the one held, without dereferencing the latter,
// so it can be asked about an object that may already be deleted. The ID has to be read while the
// object is still known to exist.
bool IsAlive(InstanceID instanceID, const Object* object)
{
    return Object::IDToPointer(instanceID) == object;
}

// Shared body of the two creation functions, which own the argument list and must end it
// themselves. The names finish with a null pointer; without it the loop would read past the
// arguments.
GameObject& CreateGameObjectV(const char* name, bool activate, uint32_t hideFlags, bool setHideFlags,
                              const char* componentName, va_list names)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(
        TypeOf<GameObject>(), TypeOf<GameObject>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    // The game object is awake, and active if asked, before its components are added. They
    // therefore join a game object already in its final activation state.
    gameObject->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate)
        gameObject->Activate();
    for (const char* component = componentName; component != nullptr; component = va_arg(names, const char*))
    {
        // A component that can't be added is logged against the new game object and the remaining
        // names are still tried, so the caller gets a game object even when some components are
        // missing.
        core::string error(kMemTempAlloc);
        if (AddComponent(*gameObject, component, &error) == nullptr)
            ErrorStringObject(error.c_str(), gameObject->GetInstanceID());
    }
    return *gameObject;
}
} // namespace

// Component addition -------------------------------------------------------------------------------------

Component* AddComponent(GameObject& gameObject, const RuntimeType* type, ScriptingClass* scriptClass,
                        core::string* error)
{
    // A null type yields null with no error text, unlike the refusals of the checks, so the error
    // string can't be relied on to tell why nothing was added.
    if (type == nullptr)
        return nullptr;
    PendingList additions(kMemTempAlloc);
    PendingList pending(kMemTempAlloc);
    // Nothing has been created yet when this fails: a missing requirement deep in the chain leaves
    // the game object as it was.
    if (!CanAddComponent(gameObject, type, scriptClass, additions, pending, error) || additions.empty())
        return nullptr;

    Component* last = nullptr;
    // Requirements come before what needs them, so the final turn handles the requested type and
    // its result is returned. That result is null if the component was deleted by its own
    // callbacks, even though its requirements may have stayed.
    for (const PendingComponent& entry : additions)
    {
        // A fresh string for each entry, since SetError overwrites. Failures of several entries
        // are joined in the caller's string.
        core::string entryError(kMemTempAlloc);
        last = AddComponentUnchecked(gameObject, entry.type, entry.scriptClass, &entryError);
        if (!entryError.empty() && error != nullptr)
            *error += entryError;
    }
    return last;
}

// Resolves a name to an engine component type first and to a script second, so an engine component
// wins over a script of the same name. An engine type that isn't a component doesn't block a
// script with its name; it matters just for the wording of the final error.
Component* AddComponent(GameObject& gameObject, const char* className, core::string* error)
{
    const char* kNamespace = "ZorvaEngine.";
    if (BeginsWith(className, kNamespace))
        className += 12;
    const RuntimeType* type = TypeManager::Get().FindTypeByName(className);
    if (type != nullptr && type->IsDerivedFrom(TypeOf<Component>()))
        return AddComponent(gameObject, type, nullptr, error);
    if (const MonoScript* script = FindScriptByClassName(className))
    {
        // A script asset without a class can't be instantiated. CheckScript turns its status into
        // the reason reported to the caller.
        if (script->GetScriptClass() == nullptr)
        {
            CheckScript(*script, error);
            return nullptr;
        }
        return AddComponent(gameObject, TypeOf<MonoBehaviour>(), script->GetScriptClass(), error);
    }
    if (type != nullptr)
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
    else
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
    return nullptr;
}

// The names must end with a null pointer. Each one is independent: a failure is logged and the
// next name is still tried, and a null first name adds nothing.
void AddComponents(GameObject& gameObject, const char* name, ...)
{
    va_list names;
    va_start(names, name);
    for (const char* component = name; component != nullptr; component = va_arg(names, const char*))
    {
        core::string error(kMemTempAlloc);
        if (AddComponent(gameObject, component, &error) == nullptr)
            ErrorStringObject(error.c_str(), gameObject.GetInstanceID());
    }
    va_end(names);
}

GameObject& CreateGameObject(const char* name, const char* componentName, ...)
{
    va_list names;
    va_start(names, componentName);
    GameObject& gameObject = CreateGameObjectV(name, true, 0, false, componentName, names);
    va_end(names);
    return gameObject;
}

// Differs from CreateGameObject in that the flags are set before the reset, the awake and the
// additions, so components attached here take them over in ResetComponent. With activate false the
// game object is left without the Activate call.
GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                          const char* componentName, ...)
{
    va_list names;
    va_start(names, componentName);
    GameObject& gameObject = CreateGameObjectV(name, activate, hideFlags, true, componentName, names);
    va_end(names);
    return gameObject;
}

// Creates and attaches one component without looking at conflicts or requirements; AddComponent
// has settled those. The order is attach, reset, notify, assign the script class, awake. Null
// means the component couldn't be made or didn't outlive a callback, and the error string is
// filled in the first case alone.
Component* AddComponentUnchecked(GameObject& gameObject, const RuntimeType* type, ScriptingClass* scriptClass,
                                 core::string* error)
{
    // Repeated from the checks because this function can be called without them. Just a second
    // plain Transform is refused; a derived type passes and takes the existing transform's place
    // below.
    if (type == TypeOf<Transform>() && gameObject.QueryComponentExactType(type) != nullptr)
    {
        SetError(error, Format("Can't add a %s component because one is already added.", type->className));
        return nullptr;
    }

    Object* produced = Object::Produce(type, type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    Component* component = object_cast<Component>(produced);
    if (component == nullptr)
    {
        DeleteObjectAndUnregister(produced);
        SetError(error, Format("Failure to create component of type '%s' (0x%08X)", type->className,
                               static_cast<uint32_t>(type->persistentTypeID)));
        return nullptr;
    }
    // Read now, while the component certainly exists. Later steps run code that may delete it,
    // after which the pointer itself can't be asked for its ID.
    const InstanceID componentID = component->GetInstanceID();

    if (component->Is<Transform>())
    {
        if (Transform* existing = gameObject.GetTransformPtr())
            ReplaceTransform(gameObject, *existing, static_cast<Transform&>(*component));
        else
        {
            GameObject::Container& list = gameObject.GetComponentContainerInternal();
            // A first transform goes to the front of the list, ahead of components added earlier,
            // whereas the other types are appended.
            list.insert(list.begin(), ComponentPair::FromComponent(component));
            // Inserting directly into the container bypasses AppendComponentNoSetup, so the list
            // change, the owner and the supported messages have to be brought up to date by hand.
            gameObject.ComponentListChanged();
            component->SetGameObjectInternal(&gameObject);
            gameObject.UpdateSupportedMessages();
            ResetComponent(*component);
        }
    }
    else
    {
        gameObject.AppendComponentNoSetup(component);
        gameObject.UpdateSupportedMessages();
        ResetComponent(*component);
        if (!IsAlive(componentID, component))
            return nullptr;
    }

    MessageData data;
    data.SetData(component, TypeOf<Component>());
    // Listeners on the game object learn of the component before it has its script class and
    // before it awakes. They may destroy it, hence the check that follows.
    gameObject.SendMessage(kDidAddComponent, data);
    if (!IsAlive(componentID, component))
        return nullptr;
    // A script component gets its class (and with it its instance) before it awakes.
    if (scriptClass != nullptr)
        if (SerializableManagedRef* reference = GetManagedReference(*component))
        {
            // Assigning the class can run script code, so the component is looked up again before
            // it awakes. Components without a managed reference ignore the script class.
            reference->SetScriptByClass(*component, scriptClass);
            if (!IsAlive(componentID, component))
                return nullptr;
        }
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return IsAlive(componentID, component) ? component : nullptr;
}

// A shorter path than AddComponentUnchecked: no kDidAddComponent message, no script class, and the
// component is appended whatever its type, without the special placing of transforms. The caller
// answers for conflicts and requirements.
Component* AddComponentNoChecks(GameObject& gameObject, const RuntimeType* type)
{
    Component* component =
        object_cast<Component>(Object::Produce(type, type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (component == nullptr)
        return nullptr;
    gameObject.AppendComponentNoSetup(component);
    gameObject.UpdateSupportedMessages();
    ResetComponent(*component);
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

// Reads the type index stored beside each component pointer, so the components themselves aren't
// touched. Subclasses of the type are counted too.
int CountComponentsDerivedFrom(const GameObject& gameObject, const RuntimeType* type)
{
    int count = 0;
    for (const ComponentPair& pair : gameObject.GetComponentContainer())
        if (IsDerivedFromIndex(static_cast<RuntimeTypeIndex>(pair.typeIndex), type))
            ++count;
    return count;
}

// Destruction ----------------------------------------------------------------------------------------------

namespace
{
const char* const kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

// Reads state without changing it and logs the reason for a refusal. DestroyGameObject doesn't
// repeat these tests in full, so callers should pass through here or DestroyObjectWithChecks
// first.
bool CheckDestroyGameObjectAllowed(GameObject& gameObject)
{
    if ((GetScriptCallRestrictions() & kForbidImmediateDestroy) != 0)
    {
        LogDestroyError("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                        "animation event callbacks or OnValidate. You must use Destroy instead.",
                        &gameObject);
        return false;
    }
    if (gameObject.IsDestroying())
    {
        LogDestroyError(kDestroyedTwice, &gameObject);
        return false;
    }
    if ((gameObject.GetActivationState() & kActivationInProgress) != 0)
    {
        LogDestroyError("Cannot destroy GameObject while it is being activated or deactivated.", &gameObject);
        return false;
    }
    Transform* transform = gameObject.GetTransformPtr();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    // Destroying detaches the child from its parent, which must not happen while the parent works
    // through its own activation. The immediate parent alone is examined. For example, parent
    // state 0x4 gives 0x4 & 0x5 = 0x4 and refuses, while 0x2 gives 0 and passes.
    if (parentObject != nullptr && (parentObject->GetActivationState() & kParentActivationInProgress) != 0)
    {
        LogDestroyError("Cannot destroy GameObject while it's parent is being activated or deactivated.", &gameObject);
        return false;
    }
    return true;
}

bool CheckDestroyComponentAllowed(Component& component, bool ignoreDependencies)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object has no activation, dependents or siblings to disturb, so
    // none of the later rules apply to it.
    if (gameObject == nullptr)
        return true;
    if ((GetScriptCallRestrictions() & kForbidImmediateDestroy) != 0)
    {
        LogDestroyError("Destroying components immediately is not permitted during physics trigger/contact, "
                        "animation event callbacks or OnValidate. You must use Destroy instead.",
                        &component);
        return false;
    }
    if (gameObject->IsDestroying())
    {
        LogDestroyError(kDestroyedTwice, &component);
        return false;
    }
    if ((gameObject->GetActivationState() & kActivationInProgress) != 0)
    {
        LogDestroyError("Cannot destroy Component while GameObject is being activated or deactivated.", &component);
        return false;
    }
    const bool isTransform = component.Is<Transform>();
    if (!ignoreDependencies)
    {
        core::string error(kMemTempAlloc);
        // Passing Transform as the type to ignore keeps others' need for a transform out of the
        // answer when a derived transform is tested. That case then reaches the clearer refusal
        // below instead of a list of dependents.
        if (!CanRemoveComponent(component, isTransform ? TypeOf<Transform>() : nullptr, &error))
        {
            LogDestroyError(error, &component);
            return false;
        }
    }
    // Holds even when dependencies are ignored: a transform can't be destroyed on its own while it
    // belongs to a game object.
    if (isTransform)
    {
        LogDestroyError(Format("Can't destroy %s component of '%s'. If you want to destroy the game object, please "
                               "call 'Destroy' on the game object instead. Destroying the %s component is not allowed.",
                               component.GetClassName(), gameObject->GetName(), component.GetClassName()),
                        &component);
        return false;
    }
    return true;
}

// Marks the tree as being destroyed, children after their parent; answers the objects to delete.
void WillDestroyGameObjectTree(GameObject& gameObject, size_t& total)
{
    if ((gameObject.GetActivationState() & kActivationInProgress) != 0)
    {
        LogDestroyError("Cannot destroy GameObject while it is being activated or deactivated.", &gameObject);
        return;
    }
    gameObject.WillDestroyGameObject();
    // Counts the components plus the game object itself. A root with 3 components and a child with
    // 2 give 4 + 3 = 7, the space the caller reserves for the list.
    total += static_cast<size_t>(gameObject.GetComponentCount()) + 1;
    if (Transform* transform = gameObject.GetTransformPtr())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                WillDestroyGameObjectTree(*child, total);
}

// Children first, then the game object's components, then the game object.
void CollectGameObjectTree(GameObject& gameObject, dynamic_array<Object*>& list)
{
    // The same test as in the marking pass, so a subtree skipped there for its activation state is
    // skipped here too as long as the state hasn't changed in between.
    if ((gameObject.GetActivationState() & kActivationInProgress) != 0)
    {
        LogDestroyError("Cannot destroy GameObject while it is being activated or deactivated.", &gameObject);
        return;
    }
    if (Transform* transform = gameObject.GetTransformPtr())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                CollectGameObjectTree(*child, list);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        list.push_back(&gameObject.GetComponentAtIndex(i));
    list.push_back(&gameObject);
}

// Until the batch-delete thread exists the list is deleted here, on the main thread, in list order.
void DeleteObjectList(dynamic_array<Object*>& list)
{
    for (Object* object : list)
        DeleteObjectAndUnregister(object);
}

void DestroyGameObject(GameObject& gameObject)
{
    // Runs first, while the hierarchy is still whole and nothing is marked, so the deactivation
    // sees the tree as it was.
    gameObject.Deactivate(kDeactivateToDestroy);
    // Detached before the tree is marked, so that re-evaluating the activation of the detached tree cannot
    // meet a game object already marked as being destroyed.
    if (Transform* transform = gameObject.GetTransformPtr())
        transform->SetParent(nullptr);

    size_t total = 0;
    WillDestroyGameObjectTree(gameObject, total);
    // Stays zero just when the root itself was refused by the marking pass; a game object without
    // components still counts as 1.
    if (total == 0)
        return;
    dynamic_array<Object*> list(kMemTempAlloc);
    list.reserve(total);
    CollectGameObjectTree(gameObject, list);
    DeleteObjectList(list);
}

// Works through deactivation, the script's own notice, removal from the component list and
// deletion, in that order. Each of the first two may run code that deletes the component, so its
// ID is taken at the start and checked after each.
void DestroyComponent(Component& component)
{
    const InstanceID componentID = component.GetInstanceID();
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        DeleteObjectAndUnregister(&component);
        return;
    }
    if (gameObject->IsActive())
    {
        component.Deactivate(kDeactivateToDestroy);
        if (!IsAlive(componentID, &component))
            return;
    }
    if (MonoBehaviour* behaviour = object_cast<MonoBehaviour>(&component))
    {
        behaviour->WillDestroyComponent();
        if (!IsAlive(componentID, &component))
            return;
    }
    // The index is looked up this late because the callbacks above may have added or removed
    // components and shifted the list.
    const int index = gameObject->GetComponentIndex(&component);
    if (index < 0)
        DebugStringToFile("Component Removing internal failure", kSource, __LINE__, kLogModeError, componentID);
    else
        gameObject->RemoveComponentAtIndex(index);
    // Comes after the removal from the list, so the game object doesn't keep an entry for a
    // deleted component. It also runs when the component wasn't found there.
    DeleteObjectAndUnregister(&component);
}

// Uses the monotonic clock, so a change of the system time can't distort a measured duration. For
// example, 2 s and 500000000 ns give 2500.0; just differences between two calls mean something.
double NowMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

} // namespace

// Null answers false, so a caller can go straight on to destruction when this is true. The
// dependency flag affects components alone. Objects that are neither game objects, components nor
// asset bundles are allowed without further tests.
bool CheckDestroyAllowed(Object* object, bool ignoreDependencies)
{
    if (object == nullptr)
        return false;
    if (GameObject* gameObject = object_cast<GameObject>(object))
        return CheckDestroyGameObjectAllowed(*gameObject);
    if (Component* component = object_cast<Component>(object))
        return CheckDestroyComponentAllowed(*component, ignoreDependencies);
    if (IAssetBundle* bundles = GetIAssetBundle(); bundles != nullptr && bundles->IsAssetBundleClass(object->GetType()))
    {
        ErrorString("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                    "AssetBundle.");
        return false;
    }
    return true;
}

// Tells whether the other components could do without this one. It returns false without a message
// when the component isn't attached, and clears the error string on success, so old text doesn't
// linger there.
bool CanRemoveComponent(Component& component, const RuntimeType* ignoreType, core::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (component.GetType() == TypeOf<Transform>())
    {
        SetError(error, Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, "
                               "please call 'Destroy' on the game object instead. Destroying the transform component "
                               "is not allowed.",
                               gameObject->GetName()));
        return false;
    }

    const RuntimeType* removedType = component.GetType();
    core::string dependents(kMemTempAlloc);
    int sameKind = 0;
    for (const ComponentPair& pair : gameObject->GetComponentContainer())
    {
        const RuntimeType* type = pair.component->GetType();
        // A component counts as a dependent if one of its required types is the removed type or a
        // base of it. The break lists it once even if several of its requirements match.
        for (const RuntimeType* required : GetRequiredComponents(type))
            if (removedType->IsDerivedFrom(required) && (ignoreType == nullptr || !ignoreType->IsDerivedFrom(required)))
            {
                if (!dependents.empty())
                    dependents += ", ";
                dependents += type->className;
                break;
            }
        // The component itself is counted, so 2 means that another of exactly the same type would
        // remain to serve the dependents. With two A and one B that requires A, either A may go;
        // with one A, the message says B depends on it.
        if (type == removedType)
            ++sameKind;
    }
    if (sameKind < 2 && !dependents.empty())
    {
        SetError(error, Format("Can't remove %s because %s depends on it", removedType->className, dependents.c_str()));
        return false;
    }
    if (error != nullptr)
        error->clear();
    return true;
}

// Chooses the teardown by kind and asks no permission. Code that hasn't called CheckDestroyAllowed
// should use DestroyObjectWithChecks instead.
void DestroyObjectHighLevel(Object* object)
{
    if (object == nullptr)
        return;
    if (GameObject* gameObject = object_cast<GameObject>(object))
        DestroyGameObject(*gameObject);
    else if (Component* component = object_cast<Component>(object))
        DestroyComponent(*component);
    else
        DeleteObjectAndUnregister(object);
}

bool DestroyObjectWithChecks(Object* object, bool ignoreDependencies)
{
    if (!CheckDestroyAllowed(object, ignoreDependencies))
        return false;
    DestroyObjectHighLevel(object);
    return true;
}

// Destroys the game objects that are neither persistent nor marked to survive, then lets the scene
// manager drop its scenes. Loaded scenes are set to unloading first, so callbacks that run during
// the destruction find them in that state.
void UnloadGameScene()
{
    const double start = NowMilliseconds();
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    if (scenes != nullptr)
        for (size_t i = 0; i < scenes->GetSceneCount(); ++i)
            if (scenes->GetSceneAt(i)->GetLoadingState() == ZorvaScene::kLoaded)
                scenes->GetSceneAt(i)->SetLoadingState(ZorvaScene::kUnloading);

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    // Destruction may create objects (a destroy callback spawning another game object): the passes repeat
    // while scene objects remain, but only so many times.
    for (int round = 0; round < kMaxUnloadRounds; ++round)
    {
        // CollectSceneGameObjectIDs appends to the list, so without this the IDs of earlier rounds
        // would pile up and the empty test could never end the loop.
        ids.clear();
        CollectSceneGameObjectIDs(ids);
        if (ids.empty())
            break;
        // Roots first, so that children go with them and the second pass finds only what lies outside.
        for (InstanceID id : ids)
        {
            // Destroying one root may have taken others with it through callbacks. The ID then
            // resolves to null, where a stored pointer would dangle.
            GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
            if (gameObject == nullptr)
                continue;
            Transform* transform = gameObject->GetTransformPtr();
            if ((transform == nullptr || transform->GetParent() == nullptr) && CheckDestroyAllowed(gameObject, false))
                DestroyObjectHighLevel(gameObject);
        }
        // Catches what the roots didn't take along, such as a game object whose parent isn't
        // itself among the scene objects. Most IDs may already resolve to null here, which is
        // harmless.
        for (InstanceID id : ids)
        {
            Object* object = Object::IDToPointer(id);
            if (object != nullptr && CheckDestroyAllowed(object, false))
                DestroyObjectHighLevel(object);
        }
    }

    // Collected afresh because the last round may have ended with new objects. Survivors are
    // logged by name, and the scenes are unloaded regardless, so a stubborn object can't stop the
    // unload.
    ids.clear();
    CollectSceneGameObjectIDs(ids);
    if (!ids.empty())
    {
        core::string names(kMemTempAlloc);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            if (i != 0)
                names += ", ";
            names += ObjectToString(Object::IDToPointer(ids[i]));
        }
        DebugStringToFilePrintf(kSource, __LINE__, kLogModeError,
                                "Unloading the scene left %d game objects alive after %d rounds: %s",
                                static_cast<int>(ids.size()), kMaxUnloadRounds, names.c_str());
    }
    if (scenes != nullptr)
        scenes->UnloadAllScenes();
    PrintConsole("UnloadTime: %f ms\n", NowMilliseconds() - start);
}

// Queries --------------------------------------------------------------------------------------------------

Transform* GetTransformOf(Object* object)
{
    if (GameObject* gameObject = object_cast<GameObject>(object))
        return gameObject->GetTransformPtr();
    if (Component* component = object_cast<Component>(object))
        return component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetTransformPtr() : nullptr;
    return nullptr;
}

// The search starts at the game object itself, so its own component wins over one of an ancestor.
// It stops early at a parent transform that has no game object.
Component* GetComponentInParents(GameObject& gameObject, const RuntimeType* type)
{
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        if (Component* found = current->QueryComponentByType(type))
            return found;
        Transform* transform = current->GetTransformPtr();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

namespace
{
// Appends in depth-first order, parent before children, and doesn't clear the output. An inactive
// game object contributes nothing when activity is checked, but its children are still visited.
void CollectComponents(GameObject& gameObject, bool checkActive, const RuntimeType* type,
                       dynamic_array<Component*>& out)
{
    if (!checkActive || gameObject.IsActive())
        for (const ComponentPair& pair : gameObject.GetComponentContainer())
            if (IsDerivedFromIndex(static_cast<RuntimeTypeIndex>(pair.typeIndex), type))
                out.push_back(pair.component);
    if (Transform* transform = gameObject.GetTransformPtr())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                CollectComponents(*child, checkActive, type, out);
}
} // namespace

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const RuntimeType* type,
                             dynamic_array<Component*>& out)
{
    // The flag is inverted on the way: including inactive objects means not checking for activity.
    CollectComponents(gameObject, !includeInactive, type, out);
}

void GetComponentsInHierarchy(GameObject& gameObject, const RuntimeType* type, dynamic_array<Component*>& out)
{
    CollectComponents(gameObject, false, type, out);
}

// Builds the path from the object upwards by putting each parent in front: "Leaf", then
// "Child/Leaf", then "Root/Child/Leaf". A component gives the path of its game object, other
// objects an empty string. A parent transform without a game object leaves an empty segment.
core::string GetHierarchyPath(Object* object)
{
    core::string path;
    Transform* transform = GetTransformOf(object);
    GameObject* gameObject = object_cast<GameObject>(object);
    if (gameObject == nullptr && object_cast<Component>(object) != nullptr)
        gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
    if (gameObject == nullptr)
        return path;
    path = gameObject->GetName();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        core::string prefix(parent->GetGameObjectPtr() != nullptr ? parent->GetGameObjectPtr()->GetName() : "");
        prefix += "/";
        prefix += path;
        path = prefix;
    }
    return path;
}

core::string GetSceneHierarchyPathMessage(Object* object)
{
    const core::string path = GetHierarchyPath(object);
    // An empty path gives an empty message rather than a pair of empty quotes, so callers can
    // append the result without testing it.
    if (path.empty())
        return path;
    core::string message("Scene hierarchy path \"");
    message += path;
    message += "\"";
    return message;
}

core::string ObjectToString(Object* object)
{
    // Lets UnloadGameScene pass the result of an ID lookup directly when it lists the survivors.
    if (object == nullptr)
        return core::string("null");
    return Format("%s (ZorvaEngine.%s)", object->GetName(), object->GetClassName());
}

// Works from a list of IDs taken at the start, because a receiver may create or destroy game
// objects. Those destroyed meanwhile are skipped, those created aren't reached, and activity is
// judged just before each delivery.
void SendMessageToEveryGameObject(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfType(TypeOf<GameObject>(), ids, false);
    for (InstanceID id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessage(message, data);
    }
}

void ResetAndAwake(Object* object)
{
    object->Reset();
    object->ResetAfterAdd();
    object->AwakeFromLoad(kDefaultAwakeFromLoad);
}

namespace
{
GameObject* ActiveChildNamed(GameObject& parent, const char* name, size_t length)
{
    Transform* transform = parent.GetTransformPtr();
    if (transform == nullptr)
        return nullptr;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = transform->GetChild(i)->GetGameObjectPtr();
        // The name is a slice of a longer path and isn't terminated at its end, so the lengths are
        // compared as well. With strncmp alone, the segment "Arm" would also match a child called
        // "Armour".
        if (child != nullptr && child->IsActive() && std::strlen(child->GetName()) == length &&
            std::strncmp(child->GetName(), name, length) == 0)
            return child;
    }
    return nullptr;
}

// Follows the rest of the path one segment at a time. An empty rest returns the start itself, so
// "A" and "A/" find the same object. At each level the first active child with the name is taken,
// without going back to try a sibling of the same name.
GameObject* DescendPath(GameObject& start, const char* rest)
{
    GameObject* current = &start;
    while (current != nullptr && *rest != '\0')
    {
        const char* end = std::strchr(rest, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - rest) : std::strlen(rest);
        current = ActiveChildNamed(*current, rest, length);
        rest = end != nullptr ? end + 1 : rest + length;
    }
    return current;
}
} // namespace

// Finds an active game object by name or path. For "/A/B/C" the first segment is "A", the rest is
// "B/C", and the leading slash demands that A has no parent. Without the slash, A may sit anywhere
// in the hierarchy. Tagged objects are searched before untagged ones, which decides between equal
// names.
GameObject* FindGameObjectByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool rooted = path[0] == '/';
    if (rooted)
        ++path;
    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    const char* rest = slash != nullptr ? slash + 1 : path + length;
    for (GameObjectList* list : {&GameObject::GetActiveTaggedGameObjects(), &GameObject::GetActiveUntaggedGameObjects()})
    {
        for (GameObjectList::Node* node = list->front(); node != nullptr && node != list->end(); node = node->GetNext())
        {
            GameObject& gameObject = *node->GetData();
            if (!gameObject.IsActive() || std::strlen(gameObject.GetName()) != length ||
                std::strncmp(gameObject.GetName(), path, length) != 0)
                continue;
            Transform* transform = gameObject.GetTransformPtr();
            if (rooted && transform != nullptr && transform->GetParent() != nullptr)
                continue;
            // If the rest of the path doesn't exist below this candidate, the search goes on, as
            // another object with the same name may have the wanted children.
            if (GameObject* found = DescendPath(gameObject, rest))
                return found;
        }
    }
    return nullptr;
}
