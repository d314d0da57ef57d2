/*
 * Turns animation bindings, which name a field by hashed path and attribute, into raw addresses
 * inside live components, and moves values through them. CreateGenericBinding hashes the names;
 * BindGeneric and BindPPtrGeneric then pick a route: a registered custom handler, the game
 * object's active state, or a sorted table of field offsets built from the class's type tree on
 * first use. The resulting BoundCurve is what the free get and set functions at the end work on.
 * One shared cache holds the tables, and the script ones are dropped before each domain unload.
 * Custom handlers must be registered before the bindings that need them are created.
 */
#include "Modules/Animation/GenericAnimationBindingCache.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/kestrane/human/MuscleCurves.h"
#include "Modules/Animation/kestrane/memory/InPlaceAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// One animatable field. The hash covers its dotted path below the type tree root, and the offset
// counts from the component for built-in classes but from the managed instance for scripts.
struct ClassBindingEntry
{
    uint32_t attributeHash;
    int32_t offset;
    int32_t bindType;
    // Set for kBindScriptObjectReference entries and null for plain values; BindFromTable returns
    // it as the curve's type.
    const RuntimeType* referenceClass;
};

// Header and entries share one memory block, so a single free releases both. Entries must stay
// sorted by attributeHash, because lookup is a binary search.
struct ClassBindingTable
{
    // The key BindScriptField searches by; null in tables of built-in classes, which are found by
    // runtime type index instead.
    ScriptingClassPtr scriptClass;
    const RuntimeType* type;
    uint64_t count;
    ClassBindingEntry* entries;
};

namespace
{
GenericAnimationBindingCache* s_Cache = nullptr;

// Object-reference members carry this flag, and nothing under it is animated.
const uint32_t kNotAnimatableFlag = 0x800000;
// The top bit of a type tree byte offset tells managed offsets from native ones: 0x80000010 means
// 16 bytes into the managed instance, 0x10 means 16 bytes into the component.
const uint32_t kManagedOffsetBit = 0x80000000u;
const int kElementTypeValueType = 0x11;
const int kElementTypeClass = 0x12;

// Script tables are keyed by class pointer and hold offsets of the loaded classes, so they must
// not be carried over into the next domain.
void ClearScriptTablesOnUnload()
{
    if (s_Cache != nullptr)
        s_Cache->ClearScriptTables();
}

void CreateGenericAnimationBindingCache(void*)
{
    if (s_Cache != nullptr)
        return;
    s_Cache = ZORVA_NEW_ALIGNED(GenericAnimationBindingCache, kMemAnimation, 16)();
    GetModuleCallbackRecord().beforeDomainUnload.Register(&ClearScriptTablesOnUnload);
}

void DestroyGenericAnimationBindingCache(void*)
{
    if (s_Cache == nullptr)
        return;
    // Undoes the registration made at creation. Clearing the pointer afterwards lets a later
    // create call build a fresh cache.
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&ClearScriptTablesOnUnload);
    ZORVA_DELETE(s_Cache, kMemAnimation);
    s_Cache = nullptr;
}

RuntimeInitCallbackRegistration s_CacheRegistration(&CreateGenericAnimationBindingCache,
                                                    &DestroyGenericAnimationBindingCache, 0);

// Must give the same value as the piecewise CRC in TableBuilder::Walk, or no attribute would be
// found in a table.
uint32_t HashText(const core::string& text)
{
    return Crc32Compute(text.c_str(), text.size());
}

// Accepts null because m_ClassTables has an empty slot for each type that has not been bound yet.
void FreeTable(ClassBindingTable* table)
{
    if (table != nullptr)
        ZORVA_FREE(kMemAnimation, table);
}

// The first base class with an engine counterpart; scriptable objects count as script components.
const RuntimeType* NearestEngineClass(ScriptingClassPtr klass)
{
    for (; klass != nullptr; klass = ScriptingClassGetParent(klass))
    {
        // Tested before the native lookup, so a class derived from ScriptableObject is reported as
        // MonoBehaviour, which Record then refuses as a reference target.
        if (std::strcmp(ScriptingClassGetName(klass), "ScriptableObject") == 0 &&
            std::strcmp(ScriptingClassGetNamespace(klass), "ZorvaEngine") == 0)
            return TypeOf<MonoBehaviour>();
        if (const RuntimeType* type = FindNativeTypeForScriptingClass(klass))
            return type;
    }
    return nullptr;
}

