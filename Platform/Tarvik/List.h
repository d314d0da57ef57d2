// System.Collections.Generic.List`1: a growable array in collector memory. Layout read and written
// in place by the engine: the items array at offset 16, the count at 24, the version at 28 (every
// change adds one). The items array is never null.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/Equality.h"
#include "Tarvik/Registration.h"

#include <cstdint>
#include <cstring>

namespace Tarvik
{

namespace detail
{
// The three throwing helpers are noreturn, and callers rely on it: CheckIndex is followed directly
// by the array access, and AddRange reads the other list right after its null test.
Class* ListDefinition();
[[noreturn]] void ThrowArgumentOutOfRange(const char* paramName);
[[noreturn]] void ThrowArgumentNull(const char* paramName);
[[noreturn]] void ThrowInvalidOperation(const char* message);
} // namespace detail

// Keeps 0 <= m_size <= m_items->Length(). Items are shifted and copied as raw bytes, so T must be
// a type that can be moved bitwise, such as a number, a plain value or an object pointer.
template <class T> class List final : public Object
{
    TARVIK_CLASS_BODY(List, Object)

public:
    // These offsets restate the field order below: the 8-byte pointer after the 16-byte header,
    // then two 4-byte integers (16, 24, 28). Moving or adding a field means changing both
    // together.
    static constexpr std::size_t kItemsOffset = 16;
    static constexpr std::size_t kSizeOffset = 24;
    static constexpr std::size_t kVersionOffset = 28;

    // One class record per T, built on the first call and kept in the function's static; Describe
    // then supplies its constructor and fields.
    static Class* StaticClass()
    {
        static Class* const k =
            detail::DefineGenericInstance<List>(detail::ListDefinition(), {ClassOf<T>()}, &Describe);
        return k;
    }

    // Allocates no array of its own: the shared empty array has length 0, equal to the count, so
    // the first Add goes through Grow before it writes anything.
    List() : m_items(EmptyItems()) {}
    explicit List(int32_t capacity)
    {
        if (capacity < 0)
            detail::ThrowArgumentOutOfRange("capacity");
        m_items = capacity == 0 ? EmptyItems() : Array<T>::New(capacity);
    }

    int32_t Count() const { return m_size; }
    int32_t Capacity() const { return m_items->Length(); }
    Array<T>* Items() const { return m_items; }

    // Bounds-checked against the count: ArgumentOutOfRangeException.
    T& operator[](int32_t index)
    {
        // Writing through the returned reference leaves m_version alone, so replacing an item does
        // not end a running iteration.
        CheckIndex(index);
        return m_items->Items()[index];
    }
    const T& operator[](int32_t index) const
    {
        CheckIndex(index);
        return m_items->Items()[index];
    }

    void Add(const T& item)
    {
        if (m_size == m_items->Length())
            Grow(m_size + 1);
        m_items->Items()[m_size++] = item;
        ++m_version;
    }

    // Appends the items of another list in order, with one growth at most.
    void AddRange(const List* other)
    {
        if (other == nullptr)
            detail::ThrowArgumentNull("collection");
        // Read before any growth, so a list can be added to itself: with 3 items, count stays 3
        // and the first 3 slots are copied behind themselves. An empty source returns without
        // touching the version.
        const int32_t count = other->m_size;
        if (count == 0)
            return;
        // Compares the free room with the count instead of adding first; Grow is then asked once
        // for the full total.
        if (m_items->Length() - m_size < count)
            Grow(m_size + count);
        std::memmove(static_cast<void*>(m_items->Items() + m_size), static_cast<const void*>(other->m_items->Items()),
                     sizeof(T) * static_cast<std::size_t>(count));
        m_size += count;
        ++m_version;
    }

    void Insert(int32_t index, const T& item)
    {
        // The unsigned comparison also refuses negative indices, which become very large. An index
        // equal to the count is allowed and appends, with zero bytes moved.
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(m_size))
            detail::ThrowArgumentOutOfRange("index");
        if (m_size == m_items->Length())
            Grow(m_size + 1);
        T* items = m_items->Items();
        // Source and destination overlap, hence memmove. With 5 items and index 2, items 2 to 4
        // move to slots 3 to 5.
        std::memmove(static_cast<void*>(items + index + 1), static_cast<const void*>(items + index),
                     sizeof(T) * static_cast<std::size_t>(m_size - index));
        items[index] = item;
        ++m_size;
        ++m_version;
    }

