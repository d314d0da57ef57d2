#pragma once
// Persistent names of objects. Inside a file an object reference is {local file index, local identifier};
// the persistent manager maps them to and from instance IDs for the file being read or written and installs
// its conversion here. Without one, references do not survive a pass with TransferFromSerializedFile:
// they are written and read as null.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <cstdint>

struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

struct PersistentReferenceConversion
{
    void (*instanceIDToLocalIdentifier)(InstanceID instanceID, LocalSerializedObjectIdentifier& identifier);
    InstanceID (*localIdentifierToInstanceID)(const LocalSerializedObjectIdentifier& identifier,
                                              TransferInstructionFlags flags);
    // The object of a reference just read, loaded or produced when needed; null leaves the lookup below.
    Object* (*resolveReference)(InstanceID instanceID, TransferInstructionFlags flags);
};

void SetPersistentReferenceConversion(const PersistentReferenceConversion* conversion);
const PersistentReferenceConversion* GetPersistentReferenceConversion();

// The rules shared by the binary passes: path ID 0 is the null reference.
void InstanceIDToLocalSerializedObjectIdentifier(InstanceID instanceID, LocalSerializedObjectIdentifier& identifier);
InstanceID LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                      TransferInstructionFlags flags);

// The live object behind a reference read by a pass: on a loading thread through the locked lookup.
Object* ResolveReferenceForTransfer(InstanceID instanceID, TransferInstructionFlags flags);
