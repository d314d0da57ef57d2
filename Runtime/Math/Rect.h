/*
 * Holds a rectangle as four plain numbers, for float or int32_t, and passes them to a transfer
 * object in a fixed order under fixed names.
 */
#pragma once
// An axis-aligned rectangle: lower-left corner and size. Stored as "Rectf" (version 2) or "RectInt".

#include <cstdint>
#include <type_traits>

template <class T> struct RectT
{
    T x, y, width, height;

    // Leaves the fields uninitialised in a plain declaration.
    RectT() = default;
    constexpr RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    // Compares exactly, so a NaN field makes a rectangle unequal to itself.
    bool operator==(const RectT& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const RectT& o) const { return !(*this == o); }

    static const char* GetTypeString() { return std::is_same_v<T, float> ? "Rectf" : "RectInt"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<T, float>)
            transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

typedef RectT<float> Rectf;
typedef RectT<int32_t> RectInt;
