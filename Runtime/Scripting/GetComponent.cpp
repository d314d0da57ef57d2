/*
 * Answers script queries for components by type, on one game object, down its children or up its
 * parents. GetComponentsOfType turns the script type into a Match, lets a Search collect matching
 * components as native pointers, and only then creates script wrappers, for the single result or
 * through FillResults. Errors travel in an exception slot that the search writes and the callers
 * test. GetComponentFastPath skips all of this when the type maps to an engine class.
 */
#include "Runtime/Scripting/GetComponent.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingList.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>

namespace
{
enum TypeKind
{
    kEngineType = 0,
    kScriptClass = 1,
    kInterface = 2,
};

// The requested type, classified once per query.
struct Match
{
    TypeKind kind;
    ScriptingClassPtr klass;
    const RuntimeType* engineType;

    // The engine type is tested first, so the interface test is reached only by classes without
    // one. What remains is a plain script class.
    explicit Match(ScriptingClassPtr requested)
        : kind(kScriptClass), klass(requested),
          engineType(static_cast<const RuntimeType*>(ScriptingClassGetEngineType(requested)))
    {
        if (engineType != nullptr)
            kind = kEngineType;
        else if (ScriptingClassIsInterface(requested))
            kind = kInterface;
    }

    // The class is read from the live script instance, so a component without a managed reference
    // or without an instance gives null and matches neither a script class nor an interface.
    static ScriptingClassPtr InstanceClass(Component& component)
    {
        SerializableManagedRef* reference = GetManagedReference(component);
        ScriptingObjectPtr instance = reference != nullptr ? reference->GetInstance(component) : nullptr;
        return instance != nullptr ? ScriptingObjectGetClass(instance) : nullptr;
    }

    bool operator()(Component& component) const
    {
        const RuntimeType* type = component.GetType();
        switch (kind)
        {
        case kEngineType:
            return type->IsDerivedFrom(engineType);
        case kScriptClass:
        {
            // GetManagedReference is called only for types that host a managed reference; other
            // engine components cannot be of a script class.
            if (!HasManagedReferenceHost(type))
                return false;
            ScriptingClassPtr own = InstanceClass(component);
            return own != nullptr && ScriptingClassDerivesFrom(own, klass);
        }
        default:
        {
            // An interface can be implemented by a user script or by the script class that stands
            // for an engine component. The first is read from the instance, the second from the
            // scripting manager by type index; without a manager, engine components do not match.
            ScriptingClassPtr candidate = nullptr;
            if (HasManagedReferenceHost(type))
                candidate = InstanceClass(component);
            else if (ScriptingManager* manager = GetScriptingManager())
                candidate = manager->GetScriptClassOfEngineClass(type->runtimeTypeIndex);
            return candidate != nullptr && ScriptingClassIsSubclassOf(candidate, klass);
        }
        }
    }
};

// Walks the components in the order the single search meets them; stops at the first match when single.
class Search
{
public:
    // The query, the match and the exception slot are kept by reference or pointer, so they must
    // outlive the search.
    Search(const ScriptingGetComponentsArgs& query, const Match& match, ScriptingExceptionPtr* exceptionOut)
        : m_Query(query), m_Match(match), m_Exception(exceptionOut), m_Found(kMemTempAlloc)
    {
    }

    // False once the walk must stop (a single result found or an error).
    bool SearchObject(GameObject& gameObject)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component& component = gameObject.GetComponentAtIndex(i);
            if (!m_Match(component))
                continue;
            // Space is reserved at the first match, so a search that finds nothing does not
            // reserve any.
            if (m_Found.empty())
                m_Found.reserve(10);
            m_Found.push_back(&component);
            if (m_Query.singleResult)
                return false;
        }
        return true;
    }

    // Depth first: an object's own components come before those of its children, and children are
    // taken in sibling order. The starting object is searched whether active or not. False means
    // either a single hit or an error and unwinds the whole recursion; the caller tells the two
    // apart by the exception slot.
    bool SearchDown(GameObject& gameObject)
    {
        if (!SearchObject(gameObject))
            return false;
        Transform* transform = gameObject.GetTransformPtr();
        if (transform == nullptr)
            return true;
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            GameObject* child = transform->GetChild(i)->GetGameObjectPtr();
            if (child == nullptr)
            {
                *m_Exception = CreateInvalidOperationException(
                    "Accessing game object transform hiearchy before loading of scene has completed. This is not "
                    "allowed.");
                return false;
            }
            // An inactive child cuts off its whole subtree: if B is inactive, its active child C
            // is not visited either, unless includeInactive is set.
            if ((child->IsSelfActive() || m_Query.includeInactive) && !SearchDown(*child))
                return false;
        }
        return true;
    }

    void SearchUp(GameObject& start)
    {
        for (GameObject* gameObject = &start; gameObject != nullptr;)
        {
            // Unlike the downward walk, an inactive object is only skipped here, starting object
            // included, and the walk goes on to its parent. It ends at a root or at the first
            // single hit.
            if ((m_Query.includeInactive || gameObject->IsActive()) && !SearchObject(*gameObject))
                return;
            Transform* transform = gameObject->GetTransformPtr();
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
    }

    const dynamic_array<Component*>& Found() const { return m_Found; }

private:
    const ScriptingGetComponentsArgs& m_Query;
    const Match& m_Match;
    ScriptingExceptionPtr* m_Exception;
    dynamic_array<Component*> m_Found;
};

