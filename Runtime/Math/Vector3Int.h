#pragma once
// Two and three consecutive 32-bit integers: the stored form of the integer vectors ("int2_storage",
// "int3_storage"), written in one line by the text passes.

#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <cstdint>

struct Vector2Int
{
    int32_t x, y;

    static const char* GetTypeString() { return "int2_storage"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(MetaInlineStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct Vector3Int
{
    int32_t x, y, z;

    // Left uninitialised by default, as the stored records are; Vector3Int{} is all zero.
    Vector3Int() = default;
    constexpr Vector3Int(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}

    static const char* GetTypeString() { return "int3_storage"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(MetaInlineStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};
