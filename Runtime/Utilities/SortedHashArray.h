#pragma once
// An array of keyed records that is filled in any order, sorted only when somebody looks something up, and that
// keeps a hash of all its keys, so that two arrays compare for equality by two words before anything walks them.
// Difference lists what one array has and the other lacks: GI builds an array of what the scene wants, compares it
// with what the GI kit holds and feeds the kit only the differences.
//
// Every element begins with a 16-byte key, read as two unsigned 64-bit words and ordered by the first, then the
// second; nothing after the key takes part in ordering, equality or hashing. Elements are plain data: they are
// copied as bytes. No lock, and no sharing between threads without the owner's lock: Find and GetHash may sort.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace sorted_hash_array
{
struct Key
{
    uint64_t first;
    uint64_t second;

    bool operator<(const Key& other) const
    {
        return first < other.first || (first == other.first && second < other.second);
    }
    bool operator==(const Key& other) const { return first == other.first && second == other.second; }
};

template <class T> Key KeyOf(const T& element)
{
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) >= 16, "an element begins with a 16-byte key");
    Key key;
    std::memcpy(&key, &element, sizeof(key));
    return key;
}

inline Key KeyOf(const Hash128& hash)
{
    return Key{hash.GetHalf(0), hash.GetHalf(1)};
}

// Up to this many keys RemoveKeys keeps its index buffer on the stack (under 2000 bytes).
constexpr size_t kStackIndexCount = 499;
} // namespace sorted_hash_array

template <class T> class SortedHashArray
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    explicit SortedHashArray(MemLabelId label = kMemDynamicArray) : m_Elements(label) {}
    ~SortedHashArray() { Clear(); }
    SortedHashArray(const SortedHashArray&) = delete;
    SortedHashArray& operator=(const SortedHashArray&) = delete;

    void Add(const T& element)
    {
        m_Elements.push_back(element);
        MarkChanged();
    }

    void Assign(const T* elements, size_t count)
    {
        m_Elements.reserve(count);
        m_Elements.assign(elements, elements + count);
        MarkChanged();
    }

    // Frees the storage (unless the array does not own it).
    void Clear()
    {
        m_Elements.clear_dealloc();
        MarkChanged();
    }

    // Ascending key order, one element per key (which of several with one key stays is not defined).
    void Sort()
    {
        if (!m_NeedsSort)
            return;
        if (m_Elements.size() >= 2)
        {
            using sorted_hash_array::KeyOf;
            std::sort(m_Elements.begin(), m_Elements.end(), [](const T& a, const T& b) { return KeyOf(a) < KeyOf(b); });
            T* last = std::unique(m_Elements.begin(), m_Elements.end(),
                                  [](const T& a, const T& b) { return KeyOf(a) == KeyOf(b); });
            m_Elements.resize_uninitialized(size_t(last - m_Elements.begin()));
        }
        m_NeedsSort = false;
    }

    // The element with the key, or end().
    T* Find(const Hash128& key) { return FindKey(sorted_hash_array::KeyOf(key)); }

    // Removes the element with the key by moving the last element into its place (the array is unsorted until
    // the next Sort); answers that position, or end() when the key is absent, which changes nothing.
    T* Remove(const Hash128& key)
    {
        T* found = Find(key);
        if (found == end())
            return found;
        if (m_Elements.size() > 1)
            *found = m_Elements.back();
        m_Elements.pop_back();
        MarkChanged();
        return found;
    }

    // Removes every element whose key is listed; a key listed twice removes its element once.
    void RemoveKeys(const Hash128* keys, size_t count)
    {
        uint32_t onStack[sorted_hash_array::kStackIndexCount];
        uint32_t* indices = onStack;
        // (undesirable) more keys than the stack buffer holds.
        if (count > sorted_hash_array::kStackIndexCount)
            indices = static_cast<uint32_t*>(
                AllocateWithLabel(count * sizeof(uint32_t), alignof(uint32_t), kMemTempAlloc, 0, __FILE__, __LINE__));
        // The first lookup sorts; nothing changes the array before the last.
        size_t found = 0;
        for (size_t i = 0; i < count; ++i)
        {
            T* element = Find(keys[i]);
            if (element != end())
                indices[found++] = uint32_t(element - begin());
        }
        if (found != 0)
        {
            std::sort(indices, indices + found);
            found = size_t(std::unique(indices, indices + found) - indices);
            // Highest first: the last element moved into a hole is never one still to be removed.
            for (size_t i = found; i-- > 0;)
            {
                m_Elements[indices[i]] = m_Elements.back();
                m_Elements.pop_back();
            }
            MarkChanged();
        }
        if (indices != onStack)
            FreeWithLabel(indices, kMemTempAlloc);
    }

    // The hash of the distinct keys in key order: SpookyHash V2 (128-bit) over each key's 16 bytes, chained from
    // (0, 0); (0, 0) for an empty array.
    Hash128 GetHash()
    {
        if (!m_HashStale)
            return m_Hash;
        Sort();
        Hash128 hash;
        for (const T& element : m_Elements)
            SpookyHash128(&element, 16, hash);
        m_Hash = hash;
        m_HashStale = false;
        return m_Hash;
    }

    size_t size() const { return m_Elements.size(); }
    bool empty() const { return m_Elements.empty(); }
    T* begin() { return m_Elements.begin(); }
    T* end() { return m_Elements.end(); }
    const T* begin() const { return m_Elements.begin(); }
    const T* end() const { return m_Elements.end(); }
    T& operator[](size_t i) { return m_Elements[i]; }
    const T& operator[](size_t i) const { return m_Elements[i]; }
    MemLabelId GetMemoryLabel() const { return m_Elements.get_memory_label(); }

    bool NeedsSort() const { return m_NeedsSort; }
    bool IsHashStale() const { return m_HashStale; }