// An enum has the value type code like any struct, so its class has to be asked as well.
bool IsEnumField(ScriptingFieldPtr field)
{
    ScriptingTypePtr type = ScriptingFieldGetType(field);
    if (type == nullptr || ScriptingTypeGetCode(type) != kElementTypeValueType)
        return false;
    ScriptingClassPtr klass = ScriptingTypeGetClass(type);
    return klass != nullptr && ScriptingClassIsEnum(klass);
}

// The script field at the dotted path of names, each step in the class of the previous field's type.
ScriptingFieldPtr FindScriptField(ScriptingClassPtr klass, const std::vector<const char*>& path)
{
    // For the path "settings", "mode" this finds settings in klass, then mode in the class of
    // settings' type. An empty path or a name that is not a field gives null.
    ScriptingFieldPtr field = nullptr;
    for (const char* name : path)
    {
        if (klass == nullptr)
            return nullptr;
        field = ScriptingClassGetField(klass, name);
        if (field == nullptr)
            return nullptr;
        ScriptingTypePtr type = ScriptingFieldGetType(field);
        klass = type != nullptr ? ScriptingTypeGetClass(type) : nullptr;
    }
    return field;
}

// Collects entries in a depth-first walk over the type tree. An instance selects script mode, in
// which managed offsets are accepted; without one, native offsets are.
struct TableBuilder
{
    ScriptingObjectPtr instance; // null for built-in classes
    ScriptingClassPtr scriptClass;
    std::vector<ClassBindingEntry> entries;
    // Names from the top-level field down to the current node, kept as uncopied pointers. Walk
    // pushes and pops in pairs, so the list is the same before and after each call.
    std::vector<const char*> path;

    // The running CRC is passed by value, so siblings all continue from their parent's state and
    // no path string is built. A field r under m_Color adds "m_Color", "." and "r" in turn, which
    // Crc32End makes equal to the hash of "m_Color.r".
    void Walk(const TypeTreeIterator& node, uint32_t crc, bool topLevel)
    {
        const char* name = node.Name();
        if (!topLevel)
            crc = Crc32Append(crc, ".", 1);
        crc = Crc32Append(crc, name, std::strlen(name));
        path.push_back(name);
        // Runs while the node's own name is still on the path, which Record needs for field
        // lookup. Children are visited even when the node itself yields no entry.
        Record(node, crc, topLevel);
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            Walk(child, crc, false);
        path.pop_back();
    }

    void Record(const TypeTreeIterator& node, uint32_t crc, bool topLevel)
    {
        const uint32_t offsetWord = node.ByteOffset();
        const bool known = offsetWord != kTypeTreeNoByteOffset;
        const bool managed = (offsetWord & kManagedOffsetBit) != 0;
        // An offset of the other kind would be added to the wrong base address. Nodes without an
        // offset pass, since an object reference gets its offset from the script field below.
        if (known && managed != (instance != nullptr))
            return;
        // Meaningless when the offset is unknown, so the value branches check known before storing
        // it.
        const int32_t offset = int32_t(offsetWord & ~kManagedOffsetBit);
        const uint32_t kind = GetBindingValueKind(node);
        if (instance == nullptr)
        {
            if (known && kind != 0)
                entries.push_back(ClassBindingEntry{Crc32End(crc), offset, int32_t(kind), nullptr});
            return;
        }
        if (kind != 0)
        {
            if (!known)
                return;
            int32_t code = int32_t(kind);
            // An int node may stand for an enum, and only the script field can tell. An int whose
            // path leads to no script field is dropped, while floats and bools are taken without
            // this lookup.
            if (kind == kBindInt)
            {
                ScriptingFieldPtr field = FindScriptField(scriptClass, path);
                if (field == nullptr)
                    return;
                if (IsEnumField(field))
                    code = kBindScriptEnum;
            }
            entries.push_back(ClassBindingEntry{Crc32End(crc), offset, code, nullptr});
            return;
        }
        // What remains can only be an object reference, and those are recorded just for fields
        // declared at the top level of the script, not inside nested structures.
        if (!topLevel)
            return;
        ScriptingFieldPtr field = ScriptingClassGetField(scriptClass, path.back());
        if (field == nullptr)
            return;
        ScriptingTypePtr type = ScriptingFieldGetType(field);
        if (type == nullptr || ScriptingTypeGetCode(type) != kElementTypeClass)
            return;
        const RuntimeType* engineClass = NearestEngineClass(ScriptingTypeGetClass(type));
        // References to other scripts, to scriptable objects and to the bare Object type are left
        // out; a field of type Transform, for instance, passes with Transform as its reference
        // class.
        if (engineClass == nullptr || engineClass == TypeOf<MonoBehaviour>() || engineClass == TypeOf<Object>())
            return;
        // Taken from the scripting backend, and counted from the start of the instance like the
        // managed offsets above. A negative result means no usable place in the instance.
        const int32_t fieldOffset = ScriptingFieldGetOffset(field);
        if (fieldOffset < 0)
            return;
        entries.push_back(ClassBindingEntry{Crc32End(crc), fieldOffset, kBindScriptObjectReference, engineClass});
    }
};