    void RemoveAt(int32_t index)
    {
        CheckIndex(index);
        T* items = m_items->Items();
        // Closes the gap: with 5 items and index 1, the 3 items after it move down one slot.
        // Removing the last item moves nothing.
        std::memmove(static_cast<void*>(items + index), static_cast<const void*>(items + index + 1),
                     sizeof(T) * static_cast<std::size_t>(m_size - index - 1));
        --m_size;
        items[m_size] = T{}; // drop the reference so the collector can take it
        ++m_version;
    }

    // Removes the first equal item only, and leaves the version unchanged when there is none.
    bool Remove(const T& item)
    {
        int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }

    // Keeps the array and its capacity. The used slots are zeroed so that the collector no longer
    // finds references in them; the version rises even for an empty list.
    void Clear()
    {
        std::memset(static_cast<void*>(m_items->Items()), 0, sizeof(T) * static_cast<std::size_t>(m_size));
        m_size = 0;
        ++m_version;
    }

    int32_t IndexOf(const T& item) const
    {
        const T* items = m_items->Items();
        for (int32_t i = 0; i < m_size; ++i)
        {
            if (EqualityComparer<T>::Equals(items[i], item))
                return i;
        }
        return -1;
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    // The copy is exactly as long as the count, not the capacity, and later changes to the list's
    // slots do not reach it.
    Array<T>* ToArray() const
    {
        Array<T>* copy = Array<T>::New(m_size);
        std::memcpy(static_cast<void*>(copy->Items()), static_cast<const void*>(m_items->Items()),
                    sizeof(T) * static_cast<std::size_t>(m_size));
        return copy;
    }

    // Iteration raises InvalidOperationException when the list changes underneath.
    class Iterator
    {
    public:
        // Remembers the version at creation; each step compares it with the list's current one.
        Iterator(const List* list, int32_t index) : m_list(list), m_index(index), m_version(list->m_version) {}
        T& operator*() const
        {
            Check();
            return m_list->m_items->Items()[m_index];
        }
        Iterator& operator++()
        {
            Check();
            ++m_index;
            return *this;
        }
        // Checks as well, so a loop notices a change at its end test. A body that changes the list
        // and leaves the loop at once raises nothing.
        bool operator!=(const Iterator& other) const
        {
            Check();
            return m_index != other.m_index;
        }

    private:
        void Check() const
        {
            if (m_list->m_version != m_version)
                detail::ThrowInvalidOperation("Collection was modified; enumeration operation may not execute.");
        }
        const List* m_list;
        int32_t m_index;
        int32_t m_version;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_size); }

    // Fields, in layout order ("_items", "_size", "_version").
    Array<T>* m_items = nullptr;
    int32_t m_size = 0;
    int32_t m_version = 0;

private:
    // One zero-length array per T, shared by every empty list of that type. Nothing is stored in
    // it, since a write needs a length above the count.
    static Array<T>* EmptyItems()
    {
        static Array<T>* const empty = Array<T>::New(0); // static data: seen by the collector
        return empty;
    }

    void CheckIndex(int32_t index) const
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_size))
            detail::ThrowArgumentOutOfRange("index");
    }

    // Doubles the length, starting from 4, or takes the minimum when that is larger: a full list
    // of 4 that receives 10 more asks for 14, and 8 would not do. Leaves m_version to the caller.
    void Grow(int32_t minimum)
    {
        int32_t capacity = m_items->Length() == 0 ? 4 : m_items->Length() * 2;
        if (capacity < minimum)
            capacity = minimum;
        Array<T>* items = Array<T>::New(capacity);
        std::memcpy(static_cast<void*>(items->Items()), static_cast<const void*>(m_items->Items()),
                    sizeof(T) * static_cast<std::size_t>(m_size));
        // References and pointers taken from the old array still point there, so writes through
        // them no longer reach the list.
        m_items = items;
    }

    // Registers the fields under the names given here and only the parameterless constructor; the
    // one taking a capacity is not registered.
    static void Describe(Class* klass)
    {
        ClassBuilder<List> r(klass);
        r.template Constructor<>();
        r.Field("_items", &List::m_items).Flags(FieldAttributes::Private);
        r.Field("_size", &List::m_size).Flags(FieldAttributes::Private);
        r.Field("_version", &List::m_version).Flags(FieldAttributes::Private);
    }
};

} // namespace Tarvik
