#include "Runtime/Serialize/TypeTreeCache.h"

#include <atomic>
#include <cstring>
#include <vector>
#include <xxhash.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
const uint64_t kEmptyKey = 0xFEFEFEFEFEFEFEFEull;
const uint64_t kDeletedKey = 0xFFFFFFFFFFFFFFFFull;

uint64_t Hash64(const void* data, size_t size, uint64_t seed)
{
    return XXH64(data, size, seed);
}

// An open-addressing table with quadratic probing, a power-of-two bucket count of at least 32 and at
// most half its buckets used. A key is stored after its value, with release order, so a reader that
// sees the key sees the value.
template <class Value> struct DoubleCacheTable
{
    struct Bucket
    {
        std::atomic<uint64_t> key;
        Value value;
    };

    size_t bucketCount;
    size_t count;
    Bucket* buckets;

    static DoubleCacheTable* Create(size_t bucketCount)
    {
        DoubleCacheTable* table = ZORVA_NEW(DoubleCacheTable, kMemTypeTree)();
        table->bucketCount = bucketCount;
        table->count = 0;
        table->buckets = static_cast<Bucket*>(ZORVA_MALLOC_ALIGNED(kMemTypeTree, sizeof(Bucket) * bucketCount, 16));
        for (size_t i = 0; i < bucketCount; ++i)
        {
            new (&table->buckets[i].key) std::atomic<uint64_t>(kEmptyKey);
            table->buckets[i].value = Value();
        }
        return table;
    }
    static void Destroy(DoubleCacheTable* table)
    {
        ZORVA_FREE(kMemTypeTree, table->buckets);
        ZORVA_DELETE(table, kMemTypeTree);
    }
    const Value* Find(uint64_t key, uint64_t hash) const
    {
        const size_t mask = bucketCount - 1;
        size_t index = hash & mask;
        for (size_t probe = 1; probe <= bucketCount; ++probe)
        {
            const uint64_t stored = buckets[index].key.load(std::memory_order_acquire);
            if (stored == key)
                return &buckets[index].value;
            if (stored == kEmptyKey)
                return nullptr;
            index = (index + probe) & mask;
        }
        return nullptr;
    }
    Value* InsertNew(uint64_t key, uint64_t hash, const Value& value)
    {
        const size_t mask = bucketCount - 1;
        size_t index = hash & mask;
        for (size_t probe = 1;; ++probe)
        {
            const uint64_t stored = buckets[index].key.load(std::memory_order_relaxed);
            if (stored == kEmptyKey || stored == kDeletedKey)
                break;
            index = (index + probe) & mask;
        }
        buckets[index].value = value;
        buckets[index].key.store(key, std::memory_order_release);
        ++count;
        return &buckets[index].value;
    }
};

template <class Value> class DoubleCache
{
public:
    typedef DoubleCacheTable<Value> Table;
    typedef uint64_t (*HashFunction)(uint64_t key);
    typedef void (*ReleaseFunction)(Value& value);

    DoubleCache(HashFunction hash, ReleaseFunction release) : m_Table(nullptr), m_Hash(hash), m_ReleaseValue(release) {}

    void Create() { m_Table.store(Table::Create(32), std::memory_order_release); }
    void Destroy()
    {
        Mutex::AutoLock lock(m_Mutex);
        FreeAllRetired();
        if (Table* table = m_Table.exchange(nullptr))
            FreeTable(table);
    }
    bool Find(uint64_t key, Value& value) const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        const Value* found = table != nullptr ? table->Find(key, m_Hash(key)) : nullptr;
        if (found == nullptr)
            return false;
        value = *found;
        return true;
    }
    // Answers false (value untouched) when the key was present.
    bool Insert(uint64_t key, const Value& value)
    {
        Mutex::AutoLock lock(m_Mutex);
        Table* table = m_Table.load(std::memory_order_relaxed);
        if (table == nullptr || table->Find(key, m_Hash(key)) != nullptr)
            return false;
        if (2 * (table->count + 1) > table->bucketCount)
        {
            size_t buckets = 32;
            while (buckets / 2 <= table->count + 1)
                buckets *= 2;
            Table* grown = Table::Create(buckets);
            for (size_t i = 0; i < table->bucketCount; ++i)
            {
                const uint64_t stored = table->buckets[i].key.load(std::memory_order_relaxed);
                if (stored != kEmptyKey && stored != kDeletedKey)
                    grown->InsertNew(stored, m_Hash(stored), table->buckets[i].value);
            }
            m_Table.store(grown, std::memory_order_release);
            // Values moved to the new table: the retired one gives nothing back.
            Retire(table, false);
            table = grown;
        }
        table->InsertNew(key, m_Hash(key), value);
        return true;
    }
    void Clear()
    {
        Mutex::AutoLock lock(m_Mutex);
        Table* old = m_Table.exchange(Table::Create(32), std::memory_order_acq_rel);
        if (old != nullptr)
            Retire(old, true);
    }
    void FreeRetiredTables()
    {
        Mutex::AutoLock lock(m_Mutex);
        // Tables retired before the previous call have now outlived one whole frame.
        for (const Retired& retired : m_Aged)
            FreeRetired(retired);
        m_Aged.swap(m_Retired);
        m_Retired.clear();
    }
    size_t Count() const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        return table != nullptr ? table->count : 0;
    }
    size_t BucketCount() const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        return table != nullptr ? table->bucketCount : 0;
    }
    size_t RetiredCount()
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Retired.size() + m_Aged.size();
    }