private:
    void MarkChanged()
    {
        m_NeedsSort = true;
        m_HashStale = true;
    }

    T* FindKey(const sorted_hash_array::Key& key)
    {
        using sorted_hash_array::KeyOf;
        Sort();
        T* found =
            std::lower_bound(m_Elements.begin(), m_Elements.end(), key,
                             [](const T& element, const sorted_hash_array::Key& k) { return KeyOf(element) < k; });
        return found != end() && KeyOf(*found) == key ? found : end();
    }

    dynamic_array<T> m_Elements;
    bool m_NeedsSort = false;
    Hash128 m_Hash;
    bool m_HashStale = false;
};

// What Difference found: elements of the newer array that the older lacks, and the reverse.
template <class Older, class Newer> struct SortedHashArrayChanges
{
    explicit SortedHashArrayChanges(MemLabelId label = kMemTempAlloc) : added(label), removed(label) {}

    dynamic_array<Newer> added;
    dynamic_array<Older> removed;
};

// Appends to `changes` what `newer` has and `older` lacks (added) and the reverse (removed); answers how many
// entries it appended. Equal key hashes end it at once, leaving `changes` untouched.
template <class Older, class Newer>
size_t Difference(SortedHashArray<Older>& older, SortedHashArray<Newer>& newer,
                  SortedHashArrayChanges<Older, Newer>& changes)
{
    if (older.GetHash() == newer.GetHash())
        return 0;
    using sorted_hash_array::KeyOf;
    older.Sort();
    newer.Sort();
    const size_t addedBefore = changes.added.size(), removedBefore = changes.removed.size();
    const Older* o = older.begin();
    const Newer* n = newer.begin();
    while (o != older.end() && n != newer.end())
    {
        const sorted_hash_array::Key oldKey = KeyOf(*o), newKey = KeyOf(*n);
        if (oldKey == newKey)
        {
            ++o;
            ++n;
        }
        else if (oldKey < newKey)
            changes.removed.push_back(*o++);
        else
            changes.added.push_back(*n++);
    }
    for (; o != older.end(); ++o)
        changes.removed.push_back(*o);
    for (; n != newer.end(); ++n)
        changes.added.push_back(*n);
    return (changes.added.size() - addedBefore) + (changes.removed.size() - removedBefore);
}
