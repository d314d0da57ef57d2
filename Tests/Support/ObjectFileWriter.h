#pragma once
// Live objects written as a serialized file through their own transfer functions, for tests and data
// builders: each class once with the running build's type tree, each object under the local identifier
// given. References between the written objects keep their local identifiers; references to anything
// else are written as null.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Tests/Support/SerializedFileWriter.h"

// While alive, the write passes store references through the map (instance ID -> local identifier).
class ScopedLocalIdentifierWrites
{
public:
    explicit ScopedLocalIdentifierWrites(std::map<InstanceID, int64_t> localIdentifiers);
    ~ScopedLocalIdentifierWrites();
    ScopedLocalIdentifierWrites(const ScopedLocalIdentifierWrites&) = delete;
    ScopedLocalIdentifierWrites& operator=(const ScopedLocalIdentifierWrites&) = delete;

private:
    const PersistentReferenceConversion* m_Previous;
    std::map<InstanceID, int64_t> m_Saved;
};

// A writer holding the objects (local identifier, object); its type trees live as long as the writer.
class ObjectFileWriter : public SerializedFileWriter
{
public:
    explicit ObjectFileWriter(const std::vector<std::pair<int64_t, ::Object*>>& objects);

private:
    std::vector<std::unique_ptr<TypeTree>> m_Trees;
};
