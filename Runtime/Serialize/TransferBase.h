#pragma once
// What every transfer pass offers a transfer function besides member presentation: its transfer flags and
// the version questions. Passes that do not read a stored tree always see the current version.

#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeTraits.h"

class ManagedReferencesRegistry;
class RuntimeBaseAllocator;

class TransferBase
{
public:
    explicit TransferBase(TransferInstructionFlags flags = kNoTransferInstructionFlags) : m_Flags(flags) {}

    TransferInstructionFlags GetFlags() const { return m_Flags; }
    void SetFlags(TransferInstructionFlags flags) { m_Flags = flags; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & TransferFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return false; }

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool IsBuildingTypeTree() const { return false; }
    // Whether the remap pass stores the functor's answers into the references.
    bool IsWritingBack() const { return false; }

    // Meta flags a value type puts on its own member node (only the type-tree pass keeps them).
    void AddMetaFlag(TransferMetaFlags) {}

    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int) const { return false; }
    bool IsVersionAtMost(int) const { return false; }

    // The registry of objects serialized by reference, while a script object's fields are transferred.
    ManagedReferencesRegistry* GetManagedReferencesRegistry() const { return m_ManagedReferencesRegistry; }
    void SetManagedReferencesRegistry(ManagedReferencesRegistry* registry) { m_ManagedReferencesRegistry = registry; }

    // Where the animation data blocks take the records a reading pass (or the fast write) creates; set by the
    // block's owner before it transfers the block.
    RuntimeBaseAllocator* GetTransferAllocator() const { return m_TransferAllocator; }
    void SetTransferAllocator(RuntimeBaseAllocator* allocator) { m_TransferAllocator = allocator; }

protected:
    TransferInstructionFlags m_Flags;
    ManagedReferencesRegistry* m_ManagedReferencesRegistry = nullptr;
    RuntimeBaseAllocator* m_TransferAllocator = nullptr;
};
