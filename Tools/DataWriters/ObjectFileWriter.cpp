/*
 * The constructor of ObjectFileWriter does the work: it turns both object lists into maps keyed by
 * instance ID, installs them as the active reference conversion, then serializes each object and
 * fills the base writer's externals, types and objects. The inherited Write can then lay out the
 * file without touching the live objects. The installed maps are file-level statics that the
 * conversion functions read, with no lock, so writes through them belong on one thread at a time.
 */
#include "Tools/DataWriters/ObjectFileWriter.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
std::map<InstanceID, int64_t> s_LocalIdentifiers;
std::map<InstanceID, LocalSerializedObjectIdentifier> s_Elsewhere;

// An object of this file wins over one listed elsewhere, and an ID in neither map keeps the 0/0
// set first, which is the null reference. An object listed under identifier 7 in the second
// external file comes out as file index 2, identifier 7.
void ToLocalIdentifier(InstanceID instanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = 0;
    const auto found = s_LocalIdentifiers.find(instanceID);
    if (found != s_LocalIdentifiers.end())
        identifier.localIdentifierInFile = found->second;
    else if (const auto other = s_Elsewhere.find(instanceID); other != s_Elsewhere.end())
        identifier = other->second;
}

// Reading through this conversion resolves any stored reference to no object.
InstanceID NoInstanceID(const LocalSerializedObjectIdentifier&, TransferInstructionFlags)
{
    return kInstanceIDNone;
}

const PersistentReferenceConversion kWriteConversion = {&ToLocalIdentifier, &NoInstanceID, nullptr};
} // namespace

// The former conversion and maps are saved before they are replaced, so scopes can nest. They must
// end in reverse order of creation, or an outer scope's state comes back too early.
ScopedLocalIdentifierWrites::ScopedLocalIdentifierWrites(
    std::map<InstanceID, int64_t> localIdentifiers, std::map<InstanceID, LocalSerializedObjectIdentifier> elsewhere)
    : m_Previous(GetPersistentReferenceConversion()), m_Saved(std::move(s_LocalIdentifiers)),
      m_SavedElsewhere(std::move(s_Elsewhere))
{
    s_LocalIdentifiers = std::move(localIdentifiers);
    s_Elsewhere = std::move(elsewhere);
    SetPersistentReferenceConversion(&kWriteConversion);
}

ScopedLocalIdentifierWrites::~ScopedLocalIdentifierWrites()
{
    SetPersistentReferenceConversion(m_Previous);
    s_LocalIdentifiers = std::move(m_Saved);
    s_Elsewhere = std::move(m_SavedElsewhere);
}

ObjectFileWriter::ObjectFileWriter(const std::vector<std::pair<int64_t, ::Object*>>& objects,
                                   const std::vector<ObjectFileReference>& files)
{
    std::map<InstanceID, int64_t> localIdentifiers;
    // Objects must not be null. One listed twice gets two records, but references to it use the
    // last identifier given.
    for (const auto& entry : objects)
        localIdentifiers[entry.second->GetInstanceID()] = entry.first;
    std::map<InstanceID, LocalSerializedObjectIdentifier> elsewhere;
    for (size_t i = 0; i < files.size(); ++i)
    {
        External external;
        external.path = files[i].path;
        externals.push_back(external);
        for (const auto& entry : files[i].objects)
        {
            LocalSerializedObjectIdentifier& identifier = elsewhere[entry.second->GetInstanceID()];
            // Index 0 means the file itself, so externals count from 1: files[0] is index 1.
            identifier.localSerializedFileIndex = static_cast<int32_t>(i + 1);
            identifier.localIdentifierInFile = entry.first;
        }
    }
    ScopedLocalIdentifierWrites writes(std::move(localIdentifiers), std::move(elsewhere));

    // Script components share their engine type but not their layout: one record per script class.
    std::map<std::pair<const RuntimeType*, const void*>, uint32_t> typeIndices;
    for (const auto& entry : objects)
    {
        ::Object& object = *entry.second;
        const RuntimeType* type = object.GetType();
        const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(&object);
        const std::pair<const RuntimeType*, const void*> key(type,
                                                             behaviour != nullptr ? behaviour->GetScriptCache() : nullptr);
        auto found = typeIndices.find(key);
        if (found == typeIndices.end())
        {
            // Each tree has its own allocation, so the raw pointer kept in the type record stays
            // valid while m_Trees grows.
            m_Trees.push_back(std::make_unique<TypeTree>());
            GenerateTypeTree(object, *m_Trees.back(), TransferFromSerializedFile);
            Type stored;
            stored.classID = type->persistentTypeID;
            stored.tree = m_Trees.back().get();
            types.push_back(stored);
            found = typeIndices.emplace(key, static_cast<uint32_t>(types.size() - 1)).first;
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // The same transfer flags as for the type tree, so that the bytes match the layout the
        // tree describes.
        WriteObjectToArray(object, bytes, TransferFromSerializedFile);
        Object stored;
        stored.localIdentifier = entry.first;
        stored.typeIndex = found->second;
        stored.bytes.assign(bytes.begin(), bytes.end());
        this->objects.push_back(std::move(stored));
    }
}
