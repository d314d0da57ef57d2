#pragma once
// Live objects written as a serialized file through their own transfer functions, for tests and data
// builders: each class once with the running build's type tree, each object under the local identifier
// given. References between the written objects keep their local identifiers; references to objects of
// the other files named are written through the file's external entry; references to anything else are
// written as null.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Tools/DataWriters/SerializedFileWriter.h"

// While alive, the write passes store references through the map (instance ID -> local identifier).
class ScopedLocalIdentifierWrites
{
public:
    explicit ScopedLocalIdentifierWrites(std::map<InstanceID, int64_t> localIdentifiers,
                                         std::map<InstanceID, LocalSerializedObjectIdentifier> elsewhere = {});
    ~ScopedLocalIdentifierWrites();
    ScopedLocalIdentifierWrites(const ScopedLocalIdentifierWrites&) = delete;
    ScopedLocalIdentifierWrites& operator=(const ScopedLocalIdentifierWrites&) = delete;

private:
    const PersistentReferenceConversion* m_Previous;
    std::map<InstanceID, int64_t> m_Saved;
    std::map<InstanceID, LocalSerializedObjectIdentifier> m_SavedElsewhere;
};

// Objects written to another file (local identifier, object), referred to by its path.
struct ObjectFileReference
{
    std::string path;
    std::vector<std::pair<int64_t, ::Object*>> objects;
};

// A writer holding the objects (local identifier, object); its type trees live as long as the writer.
class ObjectFileWriter : public SerializedFileWriter
{
public:
    // Each file of `files` becomes an external entry, in order.
    explicit ObjectFileWriter(const std::vector<std::pair<int64_t, ::Object*>>& objects,
                              const std::vector<ObjectFileReference>& files = {});

private:
    std::vector<std::unique_ptr<TypeTree>> m_Trees;
};