// Builds the table for one class from a sample component. The type tree is temporary; the returned
// block belongs to the caller, which stores it in the cache.
ClassBindingTable* BuildTable(Object& component, ScriptingObjectPtr instance, ScriptingClassPtr scriptClass,
                              const RuntimeType* type)
{
    TypeTree tree(kMemTempAlloc);
    // A script instance's fields come with their offsets inside the instance.
    GenerateTypeTree(component, tree, kNoTransferInstructionFlags, instance,
                     instance != nullptr ? size_t(ScriptingClassGetInstanceSize(scriptClass)) : 0);
    TableBuilder builder{instance, scriptClass, {}, {}};
    // Starts below the root, so the root's own name is not part of any hash.
    if (!tree.IsEmpty())
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            builder.Walk(child, Crc32Begin(), true);
    // The binary search depends on this order. Being stable, the sort keeps entries with equal
    // hashes in tree order, so the first one walked is the one found.
    std::stable_sort(builder.entries.begin(), builder.entries.end(),
                     [](const ClassBindingEntry& a, const ClassBindingEntry& b) {
                         return a.attributeHash < b.attributeHash;
                     });

    // The extra alignment bytes cover a possible gap between header and entries. With 8-byte
    // pointers the header takes 32 bytes and an entry 24, so three entries ask for 32 + 8 + 72 =
    // 112.
    const size_t size = sizeof(ClassBindingTable) + alignof(ClassBindingEntry) +
                        builder.entries.size() * sizeof(ClassBindingEntry);
    void* block = ZORVA_MALLOC_ALIGNED(kMemAnimation, size, 16);
    kestrane::memory::InPlaceAllocator allocator(block, size);
    ClassBindingTable* table =
        static_cast<ClassBindingTable*>(allocator.Allocate(sizeof(ClassBindingTable), alignof(ClassBindingTable)));
    table->scriptClass = scriptClass;
    table->type = type;
    table->count = builder.entries.size();
    table->entries = static_cast<ClassBindingEntry*>(
        allocator.Allocate(builder.entries.size() * sizeof(ClassBindingEntry), alignof(ClassBindingEntry)));
    // An empty vector may hand out a null pointer, which memcpy must not get. A table with no
    // entries is still returned and cached, so the class is not walked again.
    if (!builder.entries.empty())
        std::memcpy(table->entries, builder.entries.data(), builder.entries.size() * sizeof(ClassBindingEntry));
    return table;
}

