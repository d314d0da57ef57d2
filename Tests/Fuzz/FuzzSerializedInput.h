#pragma once
// Fuzz inputs that are serialized files: byte 0 holds options (bit 0 the file's built-in resources flag), the
// rest is the file, opened from memory. Objects are read as a loading thread reads them, and references
// inside the file can resolve to the objects read from it so far, as the persistent manager resolves them.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace fuzzserialized
{
// Runs `load` with the file while it is open; nothing when it does not open. Needs at least one byte.
template <class Load> void OpenAndLoad(const uint8_t* data, size_t size, Load&& load)
{
    const uint32_t options = (data[0] & 1) != 0 ? static_cast<uint32_t>(TransferBuiltinResources) : 0u;
    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->OpenFromMemory(data + 1, size - 1, "fuzz.assets", options) == SerializedFile::kOpenSucceeded)
        load(*file);
    file->Release();
}

// The object stored under `localID`, produced with the file's type and read from it; null when that type
// cannot be made.
inline Object* ReadObject(SerializedFile& file, int64_t localID, InstanceID id,
                          ObjectCreationMode mode = kCreateObjectFromNonMainThread)
{
    const RuntimeType* type = file.GetObjectType(localID);
    Object* object = Object::Produce(type, type, id, kMemBaseObject, mode);
    if (object == nullptr)
        return nullptr;
    TypeTree* tree = nullptr;
    bool tolerant = false;
    file.ReadObjectData(localID, 1, true, tree, tolerant, *object);
    return object;
}

// While alive, a reference to the file itself (file index 0) resolves to the object noted for its local
// identifier, any other to none. One at a time.
class FileReferences
{
public:
    FileReferences() : m_Previous(GetPersistentReferenceConversion())
    {
        Read().clear();
        SetPersistentReferenceConversion(&kConversion);
    }
    ~FileReferences() { SetPersistentReferenceConversion(m_Previous); }
    FileReferences(const FileReferences&) = delete;
    FileReferences& operator=(const FileReferences&) = delete;

    void Note(int64_t localID, InstanceID id) { Read()[localID] = id; }

private:
    static std::map<int64_t, InstanceID>& Read()
    {
        static std::map<int64_t, InstanceID> read;
        return read;
    }
    static InstanceID ObjectOfTheFile(const LocalSerializedObjectIdentifier& identifier, TransferInstructionFlags)
    {
        if (identifier.localSerializedFileIndex != 0)
            return kInstanceIDNone;
        const auto found = Read().find(identifier.localIdentifierInFile);
        return found != Read().end() ? found->second : kInstanceIDNone;
    }
    static void NoLocalIdentifier(InstanceID, LocalSerializedObjectIdentifier& identifier)
    {
        identifier.localSerializedFileIndex = 0;
        identifier.localIdentifierInFile = 0;
    }
    static constexpr PersistentReferenceConversion kConversion = {&NoLocalIdentifier, &ObjectOfTheFile, nullptr};

    const PersistentReferenceConversion* m_Previous;
};
} // namespace fuzzserialized
