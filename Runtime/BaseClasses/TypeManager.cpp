/*
 * Stores class records by persistent ID and by name, then turns their base pointers into a dense
 * depth-first numbering. AddRuntimeType copies each description into a record supplied by the
 * caller and indexes its address, so the records must outlive the registry.
 * InitializeDerivedFromInfo has to run after the last registration, because subtree queries, index
 * lookups and attribute bits all read the numbers it assigns. Class callbacks sit in a separate
 * array sorted by ID. Placeholder records for unknown IDs are the exception to the ownership rule:
 * the manager allocates and frees them itself.
 */
#include "Runtime/BaseClasses/TypeManager.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Attribute kinds push themselves here during static initialisation.
AttributeType* s_AttributeTypes = nullptr;

// Works on the text rather than the pointer, so equal names stored at different addresses meet in
// one map entry. It must agree with NameEqual: names that compare equal have to hash alike.
struct NameHash
{
    // 32-bit FNV-1a over the name's bytes.
    uint32_t operator()(const char* name) const
    {
        uint32_t hash = 0x811C9DC5u;
        // Bytes are read as unsigned; a signed char above 127 would sign-extend and disturb the
        // upper bits of the hash.
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
            hash = (hash ^ *c) * 16777619u;
        return hash;
    }
};
struct NameEqual
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};

// One class's callbacks. Each of the three may be null, but AddRuntimeType makes an entry only
// when at least one is set.
struct ClassCallbacks
{
    int32_t persistentTypeID;
    RuntimeTypeClassCallback initialize;
    RuntimeTypeClassCallback postInitialize;
    RuntimeTypeClassCallback cleanup;
};

// Also serves as an identity test: only this instance's numbering is written into the attribute
// bits.
TypeManager* s_Instance = nullptr;
} // namespace

AttributeType::AttributeType(const char* attributeName) : name(attributeName), typeBits{}, next(s_AttributeTypes)
{
    // Attribute kinds are statics: each constructor runs once and joins the list once.
    registered = true;
    // The initialiser list has already saved the old head in next, so replacing the head here
    // loses nothing. The list ends up in reverse order of construction.
    s_AttributeTypes = this;
}

// Compares attribute kinds by address, not by name, and returns the first match. A null result
// means either that the attribute is absent or that its stored value is null.
const void* RuntimeType::FindAttribute(const AttributeType& type) const
{
    for (uint64_t i = 0; i < attributeCount; ++i)
        if (attributes[i].type == &type)
            return attributes[i].value;
    return nullptr;
}

struct TypeManager::Data
{
    Data()
        : idIndex(kMemBaseObject), nameIndex(kMemBaseObject), callbacks(kMemBaseObject), placeholders(kMemBaseObject),
          registrationOrder(kMemBaseObject)
    {
    }

    // Stays 0 until InitializeDerivedFromInfo runs, which makes FindAllDerivedTypes return nothing
    // before then.
    uint32_t typeCount = 0;
    // Indexed by runtimeTypeIndex; slots that no type occupies are null.
    const RuntimeType* types[kMaxRuntimeTypeCount] = {};
    // Holds stripped types too, unlike nameIndex.
    core::hash_map<int32_t, RuntimeType*> idIndex;
    // Keeps the className pointer as its key, not a copy of the text, so the name must live as
    // long as the map.
    core::hash_map<const char*, RuntimeType*, NameHash, NameEqual> nameIndex;
    // Ordered by persistent ID.
    dynamic_array<ClassCallbacks> callbacks;
    // Owned records, kept apart from idIndex so that an unknown ID still reads as unknown in
    // FindTypeByClassID and takes no part in the numbering.
    core::hash_map<int32_t, RuntimeType*> placeholders;
    ReadWriteLock placeholderLock;
    dynamic_array<const RuntimeType*> registrationOrder;
};

// Repeated calls keep the existing instance and its registrations.
void TypeManager::CreateInstance()
{
    if (s_Instance == nullptr)
        s_Instance = ZORVA_NEW(TypeManager, kMemBaseObject)();
}

void TypeManager::DestroyInstance()
{
    if (s_Instance == nullptr)
        return;
    ZORVA_DELETE(s_Instance, kMemBaseObject);
    // Resetting the pointer makes HasInstance report false and lets a later CreateInstance build a
    // fresh registry.
    s_Instance = nullptr;
}

