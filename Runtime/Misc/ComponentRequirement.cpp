#include "Runtime/Misc/ComponentRequirement.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Built-in conflicts by class name, so that classes of modules left out of the program drop out.
struct ConflictEntry
{
    const char* component;
    const char* conflicting;
};
const ConflictEntry kBuiltInConflicts[] = {
    {"MeshFilter", "TextMesh"},
    {"MeshFilter", "SpriteRenderer"},
    {"MeshFilter", "TilemapRenderer"},
    {"TextMesh", "MeshFilter"},
    {"MeshRenderer", "SpriteRenderer"},
    {"MeshRenderer", "TilemapRenderer"},
    {"SpriteRenderer", "MeshFilter"},
    {"SpriteRenderer", "MeshRenderer"},
    {"SpriteRenderer", "TilemapRenderer"},
    {"Rigidbody", "Rigidbody2D"},
    {"Rigidbody", "Collider2D"},
    {"Rigidbody", "Joint2D"},
    {"Collider", "Rigidbody2D"},
    {"Collider", "Collider2D"},
    {"Collider", "Joint2D"},
    {"Joint", "Rigidbody2D"},
    {"Joint", "Collider2D"},
    {"Joint", "Joint2D"},
    {"ConstantForce", "Rigidbody2D"},
    {"ConstantForce", "Collider2D"},
    {"ConstantForce", "Joint2D"},
    {"Rigidbody2D", "Rigidbody"},
    {"Rigidbody2D", "Collider"},
    {"Rigidbody2D", "Joint"},
    {"Rigidbody2D", "ConstantForce"},
    {"Collider2D", "Rigidbody"},
    {"Collider2D", "Collider"},
    {"Collider2D", "Joint"},
    {"Collider2D", "ConstantForce"},
    {"Joint2D", "Rigidbody"},
    {"Joint2D", "Collider"},
    {"Joint2D", "Joint"},
    {"Joint2D", "ConstantForce"},
    {"PhysicsUpdateBehaviour2D", "Rigidbody"},
    {"PhysicsUpdateBehaviour2D", "Collider"},
    {"PhysicsUpdateBehaviour2D", "Joint"},
    {"Effector2D", "Rigidbody"},
    {"Effector2D", "Collider"},
    {"Effector2D", "Effector2D"},
    {"TilemapRenderer", "MeshFilter"},
    {"TilemapRenderer", "MeshRenderer"},
    {"TilemapRenderer", "SpriteRenderer"},
};

const char* const kMultipleInstanceClasses[] = {
    "SpringJoint2D",     "DistanceJoint2D",   "FixedJoint2D",    "FrictionJoint2D",
    "HingeJoint2D",      "RelativeJoint2D",   "TargetJoint2D",   "SliderJoint2D",
    "WheelJoint2D",      "ConstantForce2D",   "HingeJoint",      "FixedJoint",
    "CharacterJoint",    "ConfigurableJoint", "SpringJoint",     "AudioSource",
    "VideoPlayer",       "OffMeshLink",       "Skybox",          "MonoBehaviour",
    "BoxCollider",       "SphereCollider",    "CapsuleCollider", "MeshCollider",
    "CircleCollider2D",  "BoxCollider2D",     "EdgeCollider2D",  "PolygonCollider2D",
    "CapsuleCollider2D",
};

struct RequirementTables
{
    // Indexed by runtime type index.
    dynamic_array<ComponentTypeSet> required{kMemResource};
    dynamic_array<ComponentTypeSet> conflicting{kMemResource};
    ComponentTypeSet multiple{kMemResource};
    bool built = false;
};
RequirementTables* s_Tables = nullptr;
const ComponentTypeSet s_EmptySet(kMemResource);

RuntimeInitCallbackRegistration s_Registration([](void*) { InitializeComponentRequirement(); },
                                               [](void*) { CleanupComponentRequirement(); }, 0);