// The base must match the table: the component for a built-in class, the managed instance for a
// script. Returns the value type of the curve, or null when nothing fits.
const RuntimeType* BindFromTable(const ClassBindingTable& table, const GenericBinding& binding, Object& component,
                                 void* base, BoundCurve& bound)
{
    const ClassBindingEntry* begin = table.entries;
    const ClassBindingEntry* end = begin + table.count;
    const ClassBindingEntry* entry =
        std::lower_bound(begin, end, binding.attribute,
                         [](const ClassBindingEntry& e, uint32_t hash) { return e.attributeHash < hash; });
    // The end test comes first, as a hash above all entries gives an iterator that must not be
    // read.
    if (entry == end || entry->attributeHash != binding.attribute)
    {
        bound.bindType = kUnbound;
        return nullptr;
    }
    bound.targetObject = &component;
    // A raw address, usable only while the object behind base stays alive and in place.
    bound.targetPtr = static_cast<char*>(base) + entry->offset;
    bound.bindType = uint32_t(entry->bindType);
    const RuntimeType* result = nullptr;
    // The curve's kind must agree with the field's. An object curve on a float field, or a value
    // curve on an object reference, leaves result null.
    if (binding.isPPtrCurve == 0)
    {
        switch (entry->bindType)
        {
        case kBindInt:
        case kBindScriptEnum:
            result = TypeOf<int>();
            break;
        case kBindBool:
            result = TypeOf<bool>();
            break;
        case kBindFloat:
            result = TypeOf<float>();
            break;
        default:
            break;
        }
    }
    else if (entry->bindType == kBindScriptObjectReference)
        result = entry->referenceClass;
    // Takes back the target filled in above, so a mismatched curve cannot later read or write the
    // field.
    if (result == nullptr)
    {
        bound.targetObject = nullptr;
        bound.targetPtr = nullptr;
        bound.bindType = kUnbound;
    }
    return result;
}

// The script component of the game object running the script.
MonoBehaviour* FindScriptComponent(GameObject& go, InstanceID script)
{
    // Stops at the first match in component order, so if a script is attached twice, the later
    // copy is not reached.
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component& component = go.GetComponentAtIndex(i);
        if (component.Is<MonoBehaviour>())
        {
            MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
            if (behaviour.GetManagedMonoReference().GetScriptInstanceID() == script)
                return &behaviour;
        }
    }
    return nullptr;
}

MonoScript* ResolveScript(InstanceID script)
{
    if (script == kInstanceIDNone)
        return nullptr;
    // The id may belong to an object of another type or to none at all, so the type is checked
    // before the cast.
    Object* object = PPtr<Object>::FromInstanceID(script);
    return object != nullptr && object->Is<MonoScript>() ? static_cast<MonoScript*>(object) : nullptr;
}

// Derived types do not match, and neither do two null pointers.
bool IsExactly(const RuntimeType* type, const RuntimeType* other)
{
    return type != nullptr && type == other;
}

// Nearest integer, halves up; NaN gives 0 and values beyond the 32-bit range its nearest limit.
int32_t RoundToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // Done in double because the float sum can round up: 0.49999997 + 0.5 would become 1 in float
    // but stays below 1 here and floors to 0. 2.5 gives 3 and -2.5 gives -2.
    const double rounded = std::floor(double(value) + 0.5);
    // The limits are tested before the cast, since converting an out-of-range double to an integer
    // is undefined.
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    return int32_t(rounded);
}

// Decides on or off for bools and active states. 0.0005 counts as off and 0.5 as on, so a blend
// from 0 to 1 switches on almost at once; NaN counts as off.
bool IsNonZero(float value)
{
    return value > 0.001f || value < -0.001f;
}
} // namespace

GenericAnimationBindingCache* GetGenericAnimationBindingCache()
{
    return s_Cache;
}

uint32_t GetBindingValueKind(const TypeTreeIterator& node)
{
    const TypeTreeEntry& entry = node.GetNode();
    if ((entry.m_MetaFlag & kNotAnimatableFlag) != 0)
        return kUnbound;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    // A byte counts as a bool only with the boolean flag; a plain UInt8 stays unbound.
    if (std::strcmp(type, "UInt8") == 0 && (entry.m_MetaFlag & MetaBooleanByte) != 0)
        return kBindBool;
    if (std::strcmp(type, "int") == 0)
        return kBindInt;
    return kUnbound;
}

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_Registrations(kMemAnimation), m_CustomBindings(kMemAnimation), m_ClassTables(kMemAnimation),
      m_ScriptTables(kMemAnimation), m_IsActiveHash(Crc32Compute("m_IsActive", 10))
{
    m_CustomBindings.resize_initialized(kCustomBindingCount, nullptr);
    // Without a type manager the list starts empty, and BindBuiltinField grows it when needed.
    const uint32_t typeCount = TypeManager::HasInstance() ? TypeManager::Get().GetRuntimeTypeCount() : 0;
    m_ClassTables.resize_initialized(typeCount, nullptr);
}

