#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <new>
#include <set>

namespace
{
struct CommandsHashMapHasher
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(CityHash64(&key, sizeof(key))); }
};

struct CacheEntry
{
    ClassSerializationCommands* commands;
};

typedef GfxDoubleCache<uint64_t, CacheEntry, CommandsHashMapHasher, GfxGenericEqual<uint64_t>,
                       GfxDoubleCacheConcurrencyPolicy::LocklessGet,
                       GfxDoubleCacheDefaultEmptyDeletedGenerator<uint64_t>, kMemSerializationCacheId>
    CommandsMap;

// Made at start-up and never destroyed, so that static destruction cannot free it under a reader.
alignas(CommandsMap) unsigned char s_MapStorage[sizeof(CommandsMap)];
CommandsMap& s_Map = *new (s_MapStorage) CommandsMap(false);

typedef std::set<SerializationCache::EntryBuilder> BuilderSet;
BuilderSet* s_Builders = nullptr;

uint64_t KeyOf(ScriptingClassPtr klass)
{
    return ~reinterpret_cast<uint64_t>(klass);
}

void DestroyEntry(const CacheEntry& entry)
{
    delete entry.commands;
}

ClassSerializationCommands* CreateEntry(ScriptingClassPtr klass)
{
    ClassSerializationCommands* entry = new ClassSerializationCommands();
    entry->klass = klass;
    bool depthLimitReached = false;
    static const CommandListKey kBuiltIn[] = {
        MakeCommandListKey(kTransferFastBinaryRead, false), MakeCommandListKey(kTransferFastBinaryWrite, false),
        MakeCommandListKey(kTransferTypeTreeBuilder, false), MakeCommandListKey(kTransferReferenceRemap, true),
        MakeCommandListKey(kTransferSafeBinaryRead, false)};
    for (CommandListKey key : kBuiltIn)
        SerializationCache::BuildCommandList(key, klass, *entry, depthLimitReached);
    if (s_Builders != nullptr)
        for (SerializationCache::EntryBuilder builder : *s_Builders)
            builder(klass, *entry, depthLimitReached);
    return entry;
}

// Every live entry, linked at construction: a routine table about to be replaced first builds the lists
// that the entries made before it still lack, so that each list is built from the table it was entered under.
constinit Mutex s_EntriesMutex;
ClassSerializationCommands* s_FirstEntry = nullptr;

// Installs built lists; building itself runs outside any lock, like an entry's creation.
constinit Mutex s_InstallMutex;

void BuildSlot(ClassSerializationCommands& entry, ClassSerializationCommands::Slot& slot)
{
    SerializationCommandList local;
    // Room for a usual class at once: growing command by command reallocated the list several times.
    local.commands.reserve(16);
    local.depthLimitReached = entry.depthLimitReached.load(std::memory_order_relaxed);
    SerializationCache::BuildStandaloneCommandList(slot.key, entry.klass, local);
    Mutex::AutoLock lock(s_InstallMutex);
    // Another thread built it meanwhile: keep theirs, as a lost insertion race keeps the winner's entry.
    if (slot.built.load(std::memory_order_relaxed))
        return;
    slot.list.commands.swap(local.commands); // both under one label: the built array moves over whole
    slot.list.depthLimitReached = local.depthLimitReached;
    if (local.depthLimitReached)
        entry.depthLimitReached.store(true, std::memory_order_relaxed);
    slot.built.store(true, std::memory_order_release);
}

void ClearOnEvent()
{
    SerializationCache::Clear();
}

RuntimeInitCallbackRegistration s_Callbacks([](void*) { SerializationCache::Initialize(); },
                                            [](void*) { SerializationCache::Cleanup(); }, -999);
} // namespace

ClassSerializationCommands::ClassSerializationCommands()
{
    Mutex::AutoLock lock(s_EntriesMutex);
    next = s_FirstEntry;
    if (next != nullptr)
        next->previous = this;
    s_FirstEntry = this;
}

ClassSerializationCommands::~ClassSerializationCommands()
{
    Mutex::AutoLock lock(s_EntriesMutex);
    if (previous != nullptr)
        previous->next = next;
    else
        s_FirstEntry = next;
    if (next != nullptr)
        next->previous = previous;
}

void* ClassSerializationCommands::operator new(size_t size)
{
    return ZORVA_MALLOC_ALIGNED(kMemMono, size, 8);
}

void ClassSerializationCommands::operator delete(void* memory)
{
    ZORVA_FREE(kMemMono, memory);
}

SerializationCommandList::SerializationCommandList() : commands(kMemDynamicArray) {}