bool IsRegistered(const RuntimeType* type)
{
    return type != nullptr && type->runtimeTypeIndex != kRuntimeTypeIndexNotNumbered;
}

void InsertSorted(ComponentTypeSet& set, const RuntimeType* type)
{
    ComponentTypeSet::iterator position = std::lower_bound(set.begin(), set.end(), type);
    if (position == set.end() || *position != type)
        set.insert(position, type);
}

// Inserts `value` into the set of `key` and of every class derived from it, abstract ones included.
void AddToDerived(dynamic_array<ComponentTypeSet>& sets, const RuntimeType* key, const RuntimeType* value)
{
    for (RuntimeTypeIndex i = key->runtimeTypeIndex; i < key->runtimeTypeIndex + key->descendantCount; ++i)
        if (i < sets.size())
            InsertSorted(sets[i], value);
}

void AddModuleComponentRequirements(RequirementTables& tables, const ComponentRequirementTable& table)
{
    const TypeManager& registry = TypeManager::Get();
    for (size_t i = 0; i < table.count; ++i)
    {
        const RuntimeType* component = registry.FindTypeByName(table.pairs[i].component);
        const RuntimeType* required = registry.FindTypeByName(table.pairs[i].required);
        if (IsRegistered(component) && IsRegistered(required))
            AddToDerived(tables.required, component, required);
    }
}

const ComponentTypeSet& Lookup(const dynamic_array<ComponentTypeSet>& sets, const RuntimeType* type)
{
    if (!IsRegistered(type) || type->runtimeTypeIndex >= sets.size())
        return s_EmptySet;
    return sets[type->runtimeTypeIndex];
}
} // namespace

void InitializeComponentRequirement()
{
    if (s_Tables == nullptr)
        s_Tables = ZORVA_NEW(RequirementTables, kMemResource)();
}

void CleanupComponentRequirement()
{
    if (s_Tables == nullptr)
        return;
    ZORVA_DELETE(s_Tables, kMemResource);
    s_Tables = nullptr;
}

void BuildComponentRequirementTables()
{
    InitializeComponentRequirement();
    RequirementTables& tables = *s_Tables;
    if (tables.built)
        return;
    tables.built = true;

    const TypeManager& registry = TypeManager::Get();
    const size_t typeCount = registry.GetRuntimeTypeCount();
    tables.required.clear();
    tables.conflicting.clear();
    tables.multiple.clear();
    tables.required.reserve(typeCount);
    tables.conflicting.reserve(typeCount);
    tables.required.resize_initialized(typeCount, ComponentTypeSet(kMemResource));
    tables.conflicting.resize_initialized(typeCount, ComponentTypeSet(kMemResource));

    AddModuleComponentRequirements(tables, GetCoreComponentRequirements());
    for (const ComponentRequirementTable* table : GetEngineEventCallbacks().requirementTables)
        if (table != nullptr)
            AddModuleComponentRequirements(tables, *table);

    for (const ConflictEntry& entry : kBuiltInConflicts)
    {
        const RuntimeType* component = registry.FindTypeByName(entry.component);
        const RuntimeType* conflicting = registry.FindTypeByName(entry.conflicting);
        if (IsRegistered(component) && IsRegistered(conflicting))
            AddToDerived(tables.conflicting, component, conflicting);
    }
    for (const char* name : kMultipleInstanceClasses)
        if (const RuntimeType* type = registry.FindTypeByName(name))
            InsertSorted(tables.multiple, type);
}

const ComponentTypeSet& GetRequiredComponents(const RuntimeType* type)
{
    BuildComponentRequirementTables();
    return Lookup(s_Tables->required, type);
}

const ComponentTypeSet& GetConflictingComponents(const RuntimeType* type)
{
    BuildComponentRequirementTables();
    return Lookup(s_Tables->conflicting, type);
}

bool ComponentAllowsMultiple(const RuntimeType* type)
{
    BuildComponentRequirementTables();
    return std::binary_search(s_Tables->multiple.begin(), s_Tables->multiple.end(), type);
}
