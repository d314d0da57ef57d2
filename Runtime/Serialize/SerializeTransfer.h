#pragma once
// Everything a persistent class's .cpp needs to define its transfer entries: the five passes, and the
// macro that defines the entries declared by ZORVA_DECLARE_TRANSFER_ENTRIES.
//
//   // Player.h
//   class Player : public Behaviour
//   {
//       ZORVA_DECLARE_OBJECT(Player, Behaviour)
//       ZORVA_DECLARE_TRANSFER_ENTRIES()
//       ...
//   };
//   // Player.cpp
//   template <class TransferFunction> void Player::Transfer(TransferFunction& transfer)
//   {
//       Super::Transfer(transfer);
//       transfer.Transfer(m_Speed, "m_Speed");
//   }
//   ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Player)
//
// A class without fields of its own declares no entries (its base's entries serve it) but still defines
// Transfer as its base's and instantiates it with ZORVA_INSTANTIATE_TRANSFER, for its derived classes.

#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

// Instantiates a class's Transfer for the five passes in its own .cpp, where derived classes find it.
#define ZORVA_INSTANTIATE_TRANSFER(Class)                                                                              \
    template void Class::Transfer(FastBinaryWrite&);                                                                   \
    template void Class::Transfer(FastBinaryRead&);                                                                    \
    template void Class::Transfer(ReferenceRemapTransfer&);                                                            \
    template void Class::Transfer(TypeTreeBuilder&);                                                                   \
    template void Class::Transfer(SafeBinaryRead&);

#define ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Class)                                                                        \
    ZORVA_INSTANTIATE_TRANSFER(Class)                                                                                  \
    void Class::TransferFastBinaryWrite(FastBinaryWrite& transfer)                                                     \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::TransferFastBinaryRead(FastBinaryRead& transfer)                                                       \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::TransferRemapPPtr(ReferenceRemapTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::TransferTypeTree(TypeTreeBuilder& transfer)                                                            \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::TransferSafeBinaryRead(SafeBinaryRead& transfer)                                                       \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }

// Fast write of an object's fields into a byte array (replacing its contents).
void WriteObjectToArray(Object& object, dynamic_array<uint8_t>& bytes,
                        TransferInstructionFlags flags = kNoTransferInstructionFlags);
// Fast read of an object's fields from [position, position + size) of a cache. Answers the final
// position (SIZE_MAX after an out-of-range read); the caller compares it with position + size.
size_t ReadObjectFast(Object& object, CacheReaderBase& cache, size_t position, size_t size,
                      TransferInstructionFlags flags = kNoTransferInstructionFlags);
