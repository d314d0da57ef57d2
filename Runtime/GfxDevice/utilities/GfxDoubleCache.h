#pragma once
// A hash cache that any thread reads without a lock. Writers take one mutex and insert in place while the
// table stays at most half full; past that they build a larger copy, publish it with a release store and
// hand the old table to a DelayedDeletor, which frees it at the end of the next frame. Entries are never
// erased one by one. Keys and values must be trivially copyable; a value of all zero bytes counts as "not
// made yet". The two marker keys (all 0xFE, all 0xFF by default) must never be stored.
//
// Bucket words are written and read through atomic word accesses, and a bucket's value is written before
// its key, so a reader that matches a key sees the whole value.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include <sparsehash/internal/densehashtable.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/GfxDevice/utilities/DelayedDeletor.h"
#include "Runtime/Threads/Mutex.h"

enum class GfxDoubleCacheConcurrencyPolicy
{
    LocklessGet,
};

template <class Key> struct GfxDoubleCacheDefaultEmptyDeletedGenerator
{
    static Key EmptyKey()
    {
        Key key;
        std::memset(static_cast<void*>(&key), 0xFE, sizeof(Key));
        return key;
    }
    static Key DeletedKey()
    {
        Key key;
        std::memset(static_cast<void*>(&key), 0xFF, sizeof(Key));
        return key;
    }
};

constexpr uint32_t kGfxGenericHashSeed = 0x8F37154B;

// XXH32 of the key's bytes.
template <class Key> struct GfxGenericHash
{
    size_t operator()(const Key& key) const { return core::HashBytes32(&key, sizeof(Key), kGfxGenericHashSeed); }
};

template <class Key> struct GfxGenericEqual
{
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) == 0; }
};

namespace GfxDoubleCacheDetail
{
// A trivially copyable value kept as 64-bit words that are only touched by atomic accesses.
template <class T> struct AtomicWords
{
    static_assert(std::is_trivially_copyable<T>::value, "cached keys and values are copied as bytes");
    static constexpr size_t kCount = (sizeof(T) + 7) / 8;
    uint64_t words[kCount];

    AtomicWords() { Store(T()); }
    explicit AtomicWords(const T& value) { Store(value); }
    AtomicWords(const AtomicWords& other) { CopyFrom(other); }
    AtomicWords& operator=(const AtomicWords& other)
    {
        CopyFrom(other);
        return *this;
    }

    void Store(const T& value)
    {
        uint64_t local[kCount] = {};
        std::memcpy(local, &value, sizeof(T));
        for (size_t i = 0; i < kCount; ++i)
            __atomic_store_n(&words[i], local[i], __ATOMIC_RELEASE);
    }
    T Load() const
    {
        uint64_t local[kCount];
        for (size_t i = 0; i < kCount; ++i)
            local[i] = __atomic_load_n(&words[i], __ATOMIC_ACQUIRE);
        T value;
        std::memcpy(static_cast<void*>(&value), local, sizeof(T));
        return value;
    }
    bool IsZero() const
    {
        for (size_t i = 0; i < kCount; ++i)
            if (__atomic_load_n(&words[i], __ATOMIC_ACQUIRE) != 0)
                return false;
        return true;
    }
    void CopyFrom(const AtomicWords& other)
    {
        for (size_t i = 0; i < kCount; ++i)
            __atomic_store_n(&words[i], __atomic_load_n(&other.words[i], __ATOMIC_RELAXED), __ATOMIC_RELEASE);
    }
};

} // namespace GfxDoubleCacheDetail

template <class Key, class Value, class Hash = GfxGenericHash<Key>, class Equal = GfxGenericEqual<Key>,
          GfxDoubleCacheConcurrencyPolicy Policy = GfxDoubleCacheConcurrencyPolicy::LocklessGet,
          class Generator = GfxDoubleCacheDefaultEmptyDeletedGenerator<Key>, MemLabelIdentifier Label = kMemGfxDeviceId>
