#pragma once
// The two-dimensional arrays of the path search (the map, its nodes, the node sets and the predecessor
// table): Width x Height elements stored with x as the outer index, element (x, y) at x * Height + y. An
// index outside either dimension raises IndexOutOfRangeException before anything changes.

#include "game/util/GameImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Generic.h"

#include <cstdint>
#include <cstring>

namespace Game
{
template <class T> class Array2D final : public Tarvik::Object
{
    TARVIK_CLASS_BODY(Array2D, Tarvik::Object)

public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<Array2D, T>(kGameImage, "Game", "Array2D`1", &Describe);
    }

    // Every element zero (absent for references); OverflowException for a negative dimension or too many
    // elements.
    Array2D(int32_t width, int32_t height)
        : m_items(Tarvik::Array<T>::New(width < 0 || height < 0 ? -1 : int64_t{width} * int64_t{height})),
          m_width(width), m_height(height)
    {
    }

    // The length of dimension 0 (the width) or 1 (the height); IndexOutOfRangeException for another.
    int32_t GetLength(int32_t dimension) const
    {
        if (dimension == 0)
            return m_width;
        if (dimension != 1)
            Tarvik::detail::ThrowIndexOutOfRange();
        return m_height;
    }
    int32_t get_Width() const { return m_width; }
    int32_t get_Height() const { return m_height; }

    T Get(int32_t x, int32_t y) const { return m_items->Items()[Index(x, y)]; }
    void Set(int32_t x, int32_t y, T value) { m_items->Items()[Index(x, y)] = value; }
    // Element (x, y) without the bounds check, for callers that checked the position already.
    T& At(int32_t x, int32_t y) { return m_items->Items()[x * m_height + y]; }

    // Every element back to zero.
    void Clear()
    {
        std::memset(static_cast<void*>(m_items->Items()), 0, sizeof(T) * static_cast<std::size_t>(m_items->Length()));
    }

    bool Contains(int32_t x, int32_t y) const
    {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(m_width) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(m_height);
    }
    void CheckPosition(int32_t x, int32_t y) const
    {
        if (!Contains(x, y))
            Tarvik::detail::ThrowIndexOutOfRange();
    }

    Tarvik::Array<T>* m_items = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;

private:
    int32_t Index(int32_t x, int32_t y) const
    {
        CheckPosition(x, y);
        return x * m_height + y;
    }

    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<Array2D> r(klass);
        r.template Constructor<int32_t, int32_t>();
        r.Field("items", &Array2D::m_items).Flags(Tarvik::FieldAttributes::Private);
        r.Field("width", &Array2D::m_width).Flags(Tarvik::FieldAttributes::Private);
        r.Field("height", &Array2D::m_height).Flags(Tarvik::FieldAttributes::Private);
        r.Method("GetLength", &Array2D::GetLength);
        r.Method("Get", &Array2D::Get);
        r.Method("Set", &Array2D::Set);
        r.Method("Clear", &Array2D::Clear);
    }
};
} // namespace Game
