// System.Collections.Generic.Dictionary`2: a hash map whose storage lives in collector memory, so
// keys and values that are script references stay visible to the collector.
#pragma once

#include "Tarvik/Equality.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <cstdint>
#include <vector>

namespace Tarvik
{

// What code that knows a dictionary only by its class (readers and writers of script data) needs: the count,
// adding or replacing an entry and visiting the entries in order. Keys and values are passed by address, as
// values of the dictionary's key and value classes.
struct DictionaryOps
{
    int32_t (*count)(Object* dictionary);
    void (*set)(Object* dictionary, const void* key, const void* value);
    void (*forEach)(Object* dictionary, void* context,
                    void (*visit)(void* context, const void* key, const void* value));
};
// Null for classes that are not dictionary instances.
const DictionaryOps* DictionaryOpsOf(const Class* klass);

namespace detail
{
Class* DictionaryDefinition();
void SetDictionaryOps(Class* klass, const DictionaryOps* ops);
[[noreturn]] void ThrowArgumentNull(const char* paramName);
[[noreturn]] void ThrowDuplicateKey();
[[noreturn]] void ThrowKeyNotFound();
} // namespace detail

template <class K, class V> class Dictionary final : public Object
{
    TARVIK_CLASS_BODY(Dictionary, Object)

public:
    struct Entry
    {
        int32_t hash; // -1: free
        int32_t next;
        K key;
        V value;
    };

    static Class* StaticClass()
    {
        static Class* const k = []
        {
            Class* klass = detail::DefineGenericInstance<Dictionary>(detail::DictionaryDefinition(),
                                                                     {ClassOf<K>(), ClassOf<V>()}, &Describe);
            static const DictionaryOps ops{
                [](Object* d) { return static_cast<Dictionary*>(d)->Count(); },
                [](Object* d, const void* key, const void* value)
                { static_cast<Dictionary*>(d)->Set(*static_cast<const K*>(key), *static_cast<const V*>(value)); },
                [](Object* d, void* context, void (*visit)(void*, const void*, const void*))
                {
                    for (Entry& e : *static_cast<Dictionary*>(d))
                        visit(context, &e.key, &e.value);
                }};
            detail::SetDictionaryOps(klass, &ops);
            return klass;
        }();
        return k;
    }

    Dictionary() = default;

    int32_t Count() const { return m_count - m_freeCount; }

    // ArgumentException when the key is already present.
    void Add(const K& key, const V& value) { Insert(key, value, true); }
    // Adds or replaces.
    void Set(const K& key, const V& value) { Insert(key, value, false); }
    // KeyNotFoundException when the key is absent.
    V& operator[](const K& key)
    {
        int32_t i = Find(key);
        if (i < 0)
            detail::ThrowKeyNotFound();
        return m_entries[static_cast<std::size_t>(i)].value;
    }
    bool TryGetValue(const K& key, V& value) const
    {
        int32_t i = Find(key);
        if (i < 0)
            return false;
        value = m_entries[static_cast<std::size_t>(i)].value;
        return true;
    }
    bool ContainsKey(const K& key) const { return Find(key) >= 0; }

    bool Remove(const K& key)
    {
        CheckKey(key);
        if (m_buckets.empty())
            return false;
        int32_t hash = Hash(key);
        int32_t& head = m_buckets[BucketOf(hash, m_buckets.size())];
        int32_t previous = -1;
        for (int32_t i = head - 1; i >= 0; previous = i, i = m_entries[static_cast<std::size_t>(i)].next)
        {
            Entry& e = m_entries[static_cast<std::size_t>(i)];
            if (e.hash == hash && EqualityComparer<K>::Equals(e.key, key))
            {
                if (previous < 0)
                    head = e.next + 1;
                else
                    m_entries[static_cast<std::size_t>(previous)].next = e.next;
                e = Entry{-1, m_freeList, K{}, V{}}; // drops the references
                m_freeList = i;
                ++m_freeCount;
                ++m_version;
                return true;
            }
        }
        return false;
    }

    void Clear()
    {
        m_buckets.assign(m_buckets.size(), 0);
        m_entries.clear();
        m_count = 0;
        m_freeList = -1;
        m_freeCount = 0;
        ++m_version;
    }

    // Iterates the entries in use (in insertion order while nothing was removed).
    template <class E> class Iterator
    {
    public:
        Iterator(E* at, E* end) : m_at(at), m_end(end) { Skip(); }
        E& operator*() const { return *m_at; }
        E* operator->() const { return m_at; }
        Iterator& operator++()
        {
            ++m_at;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        void Skip()
        {
            while (m_at != m_end && m_at->hash < 0)
                ++m_at;
        }
        E* m_at;
        E* m_end;
    };
    Iterator<Entry> begin() { return {m_entries.data(), m_entries.data() + m_entries.size()}; }
    Iterator<Entry> end() { return {m_entries.data() + m_entries.size(), m_entries.data() + m_entries.size()}; }

private:
    static void CheckKey(const K& key)
    {
        if constexpr (std::is_pointer_v<K>)
        {
            if (key == nullptr)
                detail::ThrowArgumentNull("key");
        }
    }
    static int32_t Hash(const K& key) { return EqualityComparer<K>::Hash(key) & 0x7FFFFFFF; }
    // The bucket counts are powers of two (8, doubled at each rehash), so the low bits of the hash pick the same
    // bucket as the remainder would, without a division on every lookup.
    static std::size_t BucketOf(int32_t hash, std::size_t bucketCount)
    {
        return static_cast<std::size_t>(hash) & (bucketCount - 1);
    }

    int32_t Find(const K& key) const
    {
        CheckKey(key);
        if (m_buckets.empty())
            return -1;
        int32_t hash = Hash(key);
        for (int32_t i = m_buckets[BucketOf(hash, m_buckets.size())] - 1; i >= 0;
             i = m_entries[static_cast<std::size_t>(i)].next)
        {
            const Entry& e = m_entries[static_cast<std::size_t>(i)];
            if (e.hash == hash && EqualityComparer<K>::Equals(e.key, key))
                return i;
        }
        return -1;
    }

    void Insert(const K& key, const V& value, bool add)
    {
        int32_t found = Find(key);
        if (found >= 0)
        {
            if (add)
                detail::ThrowDuplicateKey();
            m_entries[static_cast<std::size_t>(found)].value = value;
            ++m_version;
            return;
        }
        if (m_freeCount == 0 && static_cast<std::size_t>(m_count) >= m_buckets.size())
            Rehash(m_buckets.empty() ? 8 : m_buckets.size() * 2);
        int32_t hash = Hash(key);
        int32_t index;
        if (m_freeCount > 0)
        {
            index = m_freeList;
            m_freeList = m_entries[static_cast<std::size_t>(index)].next;
            --m_freeCount;
        }
        else
        {
            index = m_count++;
            m_entries.push_back(Entry{-1, -1, K{}, V{}});
        }
        int32_t& head = m_buckets[BucketOf(hash, m_buckets.size())];
        m_entries[static_cast<std::size_t>(index)] = Entry{hash, head - 1, key, value};
        head = index + 1;
        ++m_version;
    }

    // Entries are taken as a run of as many as there are buckets: a rehash comes when the count reaches the
    // buckets, so the entries grow at the rehash and never between two, one block each time instead of doubling
    // up from a single entry.
    void Rehash(std::size_t bucketCount)
    {
        m_entries.reserve(bucketCount);
        m_buckets.assign(bucketCount, 0);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
        {
            Entry& e = m_entries[i];
            if (e.hash < 0)
                continue;
            int32_t& head = m_buckets[BucketOf(e.hash, bucketCount)];
            e.next = head - 1;
            head = static_cast<int32_t>(i) + 1;
        }
    }

    static void Describe(Class* klass)
    {
        ClassBuilder<Dictionary> r(klass);
        r.template Constructor<>();
    }

    // Buckets hold entry index + 1 (0: empty); entries chain through `next` (-1: end).
    std::vector<int32_t, GcAllocator<int32_t>> m_buckets;
    std::vector<Entry, GcAllocator<Entry>> m_entries;
    int32_t m_count = 0;
    int32_t m_freeList = -1;
    int32_t m_freeCount = 0;
    int32_t m_version = 0;
};

} // namespace Tarvik