// Frees the tables but not the custom bindings, which stay with whoever registered them.
GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    ClearScriptTables();
    for (ClassBindingTable* table : m_ClassTables)
        FreeTable(table);
}

void GenericAnimationBindingCache::ClearScriptTables()
{
    for (ClassBindingTable* table : m_ScriptTables)
        FreeTable(table);
    m_ScriptTables.clear_dealloc();
}

// Counts built-in classes bound so far; empty slots and script tables are left out.
size_t GenericAnimationBindingCache::GetClassTableCount() const
{
    return size_t(std::count_if(m_ClassTables.begin(), m_ClassTables.end(),
                                [](const ClassBindingTable* table) { return table != nullptr; }));
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(const RuntimeType* type, uint32_t index,
                                                             IAnimationBinding* binding)
{
    if (index >= kCustomBindingCount)
        return;
    // A slot holds one handler, so registering an index again replaces the handler for all types
    // already registered under it.
    m_CustomBindings[index] = binding;
    if (binding == nullptr)
    {
        // A null binding unregisters: the records of every type using this index go too.
        m_Registrations.erase(std::remove_if(m_Registrations.begin(), m_Registrations.end(),
                                             [index](const Registration& r) { return r.index == index; }),
                              m_Registrations.end());
        return;
    }
    // The order of these records is the order in which CreateGenericBinding tries the handlers.
    m_Registrations.push_back(Registration{type, index});
}

void GenericAnimationBindingCache::CreateGenericBinding(const core::string& path, const RuntimeType* type,
                                                        InstanceID script, const core::string& attribute,
                                                        bool pptrCurve, GenericBinding& output) const
{
    output.path = HashText(path);
    output.attribute = HashText(attribute);
    output.script = script;
    output.typeID = type != nullptr ? type->GetPersistentTypeID() : 0;
    output.customType = 0;
    output.isPPtrCurve = pptrCurve ? 1 : 0;
    output.isIntCurve = 0;
    output.padding = 0;
    if (type == nullptr)
        return;
    if (!pptrCurve)
    {
        if (type->IsDerivedFrom(TypeOf<MonoBehaviour>()))
            if (MonoScript* monoScript = ResolveScript(script))
                if (ScriptingClassPtr klass = monoScript->GetScriptClass())
                {
                    ScriptingFieldPtr field = ScriptingClassGetField(klass, attribute.c_str());
                    // Marks enum fields alone; an ordinary int field keeps 0.
                    output.isIntCurve = field != nullptr && IsEnumField(field) ? 1 : 0;
                }
        // A known muscle name replaces the attribute hash with the muscle's index, so from here on
        // the attribute is no longer a CRC. The early return keeps registered handlers from
        // claiming it.
        if (IsExactly(type, TypeOf<Animator>()))
        {
            const int32_t muscle = kestrane::FindMuscleCurveIndex(output.attribute);
            if (muscle >= 0)
            {
                output.attribute = uint32_t(muscle);
                output.customType = kMuscleCustomType;
                return;
            }
        }
    }
    // The first handler that is registered for this type or a base of it and accepts the attribute
    // wins. If none does, customType stays 0 and the field is later looked up by hash in a table.
    for (const Registration& registration : m_Registrations)
    {
        if (registration.type == nullptr || !type->IsDerivedFrom(registration.type))
            continue;
        IAnimationBinding* binding = m_CustomBindings[registration.index];
        if (binding != nullptr && binding->GenerateBinding(attribute, pptrCurve, output))
        {
            output.customType = uint8_t(registration.index);
            return;
        }
    }
}

// The attribute is stored as passed, not hashed, unlike in CreateGenericBinding.
void GenericAnimationBindingCache::CreateTransformBinding(const core::string& path, uint32_t attribute,
                                                          GenericBinding& output)
{
    output = GenericBinding();
    output.path = HashText(path);
    output.attribute = attribute;
    output.typeID = TypeOf<Transform>()->GetPersistentTypeID();
}

bool GenericAnimationBindingCache::IsMuscleBinding(const GenericBinding& binding)
{
    return binding.typeID == TypeOf<Animator>()->GetPersistentTypeID() && binding.customType == kMuscleCustomType;
}

const RuntimeType* GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Transform& transform,
                                                            BoundCurve& bound) const
{
    GameObject& go = transform.GetGameObject();
    const RuntimeType* type = TypeManager::Get().FindTypeByClassID(binding.typeID);
    Object* target = nullptr;
    // The type alone would match any script on the game object, so script components are picked by
    // their script id.
    if (IsExactly(type, TypeOf<MonoBehaviour>()))
        target = FindScriptComponent(go, binding.script);
    else if (type != nullptr)
        target = go.QueryComponentByType(type);
    if (target == nullptr)
        return nullptr;
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (custom == nullptr)
        return nullptr;
    // The handler fills a local copy, so the caller's curve is unchanged when binding fails.
    BoundCurve candidate;
    candidate.bindType = binding.customType;
    candidate.customBinding = custom;
    candidate.targetObject = target;
    const RuntimeType* result = custom->BindValue(*target, binding, candidate);
    if (result != nullptr)
        bound = candidate;
    return result;
}

