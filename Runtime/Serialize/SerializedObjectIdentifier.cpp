#include "Runtime/Serialize/SerializedObjectIdentifier.h"

#include <atomic>

namespace
{
std::atomic<const PersistentReferenceConversion*> s_Conversion{nullptr};
}

void SetPersistentReferenceConversion(const PersistentReferenceConversion* conversion)
{
    s_Conversion.store(conversion, std::memory_order_release);
}

const PersistentReferenceConversion* GetPersistentReferenceConversion()
{
    return s_Conversion.load(std::memory_order_acquire);
}

void InstanceIDToLocalSerializedObjectIdentifier(InstanceID instanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier = LocalSerializedObjectIdentifier();
    const PersistentReferenceConversion* conversion = GetPersistentReferenceConversion();
    if (instanceID != kInstanceIDNone && conversion != nullptr)
        conversion->instanceIDToLocalIdentifier(instanceID, identifier);
}

InstanceID LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                      TransferInstructionFlags flags)
{
    const PersistentReferenceConversion* conversion = GetPersistentReferenceConversion();
    if (identifier.localIdentifierInFile == 0 || conversion == nullptr)
        return kInstanceIDNone;
    return conversion->localIdentifierToInstanceID(identifier, flags);
}

Object* ResolveReferenceForTransfer(InstanceID instanceID, TransferInstructionFlags flags)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    const PersistentReferenceConversion* conversion = GetPersistentReferenceConversion();
    if (conversion != nullptr && conversion->resolveReference != nullptr)
        return conversion->resolveReference(instanceID, flags);
    return (flags & TransferThreadedLoad) != 0 ? Object::IDToPointerLocked(instanceID) : Object::IDToPointer(instanceID);
}
