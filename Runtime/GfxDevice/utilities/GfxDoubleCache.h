#pragma once
// A hash cache that is read often and written only the first time a key is seen. Two policies:
//  - LocklessGet: any thread reads without a lock. Writers take one mutex and insert in place while the table
//    stays at most half full; past that they build a larger copy, publish it with a release store and hand the
//    old table to a DelayedDeletor, which frees it at the end of the next frame.
//  - SharedLockGet: readers hold the shared side of a ReadWriteLock, writers the exclusive side; a replaced
//    table is freed at once, since no reader can be inside it while the writer holds the lock.
// Erase removes one entry (LocklessGet only); a table that has had erasures is rebuilt smaller before an insert
// once fewer than a fifth of its buckets are live. Keys and values must be trivially copyable; a value of all zero bytes
// counts as "not made yet". The two marker keys must never be stored: the empty key is all 0xFE; the deleted
// key has every member byte 0xFF and the bytes between members 0xFE (a key that has such bytes names its
// members with a static FillMembers(key, byte); a key without one is all members).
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
#include "Runtime/Threads/ReadWriteLock.h"

enum class GfxDoubleCacheConcurrencyPolicy
{
    LocklessGet,
    SharedLockGet,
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
        Key key = EmptyKey();
        if constexpr (requires(Key & member) { Key::FillMembers(member, uint8_t(0xFF)); })
            Key::FillMembers(key, 0xFF);
        else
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
    static constexpr bool kLockless = Policy == GfxDoubleCacheConcurrencyPolicy::LocklessGet;
    typedef GfxDoubleCacheDetail::AtomicWords<Key> StoredKey;
    typedef GfxDoubleCacheDetail::AtomicWords<Value> StoredValue;
    typedef std::conditional_t<kLockless, Mutex, ReadWriteLock> Lock;

    // The writers' side of the policy's lock.
    class WriteScope
    {
    public:
        explicit WriteScope(Lock& lock) : m_Lock(lock)
        {
            if constexpr (kLockless)
                m_Lock.Lock();
            else
                m_Lock.WriteLock();
        }
        ~WriteScope()
        {
            if constexpr (kLockless)
                m_Lock.Unlock();
            else
                m_Lock.WriteUnlock();
        }

    private:
        Lock& m_Lock;
    };
    // The readers' side: nothing for lock-free reads.
    class ReadScope
    {
    public:
        explicit ReadScope(Lock& lock) : m_Lock(lock)
        {
            if constexpr (!kLockless)
                m_Lock.ReadLock();
        }
        ~ReadScope()
        {
            if constexpr (!kLockless)
                m_Lock.ReadUnlock();
        }

    private:
        Lock& m_Lock;
    };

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
        // Set by an erasure: deleted slots count toward the table's fill until it is rebuilt.
        bool hadErasures = false;

        // A fresh table of 32 buckets; installing the empty key allocates the buckets filled with it.
        Table() : map(0)
        {
            map.set_empty_key(Entry(Generator::EmptyKey(), Value()));
            map.set_deleted_key(StoredKey(Generator::DeletedKey()));
            Publishable();
            s_LiveTables.fetch_add(1, std::memory_order_relaxed);
        }
        // A copy of every live entry of source at (at least) bucketCount buckets.
        Table(const Table& source, size_t bucketCount) : map(source.map, bucketCount)
        {
            Publishable();
            s_LiveTables.fetch_add(1, std::memory_order_relaxed);
        }
        ~Table()
        {
            if (releaseValues != nullptr)
                for (typename HashTable::const_iterator it = map.begin(); it != map.end(); ++it)
                    releaseValues(it->value.Load());
            s_LiveTables.fetch_sub(1, std::memory_order_relaxed);
        }
        void Publishable()
        {
            buckets = map.end().pos - map.bucket_count();
            mask = map.bucket_count() - 1;
        }
        // Lock-free probe, the same triangular sequence as the table's own.
        const StoredValue* Find(const Key& key, size_t hash) const
        {
            static const Key empty = Generator::EmptyKey();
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
        WriteScope lock(m_Lock);
        if (m_Current.load(std::memory_order_relaxed) == nullptr)
            m_Current.store(ZORVA_NEW(Table, MemLabelId(Label))(), std::memory_order_release);
    }