const RuntimeType* GenericAnimationBindingCache::BindScriptField(const GenericBinding& binding, Transform& transform,
                                                                 BoundCurve& bound)
{
    MonoScript* script = ResolveScript(binding.script);
    MonoBehaviour* behaviour = script != nullptr ? FindScriptComponent(transform.GetGameObject(),
                                                                        script->GetInstanceID())
                                                 : nullptr;
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    // Covers a missing script, a missing component and a component without a managed instance
    // alike.
    if (instance == nullptr)
    {
        bound.bindType = kUnbound;
        return nullptr;
    }
    // The live instance's class is the key, so all instances of one class share a table, built
    // from the first one met.
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    ClassBindingTable* table = nullptr;
    for (ClassBindingTable* candidate : m_ScriptTables)
        if (candidate->scriptClass == klass)
        {
            table = candidate;
            break;
        }
    if (table == nullptr)
    {
        table = BuildTable(*behaviour, instance, klass, TypeOf<MonoBehaviour>());
        m_ScriptTables.push_back(table);
    }
    return BindFromTable(*table, binding, *behaviour, instance, bound);
}

const RuntimeType* GenericAnimationBindingCache::BindBuiltinField(const GenericBinding& binding,
                                                                  Transform& transform, BoundCurve& bound)
{
    TypeManager& types = TypeManager::Get();
    const RuntimeType* type = types.FindTypeByClassID(binding.typeID);
    if (type == nullptr || type->GetRuntimeTypeIndex() >= types.GetRuntimeTypeCount())
        return nullptr;
    Component* component = transform.GetGameObject().QueryComponentByType(type);
    if (component == nullptr)
        return nullptr;
    // The type count may have grown since the cache was constructed. This must come before the
    // reference below is taken, as resizing can move the slots.
    if (m_ClassTables.size() < types.GetRuntimeTypeCount())
        m_ClassTables.resize_initialized(types.GetRuntimeTypeCount(), nullptr);
    // Held by reference so that a newly built table lands in its slot and later binds reuse it.
    ClassBindingTable*& table = m_ClassTables[type->GetRuntimeTypeIndex()];
    if (table == nullptr)
        table = BuildTable(*component, nullptr, nullptr, type);
    return BindFromTable(*table, binding, *component, component, bound);
}