private:
    struct Retired
    {
        Table* table;
        bool releaseValues;
    };
    void Retire(Table* table, bool releaseValues) { m_Retired.push_back({table, releaseValues}); }
    void FreeRetired(const Retired& retired)
    {
        if (retired.releaseValues)
            FreeTable(retired.table);
        else
            Table::Destroy(retired.table);
    }
    void FreeAllRetired()
    {
        for (const Retired& retired : m_Aged)
            FreeRetired(retired);
        for (const Retired& retired : m_Retired)
            FreeRetired(retired);
        m_Aged.clear();
        m_Retired.clear();
    }
    void FreeTable(Table* table)
    {
        if (m_ReleaseValue != nullptr)
            for (size_t i = 0; i < table->bucketCount; ++i)
            {
                const uint64_t stored = table->buckets[i].key.load(std::memory_order_relaxed);
                if (stored != kEmptyKey && stored != kDeletedKey)
                    m_ReleaseValue(table->buckets[i].value);
            }
        Table::Destroy(table);
    }

    std::atomic<Table*> m_Table;
    Mutex m_Mutex;
    HashFunction m_Hash;
    ReleaseFunction m_ReleaseValue;
    std::vector<Retired> m_Retired;
    std::vector<Retired> m_Aged;
};

uint64_t KeyAsHash(uint64_t key)
{
    return key;
}

uint64_t GenericHash(uint64_t key)
{
    return XXH32(&key, sizeof(key), 0x8F37154Bu);
}

void ReleaseTreeData(TypeTreeCache::CachedTypeTreeData& value)
{
    if (value.data != nullptr)
        value.data->Release();
}

DoubleCache<TypeTreeCache::CachedTypeTreeData> s_Trees(&KeyAsHash, &ReleaseTreeData);
DoubleCache<uint64_t> s_ScriptClassHashes(&GenericHash, nullptr);

void ClearOnEvent()
{
    TypeTreeCache::Clear();
}

void InitializeTypeTreeCache(void*)
{
    s_Trees.Create();
    s_ScriptClassHashes.Create();
    GetModuleCallbackRecord().beforeDomainUnload.Register(&ClearOnEvent);
}

void CleanupTypeTreeCache(void*)
{
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&ClearOnEvent);
    s_Trees.Destroy();
    s_ScriptClassHashes.Destroy();
}

RuntimeInitCallbackRegistration s_TypeTreeCacheCallbacks(&InitializeTypeTreeCache, &CleanupTypeTreeCache, -999);

ScriptingClassPtr HostScriptClass(Object& object)
{
    SerializableManagedRef* reference = GetManagedReference(object);
    return reference != nullptr ? reference->GetScriptClass() : nullptr;
}