bool TypeManager::HasInstance()
{
    return s_Instance != nullptr;
}

// Dereferences without a check, so CreateInstance must have run; use HasInstance where that is
// uncertain.
TypeManager& TypeManager::Get()
{
    return *s_Instance;
}

TypeManager::TypeManager()
{
    m_Data = ZORVA_NEW(Data, kMemBaseObject)();
}

// The map holds bare pointers, so the placeholders are deleted one by one before Data goes.
// Registered records belong to their callers and are left alone.
TypeManager::~TypeManager()
{
    for (auto& entry : m_Data->placeholders)
        ZORVA_DELETE(entry.second, kMemBaseObject);
    ZORVA_DELETE(m_Data, kMemBaseObject);
}

void TypeManager::AddRuntimeType(const TypeRegistrationDesc& desc)
{
    const RuntimeType& init = desc.init;
    // The clash is reported before the record is overwritten, because the description may target
    // the very record whose old name the message prints. Registration then continues, and the
    // newer record takes over the ID.
    auto existing = m_Data->idIndex.find(init.persistentTypeID);
    if (existing != m_Data->idIndex.end())
        ErrorStringMsg("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                       init.persistentTypeID, init.className, existing->second->className);

    *desc.type = init;
    // The copy above replaced every field of the record, its type index and descendant count
    // included, so the numbering must be run after this.
    m_Data->idIndex[init.persistentTypeID] = desc.type;
    m_Data->registrationOrder.push_back(desc.type);

    if (desc.initializeClass != nullptr || desc.postInitializeClass != nullptr || desc.cleanupClass != nullptr)
    {
        ClassCallbacks entry = {init.persistentTypeID, desc.initializeClass, desc.postInitializeClass,
                                desc.cleanupClass};
        dynamic_array<ClassCallbacks>& callbacks = m_Data->callbacks;
        size_t position = 0;
        // Finds the first entry whose ID is not smaller, which keeps the array sorted. With IDs 1,
        // 4 and 9 present, adding 5 stops at position 2 and goes in before the 9.
        while (position < callbacks.size() && callbacks[position].persistentTypeID < init.persistentTypeID)
            ++position;
        // A second registration of the same ID replaces the entry, so that no ID runs its
        // callbacks twice.
        if (position < callbacks.size() && callbacks[position].persistentTypeID == init.persistentTypeID)
            callbacks[position] = entry;
        else
            callbacks.insert(callbacks.begin() + position, entry);
    }

    // Stripped types stay reachable by ID but not by name. If two types share a name, the later
    // registration wins.
    if (!init.isStripped)
        m_Data->nameIndex[desc.type->className] = desc.type;
}

void TypeManager::RegisterNonObjectType(int32_t persistentTypeID, RuntimeType* destination, const char* name,
                                        const char* classNamespace)
{
    // Zeroing the description leaves all three callbacks null, so these records never enter the
    // callback array.
    TypeRegistrationDesc desc = {};
    desc.init = ZORVA_UNREGISTERED_RUNTIME_TYPE;
    desc.init.className = name;
    desc.init.classNamespace = classNamespace;
    desc.init.persistentTypeID = persistentTypeID;
    desc.type = destination;
    AddRuntimeType(desc);
}

namespace
{
// A tree in first-child, next-sibling form. Links are positions in the node array rather than
// pointers, since the array may move as it grows; -1 means none.
struct NumberingNode
{
    RuntimeType* type;
    int firstChild;
    int nextSibling;
};

// Adds a type (after its base) to the node list; returns its position. The position is kept in the
// type's index field until numbering.
int AddNumberingNode(dynamic_array<NumberingNode>& nodes, RuntimeType* type)
{
    // Any other value means that the type is already in the list. This holds only because the
    // caller resets the index of every type and its bases beforehand.
    if (type->runtimeTypeIndex != kRuntimeTypeIndexNotNumbered)
        return static_cast<int>(type->runtimeTypeIndex);

    int baseNode = -1;
    // The base is added even when it is stripped or not registered under an ID itself, so that a
    // child always finds its parent node.
    if (type->base != nullptr)
        baseNode = AddNumberingNode(nodes, const_cast<RuntimeType*>(type->base));

    // Taken after the recursion, which may have appended nodes of its own.
    const int position = static_cast<int>(nodes.size());
    nodes.push_back(NumberingNode{type, -1, -1});
    type->runtimeTypeIndex = static_cast<RuntimeTypeIndex>(position);

    if (baseNode >= 0)
    {
        // Children stay in ascending byte order of their names.
        int* link = &nodes[baseNode].firstChild;
        // Walks the links themselves, so that inserting at the head needs no special case. With
        // children Camera and Light, adding Collider passes Camera and stops at the link to Light.
        // Sorting by name keeps the order of differently named siblings independent of hash map
        // iteration. The pointer stays valid because nothing is appended to the array during the
        // walk.
        while (*link != -1 && std::strcmp(nodes[*link].type->className, type->className) < 0)
            link = &nodes[*link].nextSibling;
        nodes[position].nextSibling = *link;
        *link = position;
    }
    return position;
}

// Numbers a node before its children and returns the next free number. Take a root whose children
// are Camera, with one child of its own, and Light, starting from 0: the root gets 0, Camera 1,
// its child 2 and Light 3.
uint32_t NumberDepthFirst(dynamic_array<NumberingNode>& nodes, int node, uint32_t next)
{
    RuntimeType* type = nodes[node].type;
    type->runtimeTypeIndex = next++;
    for (int child = nodes[node].firstChild; child != -1; child = nodes[child].nextSibling)
        next = NumberDepthFirst(nodes, child, next);
    // The count includes the type itself: in a subtree numbered 1 and 2, the top type gets 3 - 1 =
    // 2, and a leaf gets 1.
    type->descendantCount = next - type->runtimeTypeIndex;
    return next;
}
} // namespace

// May run again after further registrations: indices, slots and attribute bits are all rebuilt
// from the start.
void TypeManager::InitializeDerivedFromInfo()
{
    dynamic_array<NumberingNode> nodes(kMemTempAlloc);
    nodes.reserve(m_Data->idIndex.size() + 1);

    // The index field holds node positions while the list is built.
    for (auto& entry : m_Data->idIndex)
        for (RuntimeType* type = entry.second; type != nullptr; type = const_cast<RuntimeType*>(type->base))
            type->runtimeTypeIndex = kRuntimeTypeIndexNotNumbered;

    // The root class (persistent ID 0) comes first, so that it gets index 0.
    auto root = m_Data->idIndex.find(0);
    if (root != m_Data->idIndex.end())
        AddNumberingNode(nodes, root->second);
    // A stripped type is skipped here, but still gets a node if a type that is not stripped
    // derives from it.
    for (auto& entry : m_Data->idIndex)
        if (!entry.second->isStripped)
            AddNumberingNode(nodes, entry.second);

    // The positions have served their purpose. Wiping them keeps a node that the numbering does
    // not reach from passing a leftover position off as its type index.
    for (NumberingNode& node : nodes)
        node.type->runtimeTypeIndex = kRuntimeTypeIndexNotNumbered;

    uint32_t count = 0;
    // Starts only at types without a base; the rest are reached through their parents. Types below
    // a stripped root therefore stay unnumbered.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].type->base == nullptr && !nodes[i].type->isStripped)
            count = NumberDepthFirst(nodes, static_cast<int>(i), count);

    m_Data->typeCount = count;
    // Clears what an earlier run left, since the new numbering may fill fewer slots.
    for (const RuntimeType*& slot : m_Data->types)
        slot = nullptr;
    for (NumberingNode& node : nodes)
        if (node.type->runtimeTypeIndex < kMaxRuntimeTypeCount)
            m_Data->types[node.type->runtimeTypeIndex] = node.type;

    // Attribute bits describe the engine's numbering only.
    if (this != s_Instance)
        return;
    // Bits are only ever switched on below, so those of an earlier numbering have to be cleared
    // first.
    for (AttributeType* attribute = s_AttributeTypes; attribute != nullptr; attribute = attribute->next)
        std::memset(attribute->typeBits, 0, sizeof(attribute->typeBits));
    for (uint32_t index = 0; index < count; ++index)
    {
        const RuntimeType* type = m_Data->types[index];
        for (uint64_t i = 0; i < type->attributeCount; ++i)
        {
            for (AttributeType* attribute = s_AttributeTypes; attribute != nullptr; attribute = attribute->next)
            {
                // One bit per type index, 32 to a word: index 37 sets bit 5 of word 1.
                if (attribute == type->attributes[i].type)
                    attribute->typeBits[index / 32] |= 1u << (index % 32);
            }
        }
    }
}

void TypeManager::CallInitializeClass()
{
    // Walks the live array, so a callback must not register a class that has callbacks; the
    // insertion could move the entries under the loop.
    for (const ClassCallbacks& entry : m_Data->callbacks)
        if (entry.initialize != nullptr)
            entry.initialize();
}

void TypeManager::CallPostInitializeClass()
{
    for (const ClassCallbacks& entry : m_Data->callbacks)
        if (entry.postInitialize != nullptr)
            entry.postInitialize();
}

void TypeManager::CallCleanupClass()
{
    // The test comes before the decrement, which lets an unsigned index count down to 0: three
    // entries are visited as 2, 1, 0, and an empty array not at all.
    for (size_t i = m_Data->callbacks.size(); i-- > 0;)
        if (m_Data->callbacks[i].cleanup != nullptr)
            m_Data->callbacks[i].cleanup();
}

// Needs no numbering, so it works as soon as a type is added. Returns null for an unknown ID;
// GetPlaceholderType supplies a record for those.
const RuntimeType* TypeManager::FindTypeByClassID(int32_t persistentTypeID) const
{
    auto found = m_Data->idIndex.find(persistentTypeID);
    return found != m_Data->idIndex.end() ? found->second : nullptr;
}

const RuntimeType* TypeManager::FindTypeByName(const char* name, bool caseInsensitive) const
{
    if (name == nullptr)
        return nullptr;
    // Only exact matches can use the map, since its hash tells upper from lower case.
    if (!caseInsensitive)
    {
        auto found = m_Data->nameIndex.find(name);
        return found != m_Data->nameIndex.end() ? found->second : nullptr;
    }
    // Scans every type. If several names differ only in case, the map's iteration order decides
    // which one is returned.
    for (auto& entry : m_Data->idIndex)
        if (!entry.second->isStripped && StrICmp(entry.second->className, name) == 0)
            return entry.second;
    return nullptr;
}

// Returns the live array, so a later AddRuntimeType may invalidate iterators into it. Stripped
// types are included, and a record registered twice is listed twice.
const dynamic_array<const RuntimeType*>& TypeManager::GetTypesInRegistrationOrder() const
{
    return m_Data->registrationOrder;
}

// Looks up under the read lock first and takes the write lock only to insert. A returned record
// can be used after unlocking, because placeholders are not removed until the manager is
// destroyed.
const RuntimeType* TypeManager::GetPlaceholderType(int32_t persistentTypeID)
{
    {
        m_Data->placeholderLock.ReadLock();
        auto found = m_Data->placeholders.find(persistentTypeID);
        RuntimeType* existing = found != m_Data->placeholders.end() ? found->second : nullptr;
        m_Data->placeholderLock.ReadUnlock();
        if (existing != nullptr)
            return existing;
    }

    // Built outside the lock to keep the exclusive section short, at the price of sometimes
    // building a record in vain.
    RuntimeType* created = ZORVA_NEW(RuntimeType, kMemBaseObject)(RuntimeType(ZORVA_UNREGISTERED_RUNTIME_TYPE));
    created->className = "[UNREGISTERED]";
    created->persistentTypeID = persistentTypeID;
    created->size = -1;

    m_Data->placeholderLock.WriteLock();
    // Another thread may have inserted the same ID since the read lock was released. The insertion
    // then yields the entry already there, and this thread discards its own record, so that all
    // callers share one pointer.
    auto inserted = m_Data->placeholders.insert(persistentTypeID, created);
    RuntimeType* result = inserted.first->second;
    m_Data->placeholderLock.WriteUnlock();
    if (result != created)
        ZORVA_DELETE(created, kMemBaseObject);
    return result;
}

// Appends to the result without clearing it, so that several calls can collect into one array.
void TypeManager::FindAllDerivedTypes(const RuntimeType* type, dynamic_array<const RuntimeType*>& result,
                                      bool onlyNonAbstract) const
{
    // Turns away types outside the current numbering, whose range would not be meaningful.
    if (type->runtimeTypeIndex >= m_Data->typeCount)
        return;
    result.reserve(result.size() + type->descendantCount);
    // Descendants are contiguous, so no base chain is walked: index 5 with a descendant count of 3
    // covers 5, 6 and 7.
    const RuntimeTypeIndex end = type->runtimeTypeIndex + type->descendantCount;
    for (RuntimeTypeIndex index = type->runtimeTypeIndex; index < end; ++index)
    {
        const RuntimeType* derived = m_Data->types[index];
        if (!onlyNonAbstract || !derived->isAbstract)
            result.push_back(derived);
    }
}

uint32_t TypeManager::GetRuntimeTypeCount() const
{
    return m_Data->typeCount;
}

// An index past the last type but inside the table gives null, as does one beyond the table.
const RuntimeType* TypeManager::GetTypeByIndex(RuntimeTypeIndex index) const
{
    return index < kMaxRuntimeTypeCount ? m_Data->types[index] : nullptr;
}

// Gathers its arguments into a description for the global registry, so CreateInstance must come
// first. The registry keeps the address of `type`, and the record keeps the name and attribute
// pointers, so all of these must stay alive.
void RegisterObjectClass(RuntimeType& type, const RuntimeType* base, RuntimeTypeFactory factory, const char* name,
                         const char* classNamespace, const char* module, int32_t persistentTypeID, int32_t size,
                         uint32_t flags, RuntimeTypeClassCallback initialize, RuntimeTypeClassCallback postInitialize,
                         RuntimeTypeClassCallback cleanup, const TypeAttribute* attributes, uint64_t attributeCount)
{
    TypeRegistrationDesc desc = {};
    // Supplies the fields that are not set below, such as the stripped flag and the type index.
    desc.init = ZORVA_UNREGISTERED_RUNTIME_TYPE;
    desc.init.base = base;
    desc.init.factory = factory;
    desc.init.className = name;
    desc.init.classNamespace = classNamespace;
    desc.init.module = module;
    desc.init.persistentTypeID = persistentTypeID;
    desc.init.size = size;
    desc.init.isAbstract = (flags & kTypeIsAbstract) != 0;
    desc.init.isSealed = (flags & kTypeIsSealed) != 0;
    desc.init.attributes = attributes;
    desc.init.attributeCount = attributeCount;
    desc.type = &type;
    desc.initializeClass = initialize;
    desc.postInitializeClass = postInitialize;
    desc.cleanupClass = cleanup;
    TypeManager::Get().AddRuntimeType(desc);
}

namespace NonObjectTypes
{
// These records are defined here because the registry stores only their addresses. They carry no
// class data until RegisterAll fills them.
RuntimeType Int = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType Bool = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType Float = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType MonoObject = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType Collision = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType Vector3f = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType RootMotionData = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType Collision2D = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType AudioMixerLiveUpdateFloat = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType AudioMixerLiveUpdateBool = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType Polygon2D = ZORVA_UNREGISTERED_RUNTIME_TYPE;
RuntimeType Void = ZORVA_UNREGISTERED_RUNTIME_TYPE;

void RegisterAll()
{
    // Needs the global instance, and must precede InitializeDerivedFromInfo for these records to
    // be included in its numbering.
    TypeManager& manager = TypeManager::Get();
    // The string, not the variable's name, is what FindTypeByName matches: this record is found as
    // "int".
    manager.RegisterNonObjectType(100000, &Int, "int", "");
    manager.RegisterNonObjectType(100001, &Bool, "bool", "");
    manager.RegisterNonObjectType(100002, &Float, "float", "");
    manager.RegisterNonObjectType(100003, &MonoObject, "MonoObject", "");
    manager.RegisterNonObjectType(100004, &Collision, "Collision", "");
    manager.RegisterNonObjectType(100005, &Vector3f, "Vector3f", "");
    manager.RegisterNonObjectType(100006, &RootMotionData, "RootMotionData", "");
    manager.RegisterNonObjectType(100007, &Collision2D, "Collision2D", "");
    manager.RegisterNonObjectType(100008, &AudioMixerLiveUpdateFloat, "AudioMixerLiveUpdateFloat", "");
    manager.RegisterNonObjectType(100009, &AudioMixerLiveUpdateBool, "AudioMixerLiveUpdateBool", "");
    manager.RegisterNonObjectType(100010, &Polygon2D, "Polygon2D", "");
    manager.RegisterNonObjectType(100011, &Void, "void", "");
}
} // namespace NonObjectTypes