const RuntimeType* GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& transform,
                                                             BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    const RuntimeType* type = TypeManager::Get().FindTypeByClassID(binding.typeID);
    if (IsExactly(type, TypeOf<GameObject>()))
    {
        // The animated root's own game object is never switched off.
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return nullptr;
        // Active state is read and set through the game object's methods, so there is no field
        // address to keep.
        bound.targetPtr = nullptr;
        bound.bindType = kBindGameObjectActive;
        bound.customBinding = nullptr;
        bound.targetObject = &transform.GetGameObject();
        return TypeOf<bool>();
    }
    if (IsExactly(type, TypeOf<Animator>()))
        return TypeOf<float>();
    if (IsExactly(type, TypeOf<MonoBehaviour>()))
        return BindScriptField(binding, transform, bound);
    return BindBuiltinField(binding, transform, bound);
}

// Built-in tables contain no object references, so outside of scripts an object curve can bind
// only through a custom handler.
const RuntimeType* GenericAnimationBindingCache::BindPPtrGeneric(const GenericBinding& binding, Transform& transform,
                                                                 BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (IsExactly(TypeManager::Get().FindTypeByClassID(binding.typeID), TypeOf<MonoBehaviour>()))
        return BindScriptField(binding, transform, bound);
    return nullptr;
}

float GetBoundCurveFloatValue(const BoundCurve& bound)
{
    switch (bound.bindType)
    {
    case kBindFloat:
        return *static_cast<const float*>(bound.targetPtr);
    case kBindBool:
        // Read as a byte, so any nonzero value comes out as exactly 1.
        return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
    case kBindGameObjectActive:
        return static_cast<GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    case kBindInt:
    case kBindScriptEnum:
        // A float holds whole numbers exactly only up to 16777216; 16777217 reads back as
        // 16777216.
        return float(*static_cast<const int32_t*>(bound.targetPtr));
    default:
        // Custom curves arrive here because their bindType is the handler's customType, which must
        // therefore differ from the kinds above. An unbound curve without a handler reads as 0.
        return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

// Returns true only when a field written directly in memory got a different value. The active
// state and custom handlers return false whatever happened.
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value)
{
    switch (bound.bindType)
    {
    case kBindFloat:
    {
        float& field = *static_cast<float*>(bound.targetPtr);
        // Written as a negated equality so that NaN counts as a change, even over an existing NaN.
        const bool changed = !(field == value);
        field = value;
        return changed;
    }
    case kBindBool:
    {
        uint8_t& field = *static_cast<uint8_t*>(bound.targetPtr);
        const uint8_t stored = IsNonZero(value) ? 1 : 0;
        const bool changed = field != stored;
        field = stored;
        return changed;
    }
    case kBindInt:
    case kBindScriptEnum:
    {
        int32_t& field = *static_cast<int32_t*>(bound.targetPtr);
        // Interpolated values land on whole numbers: 1.4 stores 1 and 1.5 stores 2. Comparing
        // after rounding means small moves within one step report no change.
        const int32_t stored = RoundToInt(value);
        const bool changed = field != stored;
        field = stored;
        return changed;
    }
    case kBindGameObjectActive:
        static_cast<GameObject*>(bound.targetObject)->SetActive(IsNonZero(value));
        return false;
    default:
        if (bound.customBinding != nullptr)
            bound.customBinding->SetFloatValue(bound, value);
        return false;
    }
}

InstanceID GetBoundCurvePPtrValue(const BoundCurve& bound)
{
    if (bound.bindType == kBindScriptObjectReference)
        return GetInstanceIDFromScriptingWrapper(*static_cast<ScriptingObjectPtr*>(bound.targetPtr));
    return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound) : kInstanceIDNone;
}

bool SetBoundCurvePPtrValue(const BoundCurve& bound, InstanceID value)
{
    if (bound.bindType == kBindScriptObjectReference)
    {
        ScriptingObjectPtr* slot = static_cast<ScriptingObjectPtr*>(bound.targetPtr);
        ScriptingObjectPtr wrapper = GetScriptingWrapperForInstanceID(value);
        // Compares wrapper identity, so assigning the object already referenced skips the write
        // and reports no change.
        if (*slot == wrapper)
            return false;
        // The slot is a reference inside a managed object, so it is written through the scripting
        // layer instead of by plain assignment.
        ScriptingObjectRef::Store(slot, wrapper);
        return true;
    }
    if (bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(bound, value);
    return false;
}