class GfxDoubleCache
{
    static_assert(Policy == GfxDoubleCacheConcurrencyPolicy::LocklessGet, "lock-free reads are the only policy");
    typedef GfxDoubleCacheDetail::AtomicWords<Key> StoredKey;
    typedef GfxDoubleCacheDetail::AtomicWords<Value> StoredValue;

public:
    static constexpr size_t kInitialBuckets = 32;

    struct Entry
    {
        StoredKey key;
        StoredValue value;

        Entry() = default;
        Entry(const Key& k, const Value& v) : key(k), value(v) {}
        // The value goes first: a reader that sees the key sees the value written before it.
        Entry(const Entry& other) : key(Generator::EmptyKey()), value(other.value) { key = other.key; }
        Entry& operator=(const Entry& other)
        {
            value = other.value;
            key = other.key;
            return *this;
        }
    };

private:
    struct TableHash
    {
        size_t operator()(const StoredKey& key) const { return Hash()(key.Load()); }
    };
    struct TableEqual
    {
        bool operator()(const StoredKey& a, const StoredKey& b) const { return Equal()(a.Load(), b.Load()); }
    };
    struct ExtractKey
    {
        typedef const StoredKey& result_type;
        const StoredKey& operator()(const Entry& entry) const { return entry.key; }
    };
    struct SetKey
    {
        void operator()(Entry* entry, const StoredKey& key) const { entry->key = key; }
    };
    typedef google::dense_hashtable<Entry, StoredKey, TableHash, ExtractKey, SetKey, TableEqual,
                                    stl_allocator<Entry, Label>>
        HashTable;

public:
    typedef void (*ReleaseFunction)(const Value& value);

    // One published table. The bucket array never moves while the table is live: in-place inserts stay
    // within the table's threshold, so readers may probe it directly.
    struct Table
    {
        HashTable map;
        const Entry* buckets = nullptr;
        size_t mask = 0;
        ReleaseFunction releaseValues = nullptr;

        // A fresh table of 32 buckets; installing the empty key allocates the buckets filled with it.
        Table() : map(0)
        {
            map.set_empty_key(Entry(Generator::EmptyKey(), Value()));
            map.set_deleted_key(StoredKey(Generator::DeletedKey()));
            Publishable();
        }
        // A copy of every live entry of source at (at least) bucketCount buckets.
        Table(const Table& source, size_t bucketCount) : map(source.map, bucketCount) { Publishable(); }
        ~Table()
        {
            if (releaseValues != nullptr)
                for (typename HashTable::const_iterator it = map.begin(); it != map.end(); ++it)
                    releaseValues(it->value.Load());
        }
        void Publishable()
        {
            buckets = map.end().pos - map.bucket_count();
            mask = map.bucket_count() - 1;
        }
        // Lock-free probe, the same triangular sequence as the table's own.
        const StoredValue* Find(const Key& key, size_t hash) const
        {
            const Key empty = Generator::EmptyKey();
            size_t bucket = hash & mask;
            for (size_t probes = 1; probes <= mask + 1; ++probes)
            {
                const Key stored = buckets[bucket].key.Load();
                if (Equal()(stored, key))
                    return &buckets[bucket].value;
                if (Equal()(stored, empty))
                    return nullptr;
                bucket = (bucket + probes) & mask;
            }
            return nullptr;
        }
    };

    // The first table is made at once unless the owner creates it later (static caches whose memory
    // manager is not up yet).
    explicit GfxDoubleCache(bool createTable = true)
    {
        if (createTable)
            Create();
    }
    ~GfxDoubleCache() { Free(); }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;

    void Create()
    {
        Mutex::AutoLock lock(m_WriteMutex);
        if (m_Current.load(std::memory_order_relaxed) == nullptr)
            m_Current.store(ZORVA_NEW(Table, MemLabelId(Label))(), std::memory_order_release);
    }

    // Deletes the live table at once (release, when given, runs on each value): only while no reader can
    // be active.
    void Free(ReleaseFunction release = nullptr)
    {
        Mutex::AutoLock lock(m_WriteMutex);
        Table* table = m_Current.exchange(nullptr, std::memory_order_acq_rel);
        if (table == nullptr)
            return;
        table->releaseValues = release;
        ZORVA_DELETE(table, MemLabelId(Label));
    }

