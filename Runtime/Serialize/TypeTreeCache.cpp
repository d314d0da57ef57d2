/*
 * Keeps generated type trees in a table read without a lock, so that objects with the same flags,
 * class and script class share one tree. GetTypeTree hashes those into a key, hands out a shared
 * reference on a hit, and on a miss runs GenerateTypeTree and offers the result to the table. A
 * second table remembers script-class name hashes by class address. Each tree entry owns one
 * reference, given back through ReleaseTreeData. The start-up callback has to create both tables
 * before the first lookup.
 */
#include "Runtime/Serialize/TypeTreeCache.h"

#include <cstring>
#include <new>
#include <xxhash.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
const uint64_t kEmptyKey = 0xFEFEFEFEFEFEFEFEull;
const uint64_t kDeletedKey = 0xFFFFFFFFFFFFFFFFull;

uint64_t Hash64(const void* data, size_t size, uint64_t seed)
{
    return XXH64(data, size, seed);
}

// Tree keys already are hashes.
struct TreeKeyHash
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};

typedef GfxDoubleCache<uint64_t, TypeTreeCache::CachedTypeTreeData, TreeKeyHash, GfxGenericEqual<uint64_t>,
                       GfxDoubleCacheConcurrencyPolicy::LocklessGet,
                       GfxDoubleCacheDefaultEmptyDeletedGenerator<uint64_t>, kMemTypeTreeId>
    TreeMap;
typedef GfxDoubleCache<uint64_t, uint64_t, GfxGenericHash<uint64_t>, GfxGenericEqual<uint64_t>,
                       GfxDoubleCacheConcurrencyPolicy::LocklessGet,
                       GfxDoubleCacheDefaultEmptyDeletedGenerator<uint64_t>, kMemTypeTreeId>
    ScriptClassMap;

void ReleaseTreeData(const TypeTreeCache::CachedTypeTreeData& value)
{
    if (value.data != nullptr)
        value.data->Release();
}

// Both tables are made at start-up, once the memory manager runs. They are never destroyed: a process that
// exits without the engine's clean-up keeps its cached trees reachable instead of freeing the table under
// them at static destruction (clean-up frees both through Free).
alignas(TreeMap) unsigned char s_TreesStorage[sizeof(TreeMap)];
alignas(ScriptClassMap) unsigned char s_ScriptClassHashesStorage[sizeof(ScriptClassMap)];
TreeMap& s_Trees = *new (s_TreesStorage) TreeMap(false);
ScriptClassMap& s_ScriptClassHashes = *new (s_ScriptClassHashesStorage) ScriptClassMap(false);

// Script hashes are stored by class address, and after a domain unload another class may sit at
// the same address, so the tables are emptied beforehand.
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
    // Unregistered first, so that a domain unload cannot call Clear on freed tables.
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&ClearOnEvent);
    s_Trees.Free(&ReleaseTreeData);
    s_ScriptClassHashes.Free();
}

RuntimeInitCallbackRegistration s_TypeTreeCacheCallbacks(&InitializeTypeTreeCache, &CleanupTypeTreeCache, -999);

ScriptingClassPtr HostScriptClass(Object& object)
{
    SerializableManagedRef* reference = GetManagedReference(object);
    return reference != nullptr ? reference->GetScriptClass() : nullptr;
}

// Each hash seeds the next, so the order of flags, class ID and script hash is part of the key.
// Without a script class the chain ends after two steps.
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

// Chained like ObjectKey but without the class ID, so the two functions give separate keys.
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
    // 0xFFFFFFFFFFFFFFFF becomes 0xFFFFFFFFFFFFFFFD; neither marker minus 2 gives the other
    // marker.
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
    // Asks for separate data, because inline data lives inside its TypeTree and cannot be shared
    // with the table.
    TypeTree built(kMemTypeTree, true);
    GenerateTypeTree(object, built, flags);
    tree = built;
    IManagedObjectHost* host = GetManagedObjectHost(object);
    // The caller still gets the tree, but it is not cached: the key covers only the script class,
    // so later instances would be served the same undescribed fields.
    if (host != nullptr && HostScriptClass(object) != nullptr && !host->CanDescribeScriptFields())
        return false;
    TypeTreeData* data = &tree.GetData();
    if (tree.UsesInlineData())
        return true;
    // The table's reference is taken before Insert, since another thread can find the entry at
    // once. If the key was stored meanwhile, the reference is given back and the caller keeps its
    // own tree.
    data->Retain();
    if (!s_Trees.Insert(key, {0, static_cast<int32_t>(flags), data}).second)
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
        // Inline data is copied so the entry can outlive the caller's tree. No Retain follows: the
        // new data's initial reference becomes the table's.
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
    if (!s_Trees.Insert(key, {0, static_cast<int32_t>(flags), data}).second)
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
    // A stored 0 counts as absent, so a name hashing to 0 is hashed again on each call.
    if (s_ScriptClassHashes.Find(key, hash) && hash != 0)
        return hash;
    const char* name = GetScriptClassAssemblyQualifiedName(klass);
    hash = Hash64(name, strlen(name), 0);
    // A failed Insert does no harm: threads racing on one class compute the same hash from the
    // same name.
    s_ScriptClassHashes.Insert(key, hash);
    return hash;
}

void Clear()
{
    // The cache's references go with the old table, once no reader can still be probing it.
    s_Trees.Clear(&ReleaseTreeData);
    s_ScriptClassHashes.Clear();
}

size_t GetTreeCount()
{
    return s_Trees.size();
}

size_t GetTreeBucketCount()
{
    return s_Trees.bucket_count();
}

size_t GetRetiredTableCount()
{
    return TreeMap::GetRetiredTableCount();
}
} // namespace TypeTreeCache
