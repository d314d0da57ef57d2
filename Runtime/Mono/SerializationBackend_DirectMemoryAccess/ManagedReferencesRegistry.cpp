/*
 * Keeps the objects behind managed references in one growing managed array, where an object's
 * index is its id. Register turns an object into an id; in the other direction, fixups note by id
 * which fields and array elements wait for an object, SetObject fills the slot, and ApplyFixups
 * stores the objects in the waiting places, so it has to run after the slots are filled. The
 * remaining functions turn a class into a textual identity and back, and refuse classes that must
 * not be created from such an identity.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstdio>

namespace
{
ScriptingClassPtr SystemObjectClass()
{
    static ScriptingClassPtr s_Class = nullptr;
    // Only a successful lookup is remembered; after a null result the next call tries again.
    if (s_Class == nullptr)
        s_Class = ScriptingClassFromName(ScriptingCorlibImage(), "System", "Object");
    return s_Class;
}

ScriptingObjectPtr* Slot(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<ScriptingObjectPtr*>(ScriptingArrayElementPtr(array, sizeof(ScriptingObjectPtr), index));
}

// Null fits any expected class, and a missing expected class accepts any object.
bool Accepts(ScriptingClassPtr expected, ScriptingObjectPtr object)
{
    return object == nullptr || expected == nullptr || ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), expected);
}
} // namespace

ManagedReferencesRegistry::ManagedReferencesRegistry() : m_Fixups(kMemHashMap) {}

ManagedReferencesRegistry::~ManagedReferencesRegistry()
{
    m_Storage.Release();
}

void ManagedReferencesRegistry::AppendSlot(ScriptingObjectPtr object)
{
    const int32_t capacity = ScriptingArrayLength(m_Objects);
    if (m_Count == capacity)
    {
        // Capacity goes from 0 to 8 and then doubles: the ninth object finds count and capacity
        // both at 8 and moves the entries to an array of 16.
        const int32_t grown = capacity == 0 ? 8 : capacity * 2;
        ScriptingArrayPtr objects = ScriptingArrayNew(SystemObjectClass(), sizeof(ScriptingObjectPtr), grown);
        for (int32_t i = 0; i < m_Count; ++i)
            ScriptingObjectRef::Store(Slot(objects, i), *Slot(m_Objects, i));
        m_Objects = objects;
        m_Storage.AcquireStrong(objects);
    }
    ScriptingObjectRef::Store(Slot(m_Objects, m_Count), object);
    ++m_Count;
}

// Compares by reference, not by value, so an object registered twice keeps its first id while two
// equal objects get two ids. The search is linear over the objects held.
int32_t ManagedReferencesRegistry::Register(ScriptingObjectPtr object)
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (*Slot(m_Objects, i) == object)
            return i;
    AppendSlot(object);
    return m_Count - 1;
}

ScriptingObjectPtr ManagedReferencesRegistry::GetObject(int32_t id) const
{
    return id >= 0 && id < m_Count ? *Slot(m_Objects, id) : nullptr;
}

void ManagedReferencesRegistry::SetObject(int32_t id, ScriptingObjectPtr object)
{
    if (id >= 0 && id < m_Count)
        ScriptingObjectRef::Store(Slot(m_Objects, id), object);
}

void ManagedReferencesRegistry::AddFieldFixup(int32_t id, const TransferTarget& target, int32_t fieldOffset,
                                              ScriptingClassPtr expectedClass)
{
    if (id >= m_Count)
        AppendSlot(nullptr);
    ManagedReferenceFixup fixup = {};
    fixup.isObject = target.isObject;
    fixup.base = target.object;
    fixup.structOffset = target.structOffset;
    fixup.fieldOffset = fieldOffset;
    fixup.expectedClass = expectedClass;
    m_Fixups[id].push_back(fixup);
}

void ManagedReferencesRegistry::AddArrayElementFixup(int32_t id, ScriptingArrayPtr array, int32_t index,
                                                     ScriptingClassPtr expectedClass)
{
    if (id >= m_Count)
        AppendSlot(nullptr);
    // The target and field members stay zero; a non-null array is what tells ApplyFixups to treat
    // the entry as an element.
    ManagedReferenceFixup fixup = {};
    fixup.array = array;
    fixup.index = index;
    fixup.expectedClass = expectedClass;
    m_Fixups[id].push_back(fixup);
}

void ManagedReferencesRegistry::ApplyFixups()
{
    for (int32_t id = 0; id < m_Count; ++id)
    {
        auto found = m_Fixups.find(id);
        if (found == m_Fixups.end())
            continue;
        ScriptingObjectPtr object = *Slot(m_Objects, id);
        for (const ManagedReferenceFixup& fixup : found->second)
        {
            // An object of the wrong class is replaced by null, so a field never receives a
            // reference its declared type does not allow.
            ScriptingObjectPtr value = Accepts(fixup.expectedClass, object) ? object : nullptr;
            if (fixup.array != nullptr)
            {
                if (fixup.index >= 0 && fixup.index < ScriptingArrayLength(fixup.array))
                    ScriptingObjectRef::Store(Slot(fixup.array, fixup.index), value);
                continue;
            }
            if (fixup.base == nullptr)
                continue;
            char* base = reinterpret_cast<char*>(fixup.base);
            // Inside a struct the field offset is reduced by 16 before use: with structOffset 32
            // and fieldOffset 24 the address is base + 40. For an object the field offset is added
            // as it is.
            char* address = fixup.isObject ? base + fixup.fieldOffset : base + fixup.structOffset + fixup.fieldOffset - 16;
            ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(address), value);
        }
    }
}

ReferencedManagedType GetManagedReferenceTypeIdentity(ScriptingClassPtr klass)
{
    ReferencedManagedType identity;
    if (klass == nullptr)
        return identity;
    ScriptingClassPtr outermost = klass;
    core::string name(ScriptingClassGetName(klass));
    // Walks outwards and puts each declaring type in front: Inner within Outer becomes
    // "Outer/Inner". The namespace is then taken from the outermost type, because nested types
    // carry none of their own in metadata.
    for (ScriptingClassPtr outer = ScriptingClassGetDeclaringType(klass); outer != nullptr;
         outer = ScriptingClassGetDeclaringType(outer))
    {
        name = core::string(ScriptingClassGetName(outer)) + "/" + name;
        outermost = outer;
    }
    identity.className = name;
    identity.nameSpace = ScriptingClassGetNamespace(outermost);
    const char* assembly = ScriptingClassGetAssemblyName(klass);
    identity.assemblyName = assembly != nullptr ? assembly : "";
    return identity;
}

// Null covers an empty identity, an unknown type and a refused one alike, so callers cannot tell
// these apart.
ScriptingClassPtr ResolveManagedReferenceType(const ReferencedManagedType& identity)
{
    if (identity.className.empty())
        return nullptr;
    ScriptingClassPtr klass = ScriptingClassLookupNested(identity.assemblyName.c_str(), identity.nameSpace.c_str(),
                                                         identity.className.c_str());
    if (klass == nullptr || ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass) ||
        !IsSerializableScriptClass(klass, true))
        return nullptr;
    // Data must not make engine objects without their native side.
    ScriptingClassPtr engineObject = CoreScriptingClasses::Get().object;
    if (engineObject != nullptr && ScriptingClassIsSubclassOf(klass, engineObject))
        return nullptr;
    return klass;
}

// Eight uppercase hex digits, padded with zeros: 26 gives "0000001A" and -1 gives "FFFFFFFF". With
// the terminator that is 9 of the 16 bytes.
core::string ManagedReferenceNodeName(int32_t id)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%08X", static_cast<uint32_t>(id));
    return core::string(name);
}
