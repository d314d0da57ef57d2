#pragma once
// dynamic_array: the engine's growable array. It remembers its memory label and allocates and frees under
// it; it may also wrap memory it does not own (borrowed), which it never frees and copies out of as soon as
// it has to grow. Elements are moved with byte copies, so element types must not depend on their own
// address; constructors and destructors run only in the typed operations below.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

struct dynamic_array_data
{
    void* m_Data = nullptr;
    MemLabelId m_Label;
    size_t m_Size = 0;
    // Capacity shifted left by one; bit 0 set when the memory is borrowed.
    size_t m_CapacityWord = 0;
};

// The untyped storage routines that every element type shares.
namespace dynamic_array_storage
{
// New capacity 2 * capacity, or 1 when it is 0.
void grow(dynamic_array_data& array, size_t elementSize, size_t alignment);
// New capacity count when exact or when count >= 2 * capacity, else 2 * capacity.
void reserve(dynamic_array_data& array, size_t count, bool exact, size_t elementSize, size_t alignment);
void set_capacity(dynamic_array_data& array, size_t capacity, size_t elementSize, size_t alignment);
void swap(dynamic_array_data& a, dynamic_array_data& b);
} // namespace dynamic_array_storage

template <class T, size_t Alignment = alignof(T)> class dynamic_array : private dynamic_array_data
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    explicit dynamic_array(MemLabelId label = kMemDynamicArray) { m_Label = label; }
    // count uninitialised elements for plain data, default-constructed ones otherwise.
    dynamic_array(size_t count, MemLabelId label) : dynamic_array(label)
    {
        set_capacity(count);
        m_Size = count;
        construct_range(data(), count);
    }
    dynamic_array(size_t count, const T& value, MemLabelId label) : dynamic_array(label)
    {
        set_capacity(count);
        for (size_t i = 0; i < count; ++i)
            new (data() + i) T(value);
        m_Size = count;
    }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = kMemDynamicArray) : dynamic_array(label)
    {
        assign(values.begin(), values.end());
    }
    // A copy keeps the source's label.
    dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label)
    {
        set_capacity(other.size());
        copy_construct(data(), other.data(), other.size());
        m_Size = other.size();
    }
    dynamic_array(dynamic_array&& other) noexcept : dynamic_array(other.m_Label) { swap(other); }
    ~dynamic_array() { clear_dealloc(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            m_Label = other.m_Label;
            swap(other);
        }
        return *this;
    }

    void assign(const T* first, const T* last)
    {
        size_t count = (size_t)(last - first);
        destroy_range(data(), m_Size);
        m_Size = 0;
        if (capacity() < count || !owns_data())
            reserve_exact(count);
        copy_construct(data(), first, count);
        m_Size = count;
    }

    // Points the array at memory it does not own; it will never free it.
    void assign_external(T* first, T* last)
    {
        clear_dealloc();
        m_Data = first;
        m_Size = (size_t)(last - first);
        m_CapacityWord = (m_Size << 1) | 1;
    }

    T* data() { return static_cast<T*>(m_Data); }
    const T* data() const { return static_cast<const T*>(m_Data); }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_CapacityWord >> 1; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return (m_CapacityWord & 1) == 0; }
    MemLabelId get_memory_label() const { return m_Label; }
    // Only while nothing is allocated: the storage is freed under the label it was taken with.
    void set_memory_label(MemLabelId label)
    {
        if (!m_Data)
            m_Label = label;
    }

    T* begin() { return data(); }
    T* end() { return data() + m_Size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_Size; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[m_Size - 1]; }
    const T& back() const { return data()[m_Size - 1]; }

    void push_back(const T& value)
    {
        if (m_Size + 1 > capacity() || !owns_data())
        {
            // The value may live inside this array: copy it before the storage moves.
            T copy(value);
            grow();
            new (data() + m_Size) T(std::move(copy));
        }
        else
            new (data() + m_Size) T(value);
        ++m_Size;
    }
    void push_back(T&& value)
    {
        if (m_Size + 1 > capacity() || !owns_data())
        {
            T moved(std::move(value));
            grow();
            new (data() + m_Size) T(std::move(moved));
        }
        else
            new (data() + m_Size) T(std::move(value));
        ++m_Size;
    }
    template <class... Args> T& emplace_back(Args&&... args)
    {
        if (m_Size + 1 > capacity() || !owns_data())
            grow();
        T* slot = new (data() + m_Size) T(std::forward<Args>(args)...);
        ++m_Size;
        return *slot;
    }
    void pop_back()
    {
        --m_Size;
        data()[m_Size].~T();
    }

    T* insert(T* position, const T& value)
    {
        size_t index = (size_t)(position - data());
        T copy(value);
        if (m_Size + 1 > capacity() || !owns_data())
            grow();
        memmove((void*)(data() + index + 1), (void*)(data() + index), (m_Size - index) * sizeof(T));
        new (data() + index) T(std::move(copy));
        ++m_Size;
        return data() + index;
    }
    T* erase(T* position) { return erase(position, position + 1); }
    T* erase(T* first, T* last)
    {
        size_t index = (size_t)(first - data());
        size_t count = (size_t)(last - first);
        // An empty range may come with no storage at all: nothing to move.
        if (count == 0)
            return first;
        if (!owns_data())
            reserve_exact(capacity());
        destroy_range(data() + index, count);
        memmove((void*)(data() + index), (void*)(data() + index + count), (m_Size - index - count) * sizeof(T));
        m_Size -= count;
        return data() + index;
    }

    // New elements get the value; shrinking only lowers the size.
    void resize_initialized(size_t count, const T& value = T(), bool exact = false)
    {
        if (count > capacity() || (!owns_data() && count > m_Size))
            reserve_storage(count, exact);
        for (size_t i = m_Size; i < count; ++i)
            new (data() + i) T(value);
        if (count < m_Size)
            destroy_range(data() + count, m_Size - count);
        m_Size = count;
    }
    void resize(size_t count) { resize_initialized(count); }
    void resize_uninitialized(size_t count, bool exact = false)
    {
        static_assert(std::is_trivially_destructible<T>::value, "only plain data may stay uninitialised");
        if (count > capacity() || (!owns_data() && count > m_Size))
            reserve_storage(count, exact);
        m_Size = count;
    }

    void reserve(size_t count, bool exact = true)
    {
        if (count > capacity())
            reserve_storage(count, exact);
    }
    void shrink_to_fit() { set_capacity(m_Size); }

    void clear()
    {
        destroy_range(data(), m_Size);
        m_Size = 0;
    }
    void clear_dealloc()
    {
        destroy_range(data(), m_Size);
        if (m_Data && owns_data())
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
        m_Size = 0;
        m_CapacityWord = 0;
    }

    void swap(dynamic_array& other) { dynamic_array_storage::swap(*this, other); }

    bool operator==(const dynamic_array& other) const
    {
        if (m_Size != other.m_Size)
            return false;
        for (size_t i = 0; i < m_Size; ++i)
        {
            if (!(data()[i] == other.data()[i]))
                return false;
        }
        return true;
    }
    bool operator!=(const dynamic_array& other) const { return !(*this == other); }

private:
    static constexpr size_t kAlignment = Alignment < alignof(T) ? alignof(T) : Alignment;

    void grow() { dynamic_array_storage::grow(*this, sizeof(T), kAlignment); }
    void reserve_storage(size_t count, bool exact)
    {
        dynamic_array_storage::reserve(*this, count, exact, sizeof(T), kAlignment);
    }
    void reserve_exact(size_t count) { reserve_storage(count, true); }
    void set_capacity(size_t count) { dynamic_array_storage::set_capacity(*this, count, sizeof(T), kAlignment); }

    static void construct_range(T* first, size_t count)
    {
        if (!std::is_trivially_default_constructible<T>::value)
        {
            for (size_t i = 0; i < count; ++i)
                new (first + i) T();
        }
    }
    static void copy_construct(T* destination, const T* source, size_t count)
    {
        if (std::is_trivially_copyable<T>::value)
        {
            if (count)
                memcpy((void*)destination, (const void*)source, count * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
                new (destination + i) T(source[i]);
        }
    }
    static void destroy_range(T* first, size_t count)
    {
        if (!std::is_trivially_destructible<T>::value)
        {
            for (size_t i = 0; i < count; ++i)
                first[i].~T();
        }
    }
};
