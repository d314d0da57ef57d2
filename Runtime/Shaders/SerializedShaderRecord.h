#pragma once
// What the stored records of a shader's serialized form share: their traits (no object references, so the
// reference-remapping pass passes them by) and the stored forms of narrow members.

#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

template <class T> struct SerializeTraitsForShaderRecord
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

// A 32-bit member stored as one signed byte: read sign-extended, written as its low byte.
template <class TransferFunction> void TransferAsSInt8(TransferFunction& transfer, int32_t& value, const char* name)
{
    int8_t stored = (int8_t)value;
    transfer.Transfer(stored, name);
    if (transfer.IsReading())
        value = stored;
}

// A one-byte member stored as a signed byte: the byte as it is.
template <class TransferFunction> void TransferAsSInt8(TransferFunction& transfer, uint8_t& value, const char* name)
{
    int8_t stored = (int8_t)value;
    transfer.Transfer(stored, name);
    if (transfer.IsReading())
        value = (uint8_t)stored;
}

// A flag stored as "bool": any stored byte other than 0 reads as true.
template <class TransferFunction> void TransferStoredBool(TransferFunction& transfer, bool& value, const char* name)
{
    uint8_t stored = value ? 1 : 0;
    transfer.TransferWithTypeString(stored, name, "bool");
    if (transfer.IsReading())
        value = stored != 0;
}
