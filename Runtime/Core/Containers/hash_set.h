#pragma once
// core::hash_set and core::hash_map: open addressing over a power-of-two bucket array. Each bucket holds a
// 32-bit hash word (0xFFFFFFFF empty, 0xFFFFFFFE deleted, else the key's hash with its two low bits cleared)
// and the entry. Probing visits home, home + 1, home + 3, home + 6 ... so a power-of-two table is covered.
// Live plus deleted buckets stay below two thirds of the table; a rehash keeps the size and the array when
// it only has to purge deleted buckets. An empty container points at one shared read-only bucket and allocates 64
// buckets on its first insert. Not thread-safe.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/HashFunctions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>

namespace core
{
namespace hash_detail
{
constexpr uint32_t kEmpty = 0xFFFFFFFF;
constexpr uint32_t kDeleted = 0xFFFFFFFE;
constexpr uint32_t kHashMask = ~3u;

// Shared bucket of every empty container: its hash word reads "empty" and it is never written.
extern const uint32_t g_EmptyBucket[128];

constexpr size_t LargestPowerOfTwoDividing(size_t n)
{
    return n & (~n + 1);
}

template <class Value> struct Bucket
{
    uint32_t hashWord;
    Value value;
};

struct IdentityKey
{
    template <class T> const T& operator()(const T& value) const { return value; }
};
struct PairFirstKey
{
    template <class T> const typename T::first_type& operator()(const T& value) const { return value.first; }
};
} // namespace hash_detail

template <class Value, class Key, class KeyOf, class Hasher, class KeyEqual> class hash_table
{
public:
    typedef hash_detail::Bucket<Value> bucket_type;
    static constexpr size_t kBucketUnit = hash_detail::LargestPowerOfTwoDividing(sizeof(bucket_type));
    static constexpr uint32_t kInitialBucketCount = 64;
    static_assert(sizeof(bucket_type) <= sizeof(hash_detail::g_EmptyBucket), "bucket larger than the shared empty one");

    template <class V, class B> class iterator_base
    {
    public:
        iterator_base() = default;
        iterator_base(B* bucket, B* end) : m_Bucket(bucket), m_End(end) { skip(); }
        template <class V2, class B2>
        iterator_base(const iterator_base<V2, B2>& other) : m_Bucket(other.m_Bucket), m_End(other.m_End)
        {
        }
        V& operator*() const { return m_Bucket->value; }
        V* operator->() const { return &m_Bucket->value; }
        iterator_base& operator++()
        {
            ++m_Bucket;
            skip();
            return *this;
        }
        iterator_base operator++(int)
        {
            iterator_base old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator_base& other) const { return m_Bucket == other.m_Bucket; }
        bool operator!=(const iterator_base& other) const { return m_Bucket != other.m_Bucket; }
        B* bucket() const { return m_Bucket; }

    private:
        template <class, class> friend class iterator_base;
        void skip()
        {
            while (m_Bucket < m_End && m_Bucket->hashWord >= hash_detail::kDeleted)
                ++m_Bucket;
        }
        B* m_Bucket = nullptr;
        B* m_End = nullptr;
    };
    typedef iterator_base<Value, bucket_type> iterator;
    typedef iterator_base<const Value, const bucket_type> const_iterator;

    explicit hash_table(MemLabelId label = kMemHashMap) : m_Label(label) {}
    hash_table(const hash_table& other) : m_Label(other.m_Label) { copy_from(other); }
    hash_table(hash_table&& other) noexcept : m_Label(other.m_Label) { swap(other); }
    ~hash_table() { release(); }

    hash_table& operator=(const hash_table& other)
    {
        if (this != &other)
        {
            release();
            reset_to_empty();
            copy_from(other);
        }
        return *this;
    }
    hash_table& operator=(hash_table&& other) noexcept
    {
        if (this != &other)
        {
            release();
            reset_to_empty();
            m_Label = other.m_Label;
            swap(other);
        }
        return *this;
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t bucket_count() const { return m_Mask / kBucketUnit + 1; }
    uint32_t free_count() const { return m_FreeCount; }
    MemLabelId get_memory_label() const { return m_Label; }

    iterator begin() { return iterator(m_Buckets, buckets_end()); }
    iterator end() { return iterator(buckets_end(), buckets_end()); }
    const_iterator begin() const { return const_iterator(m_Buckets, buckets_end()); }
    const_iterator end() const { return const_iterator(buckets_end(), buckets_end()); }

    // Room for count entries in all without another rehash: a batch of inserts grows the table once.
    void reserve(size_t count)
    {
        if (count <= m_Size || count - m_Size <= m_FreeCount)
            return;
        size_t n = m_Buckets == shared_empty() ? kInitialBucketCount : bucket_count();
        while (load_limit(n) < count)
            n *= 2;
        rehash_to(n);
    }

    // Asks the cache for the key's home bucket: a batch of inserts or lookups into a large table prefetches
    // a few keys ahead instead of waiting on memory for each one.
    void prefetch(const Key& key) const
    {
        __builtin_prefetch(m_Buckets + home_index(Hasher()(key) & hash_detail::kHashMask), 1);
    }

    iterator find(const Key& key) { return iterator(find_bucket(key), buckets_end()); }
    const_iterator find(const Key& key) const
    {
        return const_iterator(const_cast<hash_table*>(this)->find_bucket(key), buckets_end());
    }
    bool contains(const Key& key) const { return const_cast<hash_table*>(this)->find_bucket(key) != buckets_end(); }
    size_t count(const Key& key) const { return contains(key) ? 1 : 0; }

    template <class... Args> std::pair<iterator, bool> emplace_with_key(const Key& key, Args&&... args)
    {
        if (m_FreeCount == 0)
            rehash();
        uint32_t hash = Hasher()(key) & hash_detail::kHashMask;
        size_t n = bucket_count();
        size_t index = home_index(hash);
        bucket_type* firstFree = nullptr;
        for (size_t step = 1;; ++step)
        {
            bucket_type* bucket = m_Buckets + index;
            if (bucket->hashWord == hash && KeyEqual()(KeyOf()(bucket->value), key))
                return {iterator(bucket, buckets_end()), false};
            if (bucket->hashWord == hash_detail::kEmpty)
            {
                if (!firstFree)
                {
                    firstFree = bucket;
                    --m_FreeCount;
                }
                break;
            }
            if (bucket->hashWord == hash_detail::kDeleted && !firstFree)
                firstFree = bucket;
            index = (index + step) & (n - 1);
        }
        new (&firstFree->value) Value(std::forward<Args>(args)...);
        firstFree->hashWord = hash;
        ++m_Size;
        return {iterator(firstFree, buckets_end()), true};
    }

    void erase(iterator position)
    {
        bucket_type* bucket = position.bucket();
        bucket->value.~Value();
        bucket->hashWord = hash_detail::kDeleted;
        --m_Size;
    }
    size_t erase(const Key& key)
    {
        bucket_type* bucket = find_bucket(key);
        if (bucket == buckets_end())
            return 0;
        erase(iterator(bucket, buckets_end()));
        return 1;
    }

    // Removes every entry and keeps the bucket array.
    void clear()
    {
        if (m_Buckets == shared_empty())
            return;
        destroy_entries();
        size_t n = bucket_count();
        for (size_t i = 0; i < n; ++i)
            m_Buckets[i].hashWord = hash_detail::kEmpty;
        m_Size = 0;
        m_FreeCount = load_limit(n);
    }
    // Removes every entry and frees the bucket array.
    void clear_dealloc()
    {
        release();
        reset_to_empty();
    }

    void swap(hash_table& other)
    {
        std::swap(m_Buckets, other.m_Buckets);
        std::swap(m_Mask, other.m_Mask);
        std::swap(m_Size, other.m_Size);
        std::swap(m_FreeCount, other.m_FreeCount);
        std::swap(m_Label, other.m_Label);
    }

private:
    static bucket_type* shared_empty() { return (bucket_type*)(void*)hash_detail::g_EmptyBucket; }
    static uint32_t load_limit(size_t n) { return (uint32_t)(2 * n / 3); }
    bucket_type* buckets_end() const { return m_Buckets + bucket_count(); }
    size_t home_index(uint32_t hash) const { return (hash & m_Mask) / kBucketUnit; }

    bucket_type* find_bucket(const Key& key)
    {
        uint32_t hash = Hasher()(key) & hash_detail::kHashMask;
        size_t n = bucket_count();
        size_t index = home_index(hash);
        for (size_t step = 1;; ++step)
        {
            bucket_type* bucket = m_Buckets + index;
            if (bucket->hashWord == hash && KeyEqual()(KeyOf()(bucket->value), key))
                return bucket;
            if (bucket->hashWord == hash_detail::kEmpty)
                return buckets_end();
            index = (index + step) & (n - 1);
        }
    }

    static bucket_type* allocate_buckets(size_t n, MemLabelId label)
    {
        bucket_type* buckets = (bucket_type*)AllocateWithLabel(n * sizeof(bucket_type), alignof(bucket_type), label, 0,
                                                               __FILE__, __LINE__);
        for (size_t i = 0; i < n; ++i)
            buckets[i].hashWord = hash_detail::kEmpty;
        return buckets;
    }

    // Places a live entry into the first empty bucket of its probe sequence; the hash word moves with it.
    static void place(bucket_type* buckets, size_t n, uint32_t hash, Value&& value)
    {
        size_t index = (hash & ((n - 1) * kBucketUnit)) / kBucketUnit;
        for (size_t step = 1; buckets[index].hashWord != hash_detail::kEmpty; ++step)
            index = (index + step) & (n - 1);
        new (&buckets[index].value) Value(std::move(value));
        buckets[index].hashWord = hash;
    }

    void rehash()
    {
        size_t n = bucket_count();
        size_t newCount;
        if (m_Buckets == shared_empty())
            newCount = kInitialBucketCount;
        else if (2 * m_Size < load_limit(n))
            newCount = n;
        else
            newCount = 2 * n;
        rehash_to(newCount);
    }

    void rehash_to(size_t newCount)
    {
        size_t n = bucket_count();
        if (newCount == n && m_Buckets != shared_empty())
        {
            purge_in_place();
            return;
        }
        bucket_type* buckets = allocate_buckets(newCount, m_Label);
        if (m_Buckets != shared_empty())
        {
            for (size_t i = 0; i < n; ++i)
            {
                bucket_type& old = m_Buckets[i];
                if (old.hashWord < hash_detail::kDeleted)
                {
                    place(buckets, newCount, old.hashWord, std::move(old.value));
                    old.value.~Value();
                }
            }
            FreeWithLabel(m_Buckets, m_Label);
        }
        m_Buckets = buckets;
        m_Mask = (uint32_t)((newCount - 1) * kBucketUnit);
        m_FreeCount = load_limit(newCount) - (uint32_t)m_Size;
    }

    // Drops deleted buckets within the same array: a large table emptied by erases is refilled without
    // fresh memory. Live entries are marked pending, then each moves to the first bucket of its probe
    // sequence that holds no placed entry, swapping with a pending entry found there. Placed entries
    // never move again, so every bucket a lookup passes before reaching an entry stays occupied.
    void purge_in_place()
    {
        const size_t n = bucket_count();
        if (m_Size <= n / kSparseSurvivorShare)
        {
            purge_sparse();
            return;
        }
        for (size_t i = 0; i < n; ++i)
        {
            uint32_t& word = m_Buckets[i].hashWord;
            if (word == hash_detail::kDeleted)
                word = hash_detail::kEmpty;
            else if (word != hash_detail::kEmpty)
                word |= kPending;
        }
        for (size_t i = 0; i < n; ++i)
        {
            while (is_pending(m_Buckets[i].hashWord))
            {
                const uint32_t hash = m_Buckets[i].hashWord & hash_detail::kHashMask;
                size_t index = (hash & ((n - 1) * kBucketUnit)) / kBucketUnit;
                for (size_t step = 1; m_Buckets[index].hashWord != hash_detail::kEmpty &&
                                      !is_pending(m_Buckets[index].hashWord);
                     ++step)
                    index = (index + step) & (n - 1);
                bucket_type& from = m_Buckets[i];
                bucket_type& to = m_Buckets[index];
                if (index == i)
                    from.hashWord = hash;
                else if (to.hashWord == hash_detail::kEmpty)
                {
                    new (&to.value) Value(std::move(from.value));
                    from.value.~Value();
                    to.hashWord = hash;
                    from.hashWord = hash_detail::kEmpty;
                }
                else
                {
                    // The pending entry found there comes here and is placed on the next turn.
                    Value displaced(std::move(to.value));
                    to.value.~Value();
                    new (&to.value) Value(std::move(from.value));
                    from.value.~Value();
                    new (&from.value) Value(std::move(displaced));
                    from.hashWord = to.hashWord;
                    to.hashWord = hash;
                }
            }
        }
        m_FreeCount = load_limit(n) - (uint32_t)m_Size;
    }
    // Few survivors (a table emptied by a mass unload): they are moved aside in the one pass that clears
    // the array and placed again, instead of a marking pass and a placing pass over every bucket.
    static constexpr size_t kSparseSurvivorShare = 8;
    void purge_sparse()
    {
        const size_t n = bucket_count();
        bucket_type* kept = m_Size == 0
                                ? nullptr
                                : (bucket_type*)AllocateWithLabel(m_Size * sizeof(bucket_type), alignof(bucket_type),
                                                                  m_Label, 0, __FILE__, __LINE__);
        size_t keptCount = 0;
        for (size_t i = 0; i < n; ++i)
        {
            bucket_type& bucket = m_Buckets[i];
            if (bucket.hashWord < hash_detail::kDeleted)
            {
                new (&kept[keptCount].value) Value(std::move(bucket.value));
                bucket.value.~Value();
                kept[keptCount++].hashWord = bucket.hashWord;
            }
            bucket.hashWord = hash_detail::kEmpty;
        }
        for (size_t k = 0; k < keptCount; ++k)
        {
            place(m_Buckets, n, kept[k].hashWord, std::move(kept[k].value));
            kept[k].value.~Value();
        }
        if (kept != nullptr)
            FreeWithLabel(kept, m_Label);
        m_FreeCount = load_limit(n) - (uint32_t)m_Size;
    }
    static constexpr uint32_t kPending = 1;
    static bool is_pending(uint32_t word) { return word != hash_detail::kEmpty && (word & kPending) != 0; }

    void copy_from(const hash_table& other)
    {
        if (other.m_Size == 0)
            return;
        size_t n = 1;
        while (n < (3 * other.m_Size + 1) / 2)
            n *= 2;
        m_Buckets = allocate_buckets(n, m_Label);
        m_Mask = (uint32_t)((n - 1) * kBucketUnit);
        for (const Value& value : other)
        {
            uint32_t hash = Hasher()(KeyOf()(value)) & hash_detail::kHashMask;
            Value copy(value);
            place(m_Buckets, n, hash, std::move(copy));
        }
        m_Size = other.m_Size;
        m_FreeCount = load_limit(n) > m_Size ? load_limit(n) - (uint32_t)m_Size : 0;
    }

    void destroy_entries()
    {
        size_t n = bucket_count();
        for (size_t i = 0; i < n; ++i)
        {
            if (m_Buckets[i].hashWord < hash_detail::kDeleted)
                m_Buckets[i].value.~Value();
        }
    }
    void release()
    {
        if (m_Buckets == shared_empty())
            return;
        destroy_entries();
        FreeWithLabel(m_Buckets, m_Label);
    }
    void reset_to_empty()
    {
        m_Buckets = shared_empty();
        m_Mask = 0;
        m_Size = 0;
        m_FreeCount = 0;
    }

    bucket_type* m_Buckets = shared_empty();
    uint32_t m_Mask = 0;
    uint32_t m_Size = 0;
    uint32_t m_FreeCount = 0;
    MemLabelId m_Label;
};

template <class Key, class Hasher = core::hash<Key>, class KeyEqual = std::equal_to<Key>>
class hash_set : public hash_table<Key, Key, hash_detail::IdentityKey, Hasher, KeyEqual>
{
    typedef hash_table<Key, Key, hash_detail::IdentityKey, Hasher, KeyEqual> base;

public:
    using base::base;
    std::pair<typename base::iterator, bool> insert(const Key& key) { return base::emplace_with_key(key, key); }
};
} // namespace core
