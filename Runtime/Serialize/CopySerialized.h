#pragma once
// Transfer passes outside of file loading: an object's fields to a byte array and back, a copy of every
// serialized field from one live object onto another of the same class, and the set of objects that an
// object depends on through references that are followed.

#include <set>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& bytes, TransferInstructionFlags flags);
void ReadObjectFromVector(Object& object, dynamic_array<uint8_t>& bytes, TransferInstructionFlags flags);
// References are copied as instance IDs; a component keeps its own game object.
void CopySerialized(Object& source, Object& destination);
// The object and everything reachable from it through references marked MetaFollowReference, each once.
void CollectObjectDependencies(Object& object, std::set<InstanceID>& collected);

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<InstanceID>& collected) : m_Collected(collected) {}
    InstanceID GenerateInstanceID(InstanceID instanceID, TransferMetaFlags metaFlags) override;

private:
    std::set<InstanceID>& m_Collected;
};
