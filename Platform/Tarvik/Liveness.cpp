#include "Tarvik/Liveness.h"

#include "Tarvik/Internal.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Object.h"
#include "Tarvik/Threading.h"

#include <gc/gc.h>
#include <gc/gc_mark.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace Tarvik
{

struct LivenessWalk
{
    Class* filter;
    int32_t capacity;
    LivenessBatchCallback onBatch;
    LivenessWorldCallback onEnd;
    void* userData;
    // In uncollectable collector memory, so objects waiting in a batch stay alive until handed over.
    Object** batch;
    int32_t count;
    std::unordered_set<const void*> classes; // every class record: tells objects from raw blocks
    std::unordered_set<const void*> guarded; // classes whose objects are read under their monitor
    std::unordered_set<const void*> visited;
    std::vector<void*> pending;
};

namespace
{
constexpr int32_t kMinBatchCapacity = 1000;
constexpr int kPointerFreeKind = 0; // the collector's kind of blocks without references

std::mutex& GuardedMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::unordered_set<const void*>& GuardedClasses()
{
    static auto* const classes = new std::unordered_set<const void*>(); // outlives threads that still exit
    return *classes;
}

void Flush(LivenessWalk* walk)
{
    if (walk->count > 0 && walk->onBatch != nullptr)
        walk->onBatch(walk->batch, walk->count, walk->userData);
    walk->count = 0;
}

// Queues the block a word points into, once.
void Consider(LivenessWalk* walk, const void* word)
{
    void* base = GC_base(const_cast<void*>(word));
    if (base != nullptr && walk->visited.insert(base).second)
        walk->pending.push_back(base);
}

void ScanWords(LivenessWalk* walk, const void* start, std::size_t bytes)
{
    const char* p = static_cast<const char*>(start);
    // Other threads may change a word as it is read (counters and states they update atomically): an aligned
    // word is read as one relaxed atomic load, which costs a plain load and is never torn.
    const bool aligned = reinterpret_cast<uintptr_t>(p) % alignof(void*) == 0;
    for (std::size_t offset = 0; offset + sizeof(void*) <= bytes; offset += sizeof(void*))
    {
        const void* word;
        if (aligned)
            word = __atomic_load_n(reinterpret_cast<const void* const*>(p + offset), __ATOMIC_RELAXED);
        else
            std::memcpy(&word, p + offset, sizeof(word));
        if (word != nullptr)
            Consider(walk, word);
    }
}

Class* ClassOfBlock(LivenessWalk* walk, void* base, std::size_t size)
{
    if (size < sizeof(Object))
        return nullptr;
    Class* klass;
    std::memcpy(&klass, static_cast<char*>(base) + sizeof(void*), sizeof(klass));
    return walk->classes.count(klass) != 0 ? klass : nullptr;
}

// Hands the block to the batch when it is an object the filter matches, and queues what it points to.
void Visit(LivenessWalk* walk, void* base, Class* klass, int kind, std::size_t size)
{
    if (klass != nullptr && (walk->filter == nullptr || klass->IsSubclassOf(walk->filter)))
    {
        walk->batch[walk->count++] = static_cast<Object*>(base);
        if (walk->count == walk->capacity)
            Flush(walk);
    }
    if (kind != kPointerFreeKind)
        ScanWords(walk, base, size);
}

bool IsGuarded(LivenessWalk* walk, Class* klass)
{
    return klass != nullptr && walk->guarded.count(klass) != 0;
}

// The object and its storage are read while no other thread can change them or swap the storage for a new
// block; what the storage points to is queued and read after the monitor is left.
void VisitGuarded(LivenessWalk* walk, void* base, Class* klass, int kind, std::size_t size)
{
    Monitor::Lock lock(static_cast<Object*>(base));
    const std::size_t first = walk->pending.size();
    Visit(walk, base, klass, kind, size);
    std::vector<void*> storage(walk->pending.begin() + static_cast<std::ptrdiff_t>(first), walk->pending.end());
    walk->pending.resize(first);
    for (void* block : storage)
    {
        std::size_t blockSize = 0;
        int blockKind = GC_get_kind_and_size(block, &blockSize);
        Class* blockClass = ClassOfBlock(walk, block, blockSize);
        if (IsGuarded(walk, blockClass))
            walk->pending.push_back(block); // under its own monitor, once this one is left
        else
            Visit(walk, block, blockClass, blockKind, blockSize);
    }
}

void Drain(LivenessWalk* walk)
{
    while (!walk->pending.empty())
    {
        void* base = walk->pending.back();
        walk->pending.pop_back();
        std::size_t size = 0;
        int kind = GC_get_kind_and_size(base, &size);
        Class* klass = ClassOfBlock(walk, base, size);
        if (IsGuarded(walk, klass))
            VisitGuarded(walk, base, klass, kind, size);
        else
            Visit(walk, base, klass, kind, size);
    }
}
} // namespace

LivenessWalk* LivenessBegin(Class* filter, int32_t batchCapacity, LivenessBatchCallback onBatch, void* userData,
                            LivenessWorldCallback onEnd, LivenessWorldCallback onBegin)
{
    auto* walk = new LivenessWalk();
    walk->filter = filter;
    walk->capacity = batchCapacity < kMinBatchCapacity ? kMinBatchCapacity : batchCapacity;
    walk->onBatch = onBatch;
    walk->onEnd = onEnd;
    walk->userData = userData;
    {
        detail::CollectorGate gate;
        walk->batch = static_cast<Object**>(GC_MALLOC_UNCOLLECTABLE(sizeof(Object*) * walk->capacity));
    }
    walk->count = 0;
    {
        std::lock_guard lock(Registry::Mutex());
        for (Class* k : Registry::AllClasses())
            walk->classes.insert(k);
    }
    {
        std::lock_guard lock(GuardedMutex());
        walk->guarded = GuardedClasses();
    }
    if (onBegin != nullptr)
        onBegin(userData);
    return walk;
}

void LivenessFromRoot(Object* root, LivenessWalk* walk)
{
    if (root == nullptr || walk == nullptr)
        return;
    Consider(walk, root);
    Drain(walk);
}

void LivenessFromStatics(LivenessWalk* walk)
{
    if (walk == nullptr)
        return;
    std::vector<Class*> classes;
    {
        std::lock_guard lock(Registry::Mutex());
        classes = Registry::AllClasses();
    }
    for (Class* k : classes)
    {
        for (Field* field : k->Fields())
        {
            if (!field->IsStatic() || field->StaticAddress() == nullptr)
                continue;
            Class* type = field->GetType()->GetClass();
            if (type->IsValueType() && !type->HasReferences())
                continue;
            std::size_t bytes = type->IsValueType() ? static_cast<std::size_t>(type->ValueSize()) : sizeof(void*);
            ScanWords(walk, field->StaticAddress(), bytes);
        }
        Drain(walk);
    }
}

void LivenessEnd(LivenessWalk* walk)
{
    if (walk == nullptr)
        return;
    Flush(walk);
    if (walk->onEnd != nullptr)
        walk->onEnd(walk->userData);
    {
        detail::CollectorGate gate;
        GC_FREE(walk->batch);
    }
    delete walk;
}

void LivenessGuardWithMonitor(Class* klass)
{
    if (klass == nullptr)
        return;
    std::lock_guard lock(GuardedMutex());
    GuardedClasses().insert(klass);
}

} // namespace Tarvik