    // Deletes the live table at once (release, when given, runs on each value): only while no reader can
    // be active.
    void Free(ReleaseFunction release = nullptr)
    {
        WriteScope lock(m_Lock);
        Table* table = m_Current.exchange(nullptr, std::memory_order_acq_rel);
        if (table == nullptr)
            return;
        table->releaseValues = release;
        ZORVA_DELETE(table, MemLabelId(Label));
    }

    // The value of key, or false. No lock under LocklessGet.
    bool Find(const Key& key, Value& value) const
    {
        ReadScope lock(m_Lock);
        const StoredValue* slot = FindSlot(key);
        if (slot == nullptr)
            return false;
        value = slot->Load();
        return true;
    }

    // The value of key; a missing or unfinished value is made by creator(key) under the writers' lock, so one
    // key is created once however many threads ask at the same time. A creator that answers the empty value
    // (a refused creation) is not asked again: the key keeps that value.
    template <class Creator> Value Get(const Key& key, Creator&& creator)
    {
        if constexpr (kLockless)
        {
            const Value* slot = GetOrCreate(key, std::forward<Creator>(creator));
            return slot != nullptr ? *slot : Value();
        }
        else
        {
            // The hash is taken before the shared side: readers hold the lock word as briefly as they can.
            const size_t hash = Hash()(key);
            {
                ReadScope lock(m_Lock);
                const Table* table = m_Current.load(std::memory_order_acquire);
                const StoredValue* slot = table != nullptr ? table->Find(key, hash) : nullptr;
                // The value is copied before the shared side is given back.
                if (slot != nullptr && !slot->IsZero())
                    return slot->Load();
            }
            WriteScope lock(m_Lock);
            Table* table = m_Current.load(std::memory_order_relaxed);
            if (table == nullptr)
                return Value();
            typename HashTable::iterator found = table->map.find(StoredKey(key));
            if (found != table->map.end())
                return found->value.Load();
            const Value value = creator(key);
            InsertLocked(table, key, value);
            return value;
        }
    }

    // LocklessGet: the value slot of key, made as in Get. The slot stays readable until the second end of a
    // frame after the table it lies in was replaced.
    template <class Creator> const Value* GetOrCreate(const Key& key, Creator&& creator)
    {
        static_assert(kLockless, "a shared-lock cache may free the slot's table at once: use Get");
        const StoredValue* slot = FindSlot(key);
        if (slot != nullptr && !slot->IsZero())
            return AsValue(slot);
        WriteScope lock(m_Lock);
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
        static_assert(kLockless, "a shared-lock cache may free the slot's table at once");
        WriteScope lock(m_Lock);
        Table* table = m_Current.load(std::memory_order_relaxed);
        if (table == nullptr)
            return std::pair<const Value*, bool>(nullptr, false);
        typename HashTable::iterator found = table->map.find(StoredKey(key));
        if (found != table->map.end())
            return std::pair<const Value*, bool>(AsValue(&found->value), false);
        return std::pair<const Value*, bool>(AsValue(InsertLocked(table, key, value)), true);
    }

    // Removes key (LocklessGet): its slot becomes deleted and its value empty; the removed value is given back so
    // that the caller can release what it held. False when key is absent.
    bool Erase(const Key& key, Value* removed = nullptr)
    {
        static_assert(kLockless, "only the lock-free caches erase single entries");
        WriteScope lock(m_Lock);
        Table* table = m_Current.load(std::memory_order_relaxed);
        if (table == nullptr)
            return false;
        typename HashTable::iterator found = table->map.find(StoredKey(key));
        if (found == table->map.end())
            return false;
        if (removed != nullptr)
            *removed = found->value.Load();
        // The key goes first: a reader that still matches it reads either the old value or the empty one.
        table->map.erase(found);
        found->value.Store(Value());
        table->hadErasures = true;
        return true;
    }

    // Starts over with an empty table. Lock-free readers may still be probing the old one, so it is retired like
    // a replaced table (under SharedLockGet it goes at once); release, when given, runs on each of its values
    // when it is finally freed.
    void Clear(ReleaseFunction release = nullptr)
    {
        WriteScope lock(m_Lock);
        Table* old = m_Current.load(std::memory_order_relaxed);
        if (old == nullptr)
            return;
        m_Current.store(ZORVA_NEW(Table, MemLabelId(Label))(), std::memory_order_release);
        old->releaseValues = release;
        Retire(old);
    }