// With no list supplied, the results come back as a new array. With a list, they are written into
// it and the return value is null, so null is not a sign of failure there.
ScriptingObjectPtr FillResults(const ScriptingGetComponentsArgs& query, ScriptingClassPtr requested,
                               const dynamic_array<Component*>& found)
{
    ScriptingClassPtr elementClass = query.typedResultArray ? requested : CoreScriptingClasses::Get().component;
    const int count = static_cast<int>(found.size());
    if (query.resultList == nullptr)
    {
        ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), count);
        for (int i = 0; array != nullptr && i < count; ++i)
            ScriptingArraySetRef(array, i, GetOrCreateScriptingWrapper(found[i]));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    ScriptingObjectPtr list = query.resultList;
    // A null result matters only when there is something to write. With a count of 0 the code goes
    // on, so that the list is still emptied.
    if (BeginScriptingListWrite(list, elementClass, sizeof(ScriptingObjectPtr), count) == nullptr && count != 0)
        return nullptr;
    ScriptingArrayPtr items = ScriptingListFieldsOf(list).items;
    for (int i = 0; i < count; ++i)
        ScriptingArraySetRef(items, i, GetOrCreateScriptingWrapper(found[i]));
    // References past the count would keep their components' wrappers alive.
    for (int i = count; i < ScriptingArrayLength(items); ++i)
        ScriptingArraySetRef(items, i, nullptr);
    FinishScriptingListWrite(list, count);
    return nullptr;
}
} // namespace

ScriptingObjectPtr GetComponentsOfType(const ScriptingGetComponentsArgs& query, ScriptingExceptionPtr* exceptionOut)
{
    *exceptionOut = nullptr;
    if (query.systemType == nullptr)
    {
        *exceptionOut = CreateArgumentException("Type cannot be null.");
        return nullptr;
    }
    // A type that yields no class, or a missing game object, gives null without an exception; only
    // a null type is an argument error.
    ScriptingClassPtr requested = ScriptingClassFromSystemType(query.systemType);
    if (requested == nullptr || query.gameObject == nullptr)
        return nullptr;
    const Match match(requested);
    Search search(query, match, exceptionOut);
    if (!query.recursive)
        search.SearchObject(*query.gameObject);
    else if (query.direction == ScriptingGetComponentsArgs::kUp)
        search.SearchUp(*query.gameObject);
    else
        search.SearchDown(*query.gameObject);
    // An error discards whatever was collected before it, so a partial result is never returned.
    if (*exceptionOut != nullptr)
        return nullptr;
    // A single result is returned directly, and a supplied result list is left untouched.
    if (query.singleResult)
        return search.Found().empty() ? nullptr : GetOrCreateScriptingWrapper(search.Found()[0]);
    return FillResults(query, requested, search.Found());
}

ScriptingObjectPtr GetComponentsOfTypeOrRaise(const ScriptingGetComponentsArgs& query)
{
    // The raise happens after GetComponentsOfType has returned, so its temporary array of found
    // components is already destroyed by then.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = GetComponentsOfType(query, &exception);
    if (exception != nullptr)
        RaiseScriptingException(exception);
    return result;
}

ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    // A null type is not rejected here: it leaves engineType null and reaches the general query
    // below, which raises the argument exception.
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    const RuntimeType* engineType =
        klass != nullptr ? static_cast<const RuntimeType*>(ScriptingClassGetEngineType(klass)) : nullptr;
    if (engineType != nullptr)
    {
        Component* component = gameObject.QueryComponentByType(engineType);
        return component != nullptr ? GetOrCreateScriptingWrapper(component) : nullptr;
    }
    // Script classes and interfaces need the per-instance test in Match, so they take the general
    // path, stopping at the first hit.
    ScriptingGetComponentsArgs query;
    query.gameObject = &gameObject;
    query.systemType = systemType;
    query.singleResult = true;
    query.includeInactive = true;
    query.typedResultArray = true;
    return GetComponentsOfTypeOrRaise(query);
}