    // The value of key, or false. No lock.
    bool Find(const Key& key, Value& value) const
    {
        const StoredValue* slot = FindSlot(key);
        if (slot == nullptr)
            return false;
        value = slot->Load();
        return true;
    }

    // The value slot of key; a missing or unfinished value is made by creator(key) under the mutex, so one
    // key is created once however many threads ask at the same time.
    template <class Creator> const Value* GetOrCreate(const Key& key, Creator&& creator)
    {
        const StoredValue* slot = FindSlot(key);
        if (slot != nullptr && !slot->IsZero())
            return AsValue(slot);
        Mutex::AutoLock lock(m_WriteMutex);
        Table* table = m_Current.load(std::memory_order_relaxed);
        if (table == nullptr)
            return nullptr;
        typename HashTable::iterator found = table->map.find(StoredKey(key));
        if (found != table->map.end())
            return AsValue(&found->value);
        const Value value = creator(key);
        return AsValue(InsertLocked(table, key, value));
    }

    // Stores (key, value) when key is absent. The slot of the key, and whether this call stored it.
    std::pair<const Value*, bool> Insert(const Key& key, const Value& value)
    {
        Mutex::AutoLock lock(m_WriteMutex);
        Table* table = m_Current.load(std::memory_order_relaxed);
        if (table == nullptr)
            return std::pair<const Value*, bool>(nullptr, false);
        typename HashTable::iterator found = table->map.find(StoredKey(key));
        if (found != table->map.end())
            return std::pair<const Value*, bool>(AsValue(&found->value), false);
        return std::pair<const Value*, bool>(AsValue(InsertLocked(table, key, value)), true);
    }

    // Starts over with an empty table. Readers may still be probing the old one, so it is retired like a
    // replaced table; release, when given, runs on each of its values when it is finally freed.
    void Clear(ReleaseFunction release = nullptr)
    {
        Mutex::AutoLock lock(m_WriteMutex);
        Table* old = m_Current.load(std::memory_order_relaxed);
        if (old == nullptr)
            return;
        m_Current.store(ZORVA_NEW(Table, MemLabelId(Label))(), std::memory_order_release);
        old->releaseValues = release;
        DelayedDeletor<Table>::Enqueue(old, MemLabelId(Label));
    }

    size_t size() const
    {
        Mutex::AutoLock lock(m_WriteMutex);
        const Table* table = m_Current.load(std::memory_order_relaxed);
        return table != nullptr ? table->map.size() : 0;
    }
    size_t bucket_count() const
    {
        Mutex::AutoLock lock(m_WriteMutex);
        const Table* table = m_Current.load(std::memory_order_relaxed);
        return table != nullptr ? table->map.bucket_count() : 0;
    }
    // Retired tables of this cache type that still wait for their frame to end.
    static size_t GetRetiredTableCount() { return DelayedDeletor<Table>::GetPendingCount(); }

private:
    static const Value* AsValue(const StoredValue* slot) { return reinterpret_cast<const Value*>(slot->words); }

    const StoredValue* FindSlot(const Key& key) const
    {
        const Table* table = m_Current.load(std::memory_order_acquire);
        return table != nullptr ? table->Find(key, Hash()(key)) : nullptr;
    }

    // Under the mutex, key absent.
    const StoredValue* InsertLocked(Table* table, const Key& key, const Value& value)
    {
        const size_t count = table->map.size() + 1;
        if (2 * count <= table->map.bucket_count())
            return &table->map.insert(Entry(key, value)).first->value;

        size_t buckets = kInitialBuckets;
        while (buckets <= 2 * count)
            buckets *= 2;
        Table* grown = ZORVA_NEW(Table, MemLabelId(Label))(*table, buckets);
        const StoredValue* slot = &grown->map.insert(Entry(key, value)).first->value;
        m_Current.store(grown, std::memory_order_release);
        DelayedDeletor<Table>::Enqueue(table, MemLabelId(Label));
        return slot;
    }

    std::atomic<Table*> m_Current{nullptr};
    mutable Mutex m_WriteMutex;
};
