#pragma once
// The registry of one pass over a top-level script object: every object met in a field marked for
// serialization by reference, stored once and named by its index (its ID), and the places that refer to
// each ID. Readers record the places first and assign the objects once the registry itself was read, so
// shared references and cycles come back as they were written.
//
// The objects live in a script array held by a strong handle: engine memory is not scanned by the
// collector, and an object just read may be referred to by nothing else yet.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct TransferTarget;

struct ManagedReferenceFixup
{
    // A field: the place's target and the field's offset (array null). An element: the array and index.
    bool isObject;
    ScriptingObjectPtr base;
    int32_t structOffset;
    int32_t fieldOffset;
    ScriptingArrayPtr array;
    int32_t index;
    // The class the place holds; an object of another class is stored as null.
    ScriptingClassPtr expectedClass;
};

// The identity of an object's class as stored beside it: "Outer/Inner" names, the outermost namespace and
// the assembly name without extension; three empty texts for null.
struct ReferencedManagedType
{
    core::string className;
    core::string nameSpace;
    core::string assemblyName;
};

class ManagedReferencesRegistry
{
public:
    ManagedReferencesRegistry();
    ~ManagedReferencesRegistry();
    ManagedReferencesRegistry(const ManagedReferencesRegistry&) = delete;
    ManagedReferencesRegistry& operator=(const ManagedReferencesRegistry&) = delete;

    // The ID of an identical reference (null counts as an object), or a new ID at the end.
    int32_t Register(ScriptingObjectPtr object);
    // An ID at or beyond the end first appends one empty slot.
    void AddFieldFixup(int32_t id, const TransferTarget& target, int32_t fieldOffset, ScriptingClassPtr expectedClass);
    void AddArrayElementFixup(int32_t id, ScriptingArrayPtr array, int32_t index, ScriptingClassPtr expectedClass);
    // Every fix-up of every ID below the object count receives the ID's object.
    void ApplyFixups();

    int32_t GetCount() const { return m_Count; }
    ScriptingObjectPtr GetObject(int32_t id) const;
    void SetObject(int32_t id, ScriptingObjectPtr object);
    bool HasFixups() const { return !m_Fixups.empty(); }
    // Whether the pass met any managed reference.
    bool IsUsed() const { return m_Count > 0 || !m_Fixups.empty(); }

private:
    void AppendSlot(ScriptingObjectPtr object);

    ScriptingGCHandle m_Storage;
    ScriptingArrayPtr m_Objects = nullptr;
    int32_t m_Count = 0;
    core::hash_map<int32_t, dynamic_array<ManagedReferenceFixup>> m_Fixups;
};

// The identity of a class ("class", "ns", "asm").
ReferencedManagedType GetManagedReferenceTypeIdentity(ScriptingClassPtr klass);
// The class of an identity, or null when it does not resolve to a class that may be stored by reference
// (a class of a loaded script assembly, not abstract, not an engine object).
ScriptingClassPtr ResolveManagedReferenceType(const ReferencedManagedType& identity);
// The node name of a registry object: its ID as 8 uppercase hexadecimal digits.
core::string ManagedReferenceNodeName(int32_t id);
