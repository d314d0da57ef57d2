#pragma once
// The two flag words of the transfer protocol: transfer flags steer a whole pass; meta flags travel with
// each member, are OR-ed down the member tree and are kept in type trees.

#include <cstdint>

typedef uint32_t TransferInstructionFlags;
enum : TransferInstructionFlags
{
    kNoTransferInstructionFlags = 0,
    TransferFromSerializedFile = 0x1,
    TransferSkipMarkedFields = 0x2,
    TransferNoIndexForMarked = 0x20,
    TransferNoSerializationCallbacks = 0x80,
    TransferSwapBytes = 0x200,
    TransferCompareWithFile = 0x2000,
    TransferCopyInMemory = 0x4000,
    TransferThreadedLoad = 0x800000,
    TransferBuiltinResources = 0x1000000,
};

typedef uint32_t TransferMetaFlags;
enum : TransferMetaFlags
{
    kNoTransferFlags = 0,
    MetaHideInEditor = 0x1,
    MetaFollowReference = 0x40,
    MetaBooleanByte = 0x100,
    MetaUnnumbered = 0x1000,
    MetaAlignAfter = 0x4000,
    MetaChildAligned = 0x8000,
    MetaSkipMarked = 0x80000,
    MetaInlineStyle = 0x200000,
    MetaHexText = 0x1000000,
    // Stored only: the object-reference members and the bit-field word carry these with 0x1.
    MetaReferenceMember = 0x800000,
    MetaBitFieldWord = 0x400000,
};

// Type-flag bits of a type-tree node (TypeTreeEntry::m_IsArray).
enum : uint8_t
{
    kTypeTreeNodeIsArray = 1,
    kTypeTreeNodeIsManagedReference = 2,
    kTypeTreeNodeIsManagedReferenceRegistry = 4,
    kTypeTreeNodeIsArrayOfRefs = 8,
};