namespace SerializationCache
{
ClassSerializationCommands* Get(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    const uint64_t key = KeyOf(klass);
    for (;;)
    {
        CacheEntry found;
        if (s_Map.Find(key, found))
            return found.commands;
        ClassSerializationCommands* created = CreateEntry(klass);
        std::pair<const CacheEntry*, bool> inserted = s_Map.Insert(key, CacheEntry{created});
        if (inserted.second)
            return created;
        // Another thread was first (or the cache is gone): ours goes, theirs is found on the next look.
        delete created;
        if (inserted.first == nullptr)
            return nullptr;
    }
}

const SerializationCommandList* FindCommandList(ClassSerializationCommands* entry, CommandListKey key)
{
    if (entry == nullptr)
        return nullptr;
    for (int32_t i = 0; i < entry->count; ++i)
    {
        ClassSerializationCommands::Slot& slot = entry->slots[i];
        if (slot.key != key)
            continue;
        if (!slot.built.load(std::memory_order_acquire))
            BuildSlot(*entry, slot);
        return &slot.list;
    }
    return nullptr;
}

void BuildStandaloneCommandList(CommandListKey key, ScriptingClassPtr klass, SerializationCommandList& list)
{
    CommandBuildContext context;
    context.klass = klass;
    context.rootClass = klass;
    context.coreClasses = &CoreScriptingClasses::Get();
    context.depth = 0;
    context.key = key;
    context.traits = GetTransferFunctionScriptingTraits(CommandListKind(key));
    if (context.traits == nullptr)
        return;
    EmitSerializationCommandsForClass(context, list, false, nullptr);
}

void BuildCommandList(CommandListKey key, ScriptingClassPtr klass, ClassSerializationCommands& entry,
                      bool& depthLimitReached)
{
    if (entry.count >= ClassSerializationCommands::kMaxLists)
    {
        ErrorStringMsg("Serialization command list %d of class '%s' refused: a class keeps at most %d lists.",
                       static_cast<int>(key), ScriptingClassGetName(klass), ClassSerializationCommands::kMaxLists);
        return;
    }
    if (entry.klass == nullptr)
        entry.klass = klass;
    if (depthLimitReached)
        entry.depthLimitReached.store(true, std::memory_order_relaxed);
    depthLimitReached = entry.depthLimitReached.load(std::memory_order_relaxed);
    ClassSerializationCommands::Slot& slot = entry.slots[entry.count];
    slot.key = key;
    // Without its pass's table the list is empty now and stays so, whatever table comes later.
    if (GetTransferFunctionScriptingTraits(CommandListKind(key)) == nullptr)
        slot.built.store(true, std::memory_order_relaxed);
    ++entry.count;
}

void BuildListsBeforeTraitsChange(TransferKind kind)
{
    Mutex::AutoLock lock(s_EntriesMutex);
    for (ClassSerializationCommands* entry = s_FirstEntry; entry != nullptr; entry = entry->next)
    {
        if (entry->retired)
            continue;
        for (int32_t i = 0; i < entry->count; ++i)
        {
            ClassSerializationCommands::Slot& slot = entry->slots[i];
            if (CommandListKind(slot.key) == kind && !slot.built.load(std::memory_order_acquire))
                BuildSlot(*entry, slot);
        }
    }
}

void RegisterEntryBuilder(EntryBuilder builder)
{
    if (s_Builders == nullptr)
        s_Builders = ZORVA_NEW_ALIGNED(BuilderSet, kMemSerialization, 16)();
    s_Builders->insert(builder);
}

void UnregisterEntryBuilder(EntryBuilder builder)
{
    if (s_Builders != nullptr)
        s_Builders->erase(builder);
}

void Initialize()
{
    s_Map.Create();
    GetModuleCallbackRecord().beforeDomainUnload.Register(&ClearOnEvent);
}

void Cleanup()
{
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&ClearOnEvent);
    Clear();
    s_Map.Free(&DestroyEntry);
    if (s_Builders != nullptr)
    {
        ZORVA_DELETE(s_Builders, kMemSerialization);
        s_Builders = nullptr;
    }
}

void Clear()
{
    // The script caches memoize their entry: they must look it up again.
    if (ScriptingManager* manager = GetScriptingManager())
        manager->ForEachScriptCache([](MonoScriptCache* cache) { cache->serializationCommands = nullptr; });
    {
        // Retired entries stay readable until their table goes, but no pass may use them any more.
        Mutex::AutoLock lock(s_EntriesMutex);
        for (ClassSerializationCommands* entry = s_FirstEntry; entry != nullptr; entry = entry->next)
            entry->retired = true;
    }
    s_Map.Clear(&DestroyEntry);
}

size_t GetEntryCount()
{
    return s_Map.size();
}
} // namespace SerializationCache
