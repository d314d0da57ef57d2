/*
 * Moves an object's serialized fields through a byte array and walks the references between
 * objects. CopySerialized writes the source, reads those bytes into the destination, then repairs
 * and awakes it. CollectObjectDependencies starts a recursive walk in which IDCollectorFunctor
 * records IDs while ReferenceRemapTransfer hands it the references of the object being walked.
 */
#include "Runtime/Serialize/CopySerialized.h"

#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/LogAssert.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& bytes, TransferInstructionFlags flags)
{
    bytes.clear_dealloc();
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write(flags, -2);
    write.GetCachedWriter().InitWrite(cache);
    object.TransferFastBinaryWrite(write);
    const size_t written = write.GetCachedWriter().GetPosition();
    // The size is compared only once FinishWriting has succeeded. A failure is logged and not
    // returned, so the caller has no result to test.
    if (!write.GetCachedWriter().FinishWriting() || written != bytes.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, dynamic_array<uint8_t>& bytes, TransferInstructionFlags flags)
{
    MemoryCacheReader cache(bytes);
    // The object has already been read into when the end is checked, so an overrun is reported but
    // not undone.
    const size_t end = ReadObjectFast(object, cache, 0, bytes.size(), flags);
    // Reading less than was stored is fine; reading past the end is not.
    if (end > bytes.size())
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetType() != destination.GetType())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // Script hosts carry the fields of their script class: the layouts must agree too.
    if (HasManagedReferenceHost(source))
    {
        TypeTree sourceTree(kMemTempAlloc);
        TypeTree destinationTree(kMemTempAlloc);
        const bool described = TypeTreeCache::GetTypeTree(&source, TransferCopyInMemory, sourceTree) &&
                               TypeTreeCache::GetTypeTree(&destination, TransferCopyInMemory, destinationTree);
        if (!described || !TypeTreesEqual(sourceTree.Root(), destinationTree.Root()))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    // The checks above return before the destination is touched. Both passes use the flags the
    // type trees were requested with, so the layouts compared for script hosts are those of this
    // copy.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(source, bytes, TransferCopyInMemory);
    ReadObjectFromVector(destination, bytes, TransferCopyInMemory);
    destination.CheckConsistency();
    destination.AwakeFromLoad(kDefaultAwakeFromLoad);
}

InstanceID IDCollectorFunctor::GenerateInstanceID(InstanceID instanceID, TransferMetaFlags metaFlags)
{
    if ((metaFlags & MetaFollowReference) == 0)
        return instanceID;
    Object* object = ResolveReferenceForTransfer(instanceID, kNoTransferInstructionFlags);
    if (object == nullptr)
        return instanceID;
    // Inserting before walking ends cycles: with A and B referring to each other, A is entered,
    // then B, and the way back to A inserts nothing. IDs already in the caller's set are not
    // walked either.
    if (m_Collected.insert(instanceID).second)
    {
        ReferenceRemapTransfer remap(kNoTransferInstructionFlags, *this, false);
        object->TransferRemapPPtr(remap);
    }
    return instanceID;
}

void CollectObjectDependencies(Object& object, std::set<InstanceID>& collected)
{
    IDCollectorFunctor functor(collected);
    functor.GenerateInstanceID(object.GetInstanceID(), MetaFollowReference);
}
