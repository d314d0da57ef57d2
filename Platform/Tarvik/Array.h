// Script arrays (one-dimensional, zero-based). Layout read by the engine: bounds pointer at offset 16
// (null: no multi-dimensional arrays here), element count at 24, elements from 32, packed at the
// element class's value size. Arrays of elements without references live in memory the collector
// does not scan.
//
// Array<T> is the typed view: T is a reference (Foo*, never Ref<Foo>) or a value type, written with
// the fixed-width integer names. Every array of one element class has the same C++ type, whoever
// creates it, so checked casts and sanitizers see the right dynamic type.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <type_traits>

namespace Tarvik
{

namespace detail
{
[[noreturn]] void ThrowIndexOutOfRange();
}

class ArrayBase : public Object
{
    TARVIK_CLASS(ArrayBase, Object)

public:
    static constexpr std::size_t kBoundsOffset = 16;
    static constexpr std::size_t kLengthOffset = 24;
    static constexpr std::size_t kDataOffset = 32;

    // A zero-filled array; OverflowException ("Arithmetic operation resulted in an overflow.") for a
    // negative length or one above 2147483647.
    static ArrayBase* New(Class* elementClass, int64_t length);
    // The same, from the array's own class record (an array class of rank 1).
    static ArrayBase* NewOfClass(Class* arrayClass, int64_t length);

    int32_t Length() const { return static_cast<int32_t>(m_length); }
    Class* ElementClass() const;
    void* Data() { return reinterpret_cast<char*>(this) + kDataOffset; }
    const void* Data() const { return reinterpret_cast<const char*>(this) + kDataOffset; }
    // No bounds check: data + elementSize * index.
    void* ElementAddress(int32_t elementSize, int64_t index)
    {
        return static_cast<char*>(Data()) + elementSize * index;
    }

    // Elements of reference arrays, bounds-checked.
    Object* GetRef(int32_t index) const;
    void SetRef(int32_t index, Object* value);

protected:
    void CheckIndex(int64_t index) const
    {
        if (static_cast<uint64_t>(index) >= m_length)
            detail::ThrowIndexOutOfRange();
    }

private:
    static ArrayBase* Make(Class* klass, Class* elementClass, int64_t length);

    void* m_bounds;
    uint64_t m_length;
};

static_assert(sizeof(ArrayBase) == 32);

namespace detail
{
// The C++ part of an empty array of one C++ element type; kept in the element class so arrays made
// by reflection get the same dynamic type as those made by Array<T>::New.
template <class A> Object* ConstructArray(void* memory)
{
    return ::new (memory) A(UninitTag{});
}
void SetArrayConstructor(Class* elementClass, Object* (*construct)(void*));
} // namespace detail

template <class T> class Array final : public ArrayBase
{
    static_assert(!detail::IsRef<T>::value, "array elements are plain pointers: Array<Foo*>");
    static_assert(!std::is_integral_v<T> || std::is_same_v<T, bool> || std::is_same_v<T, char16_t> ||
                      std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> ||
                      std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
                      std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>,
                  "use the fixed-width integer names for array elements");

    TARVIK_CLASS_BODY(Array, ArrayBase)

public:
    static Class* StaticClass()
    {
        static Class* const k = []
        {
            Class* element = ClassOf<T>();
            detail::SetArrayConstructor(element, &detail::ConstructArray<Array<T>>);
            Class* array = ArrayClassOf(element);
            detail::SetArrayConstructor(array, &detail::ConstructArray<Array<Array<T>*>>);
            return array;
        }();
        return k;
    }

    static Array* New(int64_t length) { return static_cast<Array*>(ArrayBase::NewOfClass(StaticClass(), length)); }

    T& operator[](int64_t index)
    {
        CheckIndex(index);
        return Items()[index];
    }
    const T& operator[](int64_t index) const
    {
        CheckIndex(index);
        return Items()[index];
    }

    T* Items() { return static_cast<T*>(Data()); }
    const T* Items() const { return static_cast<const T*>(Data()); }
    T* begin() { return Items(); }
    T* end() { return Items() + Length(); }
    const T* begin() const { return Items(); }
    const T* end() const { return Items() + Length(); }
};

} // namespace Tarvik