uint64_t ObjectKey(Object& object, TransferInstructionFlags flags)
{
    const int32_t flagWord = static_cast<int32_t>(flags);
    uint64_t h = Hash64(&flagWord, 4, 0);
    const int32_t classID = object.GetType()->persistentTypeID;
    h = Hash64(&classID, 4, h);
    if (ScriptingClassPtr klass = HostScriptClass(object))
    {
        const uint64_t scriptHash = TypeTreeCache::GetScriptClassHash(klass);
        h = Hash64(&scriptHash, 8, h);
    }
    return h;
}

uint64_t ScriptClassKey(ScriptingClassPtr klass, TransferInstructionFlags flags)
{
    const int32_t flagWord = static_cast<int32_t>(flags);
    const uint64_t h = Hash64(&flagWord, 4, 0);
    const uint64_t scriptHash = TypeTreeCache::GetScriptClassHash(klass);
    return Hash64(&scriptHash, 8, h);
}

// The two marker keys are never stored: a key that hashes onto one moves by one.
uint64_t Storable(uint64_t key)
{
    return key == kEmptyKey || key == kDeletedKey ? key - 2 : key;
}
} // namespace

namespace TypeTreeCache
{
bool GetTypeTree(const Object* constObject, TransferInstructionFlags flags, TypeTree& tree)
{
    if (constObject == nullptr)
    {
        tree = TypeTree();
        return false;
    }
    Object& object = const_cast<Object&>(*constObject);
    const uint64_t key = Storable(ObjectKey(object, flags));
    CachedTypeTreeData cached;
    if (s_Trees.Find(key, cached))
    {
        tree = TypeTree(cached.data);
        return true;
    }
    TypeTree built(kMemTypeTree, true);
    GenerateTypeTree(object, built, flags);
    tree = built;
    IManagedObjectHost* host = GetManagedObjectHost(object);
    if (host != nullptr && HostScriptClass(object) != nullptr && !host->CanDescribeScriptFields())
        return false;
    TypeTreeData* data = &tree.GetData();
    if (tree.UsesInlineData())
        return true;
    data->Retain();
    if (!s_Trees.Insert(key, {0, static_cast<int32_t>(flags), data}))
        data->Release();
    return true;
}

bool AddScriptClassTree(ScriptingClassPtr klass, TransferInstructionFlags flags, const TypeTree& tree)
{
    const uint64_t key = Storable(ScriptClassKey(klass, flags));
    CachedTypeTreeData cached;
    if (s_Trees.Find(key, cached))
        return false;
    TypeTreeData* data;
    if (tree.UsesInlineData())
    {
        data = ZORVA_NEW(TypeTreeData, kMemTypeTree)(kMemTypeTree);
        data->m_Nodes = tree.Nodes();
        data->m_StringBuffer = tree.StringBuffer();
        data->m_ByteOffsets = tree.GetData().m_ByteOffsets;
    }
    else
    {
        data = const_cast<TypeTreeData*>(&tree.GetData());
        data->Retain();
    }
    if (!s_Trees.Insert(key, {0, static_cast<int32_t>(flags), data}))
    {
        data->Release();
        return false;
    }
    return true;
}

uint64_t GetScriptClassHash(ScriptingClassPtr klass)
{
    const uint64_t key = Storable(~reinterpret_cast<uint64_t>(klass));
    uint64_t hash = 0;
    if (s_ScriptClassHashes.Find(key, hash) && hash != 0)
        return hash;
    const ManagedRefScriptingServices* services = GetManagedRefScriptingServices();
    const char* name = services != nullptr && services->getAssemblyQualifiedName != nullptr
                           ? services->getAssemblyQualifiedName(klass)
                           : "";
    hash = Hash64(name, strlen(name), 0);
    s_ScriptClassHashes.Insert(key, hash);
    return hash;
}

void Clear()
{
    s_Trees.Clear();
    s_ScriptClassHashes.Clear();
}

void FreeRetiredTables()
{
    s_Trees.FreeRetiredTables();
    s_ScriptClassHashes.FreeRetiredTables();
}

size_t GetTreeCount()
{
    return s_Trees.Count();
}

size_t GetTreeBucketCount()
{
    return s_Trees.BucketCount();
}

size_t GetRetiredTableCount()
{
    return s_Trees.RetiredCount();
}
} // namespace TypeTreeCache