    // Starts over with an empty table of 32 buckets now, release running on each value: only while no
    // lock-free reader can be active (a device being destroyed).
    void Reset(ReleaseFunction release)
    {
        WriteScope lock(m_Lock);
        Table* old = m_Current.load(std::memory_order_relaxed);
        if (old == nullptr)
            return;
        m_Current.store(ZORVA_NEW(Table, MemLabelId(Label))(), std::memory_order_release);
        old->releaseValues = release;
        ZORVA_DELETE(old, MemLabelId(Label));
    }

    size_t size() const
    {
        ReadScope lock(m_Lock);
        const Table* table = m_Current.load(std::memory_order_acquire);
        return table != nullptr ? table->map.size() : 0;
    }
    size_t bucket_count() const
    {
        ReadScope lock(m_Lock);
        const Table* table = m_Current.load(std::memory_order_acquire);
        return table != nullptr ? table->map.bucket_count() : 0;
    }
    // The table readers find now (tests keep it to read on after it was replaced).
    const Table* GetTable() const { return m_Current.load(std::memory_order_acquire); }
    // Retired tables of this cache type that still wait for their frame to end.
    static size_t GetRetiredTableCount() { return DelayedDeletor<Table>::GetPendingCount(); }
    // Tables of this cache type not freed yet, published and retired ones.
    static size_t GetLiveTableCount() { return s_LiveTables.load(std::memory_order_relaxed); }

private:
    static const Value* AsValue(const StoredValue* slot) { return reinterpret_cast<const Value*>(slot->words); }

    const StoredValue* FindSlot(const Key& key) const
    {
        const Table* table = m_Current.load(std::memory_order_acquire);
        return table != nullptr ? table->Find(key, Hash()(key)) : nullptr;
    }

    // A replaced table: lock-free readers may still be inside it until the end of the next frame; readers under
    // the shared lock cannot be.
    void Retire(Table* table)
    {
        if constexpr (kLockless)
            DelayedDeletor<Table>::Enqueue(table, MemLabelId(Label));
        else
            ZORVA_DELETE(table, MemLabelId(Label));
    }

    // Slots holding a key, live or deleted: what the table's own threshold counts.
    static size_t OccupiedSlots(const Table& table)
    {
        if (!table.hadErasures)
            return table.map.size();
        static const Key empty = Generator::EmptyKey();
        size_t occupied = 0;
        for (size_t i = 0; i <= table.mask; ++i)
            if (!Equal()(table.buckets[i].key.Load(), empty))
                ++occupied;
        return occupied;
    }

    // Under the writers' lock, key absent. The table is never resized in place (readers probe its buckets):
    // past half full, or sparse after erasures, a replacement is built and published instead.
    const StoredValue* InsertLocked(Table* table, const Key& key, const Value& value)
    {
        const size_t count = table->map.size() + 1;
        const size_t bucketCount = table->map.bucket_count();
        const bool sparse = table->hadErasures && bucketCount > kInitialBuckets && 5 * table->map.size() < bucketCount;
        if (!sparse && 2 * (OccupiedSlots(*table) + 1) <= bucketCount)
            return &table->map.insert(Entry(key, value)).first->value;

        size_t buckets = kInitialBuckets;
        if (sparse)
        {
            // Halved while a fifth of the halved count still exceeds the live entries.
            buckets = bucketCount;
            while (buckets / 2 >= kInitialBuckets && buckets / 2 > 5 * table->map.size())
                buckets /= 2;
        }
        while (buckets <= 2 * count)
            buckets *= 2;
        Table* grown = ZORVA_NEW(Table, MemLabelId(Label))(*table, buckets);
        const StoredValue* slot = &grown->map.insert(Entry(key, value)).first->value;
        m_Current.store(grown, std::memory_order_release);
        Retire(table);
        return slot;
    }

    std::atomic<Table*> m_Current{nullptr};
    mutable Lock m_Lock;
    static inline std::atomic<size_t> s_LiveTables{0};
};
