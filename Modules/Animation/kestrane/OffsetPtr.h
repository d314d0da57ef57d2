#pragma once
// The pointer of every kestrane data block: the distance in bytes from the member itself to its target, 0 for
// null. A block whose references are all offset pointers can be byte-copied to any address and read in place.
// Copying one pointer member on its own would keep the distance and so point elsewhere: copy construction
// and assignment therefore read the source's target and point this member at it.
//
// An array is a uint32 count followed by an OffsetPtr to the first element (null when the count is 0); where
// two arrays share a count it stands once, before the first of the pointers.

#include <cstddef>
#include <cstdint>

namespace kestrane
{
template <class T> class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() : m_Data(0) {}
    OffsetPtr(const OffsetPtr& other) : m_Data(0) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    void Set(T* target)
    {
        m_Data =
            target != nullptr ? (int64_t)(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this)) : 0;
    }
    T* Get() const
    {
        return m_Data != 0 ? reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + (intptr_t)m_Data) : nullptr;
    }
    bool IsNull() const { return m_Data == 0; }
    explicit operator bool() const { return m_Data != 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }
    // The stored distance.
    int64_t GetOffset() const { return m_Data; }

private:
    int64_t m_Data;
};
} // namespace kestrane
