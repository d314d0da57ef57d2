/*
 * Turns live objects into the type and object lists of a serialized file. Reference conversion
 * goes through one global hook, so a scope object installs a map from instance IDs to local
 * identifiers, the constructor writes the objects while it stands, and its destructor puts back
 * the previous hook and map.
 */
#include "Tests/Support/ObjectFileWriter.h"

#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
// At file scope because the conversion is a set of plain function pointers, which carry no state
// of their own.
std::map<InstanceID, int64_t> s_LocalIdentifiers;

// An object missing from the map is written as file index 0 and identifier 0, the null reference.
void ToLocalIdentifier(InstanceID instanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = 0;
    const auto found = s_LocalIdentifiers.find(instanceID);
    if (found != s_LocalIdentifiers.end())
        identifier.localIdentifierInFile = found->second;
}

InstanceID NoInstanceID(const LocalSerializedObjectIdentifier&, TransferInstructionFlags)
{
    return kInstanceIDNone;
}

const PersistentReferenceConversion kWriteConversion = {&ToLocalIdentifier, &NoInstanceID, nullptr};
} // namespace

// The outer map is moved into m_Saved before the new one goes in, so scopes may nest if they end
// in reverse order.
ScopedLocalIdentifierWrites::ScopedLocalIdentifierWrites(std::map<InstanceID, int64_t> localIdentifiers)
    : m_Previous(GetPersistentReferenceConversion()), m_Saved(std::move(s_LocalIdentifiers))
{
    s_LocalIdentifiers = std::move(localIdentifiers);
    SetPersistentReferenceConversion(&kWriteConversion);
}

ScopedLocalIdentifierWrites::~ScopedLocalIdentifierWrites()
{
    SetPersistentReferenceConversion(m_Previous);
    s_LocalIdentifiers = std::move(m_Saved);
}

ObjectFileWriter::ObjectFileWriter(const std::vector<std::pair<int64_t, ::Object*>>& objects)
{
    std::map<InstanceID, int64_t> localIdentifiers;
    for (const auto& entry : objects)
        localIdentifiers[entry.second->GetInstanceID()] = entry.first;
    ScopedLocalIdentifierWrites writes(std::move(localIdentifiers));

    std::map<const RuntimeType*, uint32_t> typeIndices;
    for (const auto& entry : objects)
    {
        ::Object& object = *entry.second;
        const RuntimeType* type = object.GetType();
        auto found = typeIndices.find(type);
        // Types met in the order Mesh, Material, Mesh get indices 0, 1, 0 and two trees, each
        // generated from the first object of its type.
        if (found == typeIndices.end())
        {
            m_Trees.push_back(std::make_unique<TypeTree>());
            GenerateTypeTree(object, *m_Trees.back(), TransferFromSerializedFile);
            Type stored;
            stored.classID = type->persistentTypeID;
            // Points at the heap object, which stays put when m_Trees grows.
            stored.tree = m_Trees.back().get();
            types.push_back(stored);
            found = typeIndices.emplace(type, static_cast<uint32_t>(types.size() - 1)).first;
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToArray(object, bytes, TransferFromSerializedFile);
        Object stored;
        stored.localIdentifier = entry.first;
        stored.typeIndex = found->second;
        stored.bytes.assign(bytes.begin(), bytes.end());
        this->objects.push_back(std::move(stored));
    }
}
