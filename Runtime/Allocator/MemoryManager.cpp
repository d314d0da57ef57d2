/*
 * Routes labelled allocations, resizes and frees to the allocator bound to the label, and finds
 * the owner by address when that allocator does not hold the block. Until InitializeAllocators
 * sets m_Ready, and again after the main thread's ThreadCleanup, allocations come from a bootstrap
 * allocator placed in the manager's own arena. Temporary requests try the calling thread's stack
 * first and then the kMemTempOverflow label. The main thread has to run ThreadInitialize before
 * other threads can get a stack. Runtime label slots are read under m_RuntimeMutex, while the
 * built-in label table is read without a lock.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/HeapAllocatorFastPath.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/JobTempAllocators.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ZorvaDefaultAllocator.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CommandLineSwitch.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace
{
const char* const kSourceFile = "Runtime/Allocator/MemoryManager";
const char* const kOutOfMemoryMessage = "Could not allocate memory: System out of memory!\n";

typedef ZorvaDefaultAllocator<LowLevelAllocator> DefaultAllocator;

// Under the address sanitizer the heaps keep no freed blocks per thread: a kept block handed to a new owner
// would hide a use after free from the sanitizer, and a leak report would name the block's first owner.
#if defined(ZORVA_ASAN)
constexpr bool kHeapsKeepThreadCaches = false;
#else
constexpr bool kHeapsKeepThreadCaches = true;
#endif

// Gives alignment minus one, with a floor of 15: 0 and 8 give 15, 32 gives 31. The alignment
// should be a power of two; 48 would give 47, which is no usable mask.
inline size_t AlignmentMask(size_t alignment)
{
    return ((alignment == 0 ? 1 : alignment) - 1) | 15;
}
} // namespace

namespace memory_manager_detail
{
// Methods compare this pointer with their own address before touching the fast paths, which are
// shared by the whole process, so another manager instance leaves them alone.
std::atomic<MemoryManager*> g_MemoryManager{nullptr};

MemoryManager& CreateMemoryManager()
{
    // Placed in static storage: creating the manager needs no heap. The guard makes concurrent first uses
    // create it once; it is never destroyed, since frees may arrive until the process ends.
    alignas(MemoryManager) static unsigned char storage[sizeof(MemoryManager)];
    static MemoryManager* manager = new (storage) MemoryManager();
    // Release pairs with the acquire loads of this pointer, so a thread that sees it also sees the
    // constructed manager. Repeated calls store the same value.
    g_MemoryManager.store(manager, std::memory_order_release);
    return *manager;
}
} // namespace memory_manager_detail

MemoryManager::MemoryManager()
{
    // An unused slot holds a small number from 1 to kMemLabelRuntimeSlotCount, and readers take
    // only larger values as allocator addresses. Any code that writes a slot has to keep to this.
    for (int k = 0; k < kMemLabelRuntimeSlotCount; ++k)
        m_RuntimeSlots[k] = (uintptr_t)(k + 1);
    m_Bootstrap = new (AllocateFromArena(sizeof(IphoneNewLabelAllocator), alignof(IphoneNewLabelAllocator)))
        IphoneNewLabelAllocator("IOS new_delete");
    for (LabelEntry& entry : m_Labels)
        entry = LabelEntry{m_Bootstrap, 0};
}

// Runs destructors by hand, newest allocator first. The bootstrap allocator is not in the list, so
// it is destroyed separately and last.
MemoryManager::~MemoryManager()
{
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
        m_AllocatorList[i]->~BaseAllocator();
    m_AllocatorCount = 0;
    m_Bootstrap->~IphoneNewLabelAllocator();
}

void* MemoryManager::AllocateFromArena(size_t size, size_t alignment)
{
    // Rounds the offset up to a power-of-two alignment: with 20 bytes used and alignment 16, start
    // is (20 + 15) & ~15 = 32. Only the offset is rounded, so the address is aligned no better
    // than m_Arena itself.
    size_t start = (m_ArenaUsed + alignment - 1) & ~(alignment - 1);
    // Running out of arena stops the process, so callers need no null check. A larger allocator
    // set may need a larger kArenaSize.
    if (start + size > kArenaSize)
        __builtin_trap();
    m_ArenaUsed = start + size;
    return m_Arena + start;
}

void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount >= kMaxAllocators)
        __builtin_trap();
    // The position in this list is also the index GetAllocatorByIndex uses, and it decides search
    // order and, reversed, destruction order.
    m_AllocatorList[m_AllocatorCount++] = allocator;
}

void MemoryManager::BindLabel(MemLabelId label, BaseAllocator* allocator)
{
    // Only built-in labels have an entry here; other identifiers leave the table unchanged.
    if (label.identifier >= 0 && label.identifier < kMemLabelBuiltinCount)
        m_Labels[label.identifier].allocator = allocator;
    // The entry points may hold a direct route to the label's previous allocator. Dropping it
    // sends later calls back through the table, where the new binding is already in place.
    if (this == memory_manager_detail::g_MemoryManager.load(std::memory_order_acquire))
    {
        ClearJobTempFastPath(label);
        ClearHeapFastPath(label);
    }
}

BaseAllocator* MemoryManager::GetBootstrapAllocator() const
{
    return m_Bootstrap;
}

StackAllocator* MemoryManager::GetCurrentThreadStackAllocator() const
{
    // Null before set-up, after the main thread's cleanup, and on a thread that has no stack.
    return m_TLSHolder ? m_TLSHolder->GetCurrentAllocator() : nullptr;
}

size_t MemoryManager::GetJobTempAllocatorBlockSize()
{
    return GetPhysicalMemoryMB() < 2048 ? 256 * 1024 : 1024 * 1024;
}

// ---- set-up and shutdown

void MemoryManager::InitializeAllocators()
{
    const char* guardValue = nullptr;
    // The switch selects the debug set. If m_DebugMode is already set without the switch, neither
    // set is built and the labels keep their current allocators.
    if (ReadCommandLineSwitch("debugallocator", &guardValue))
    {
        InitializeDebugAllocators(guardValue);
        m_DebugMode = true;
    }
    else if (!m_DebugMode)
    {
        InitializeDefaultAllocators();
    }

    // Has to follow the set-up above, since both variants overwrite the allocator of every label,
    // this one included. The second value is the substitute that GetSubAllocationLabel returns.
    m_TLSHolder = CreateAllocator<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD", this);
    m_Labels[kMemTempAllocId] = LabelEntry{m_TLSHolder, kMemTempJobAllocId};

    m_Initialized = true;
    // Set only once the table and the holder are complete: from here on Allocate dereferences
    // m_TLSHolder without a check. Allocations made during set-up still go to the bootstrap
    // allocator.
    m_Ready = true;
    if (this == memory_manager_detail::g_MemoryManager.load(std::memory_order_acquire))
    {
        SetProcessTempHolder(m_TLSHolder->GetHolderIdentifier());
        PublishHeapFastPaths();
    }
}

// Labels served by the heaps that keep small blocks per thread are reached from the entry points directly.
void MemoryManager::PublishHeapFastPaths()
{
    // In debug mode calls keep going through the label table.
    if (m_DebugMode)
        return;
    for (int id = kMemLastTemporaryId + 1; id < kMemLabelBuiltinCount; ++id)
    {
        BaseAllocator* allocator = m_Labels[id].allocator;
        // The exact type is compared, so a class derived from DefaultAllocator is not published,
        // and the cast below is valid.
        if (allocator != nullptr && typeid(*allocator) == typeid(DefaultAllocator) &&
            static_cast<DefaultAllocator*>(allocator)->KeepsThreadCaches())
            PublishHeapFastPath(MemLabelId(id), allocator);
    }
}

void MemoryManager::InitializeDebugAllocators(const char* guardValue)
{
    DebugAllocator* debug = CreateAllocator<DebugAllocator>("ALLOC_DEBUG");
    // Only the first character counts: "0" gives mode 0, "1" and also "10" give mode 1, and a
    // missing or different value gives mode 2.
    int mode = 2;
    if (guardValue && guardValue[0] == '0')
        mode = 0;
    else if (guardValue && guardValue[0] == '1')
        mode = 1;
    debug->SetGuardMode(mode);
    for (LabelEntry& entry : m_Labels)
        entry.allocator = debug;
}

void MemoryManager::InitializeDefaultAllocators()
{
    DefaultAllocator* defaultAllocator = CreateAllocator<DefaultAllocator>("ALLOC_DEFAULT", kHeapsKeepThreadCaches);
    // Every label gets the general heap first, so none is left on the bootstrap allocator by
    // omission. The bindings below replace it for chosen labels and therefore have to come after
    // this loop.
    for (LabelEntry& entry : m_Labels)
        entry.allocator = defaultAllocator;

    SetupJobTempAllocators(*this, GetJobTempAllocatorBlockSize());

    // "systemallocator" is accepted; the allocator set is the same with or without it.
    ReadCommandLineSwitch("systemallocator");

    BindLabel(kMemNewDelete, CreateAllocator<IphoneNewLabelAllocator>("IOS new_delete"));
    BindLabel(kMemBaseObject, CreateAllocator<DefaultAllocator>("ALLOC_GAMEOBJECT", kHeapsKeepThreadCaches));
    // One heap is shared by all the graphics labels below, so a block allocated under one of them
    // can be freed or resized under another without a search for its owner.
    BaseAllocator* gfx = CreateAllocator<DefaultAllocator>("ALLOC_GFX", kHeapsKeepThreadCaches);
    for (MemLabelId label :
         {kMemTexture, kMemBatchedGeometry, kMemVertexData, kMemGeometry, kMemImmediateGeometry, kMemDynamicGeometry})
        BindLabel(label, gfx);
    // The loop above moved this label to the general heap; this puts it back.
    BindLabel(kMemBootstrap, m_Bootstrap);
}

// Room for this thread's temporary stack. Every temporary allocation stores to the stack's words and then
// reads the thread-local slot that points at it; where a word shares the slot's offset within its page, the
// processor holds the load as if it depended on the store (it compares the low 12 bits first), which made the
// label path half again as slow in some runs. A place whose words all miss that offset is kept.
void* MemoryManager::PlaceThreadStack()
{
    constexpr uintptr_t kPage = 4096;
    const uintptr_t slot = reinterpret_cast<uintptr_t>(&t_FastPathTempStack) % kPage;
    // Offsets are compared modulo the page, in both directions: the slot may fall inside the
    // block, or the block may start inside the slot. With slot offset 16 and block offset 4080,
    // (16 + 4096 - 4080) % 4096 = 32, so the slot falls 32 bytes into the block although the block
    // crosses a page boundary.
    const auto aliases = [slot](void* memory)
    {
        const uintptr_t first = reinterpret_cast<uintptr_t>(memory) % kPage;
        return (slot + kPage - first) % kPage < sizeof(StackAllocator) ||
               (first + kPage - slot) % kPage < sizeof(t_FastPathTempStack);
    };
    constexpr int kTries = 4;
    void* refused[kTries] = {};
    void* memory = nullptr;
    for (int i = 0; i < kTries; ++i)
    {
        memory = Allocate(sizeof(StackAllocator), 64, kMemManager, kAllocateOptionNone, kSourceFile, __LINE__);
        if (memory == nullptr || !aliases(memory))
            break;
        // Refused blocks are held until the search ends; if freed at once, the allocator could
        // return the same address on the next try.
        refused[i] = memory;
        memory = nullptr;
    }
    // Every try aliasing (not seen): the last one serves.
    if (memory == nullptr)
        for (int i = kTries - 1; i >= 0 && memory == nullptr; --i)
            std::swap(memory, refused[i]);
    // The swap left null in the place of the chosen block, so only the others are freed. A failed
    // allocation after a refused one also ends up using the refused block.
    for (void* other : refused)
        if (other != nullptr)
            Deallocate(other, kMemManager);
    return memory;
}

void MemoryManager::ThreadInitialize(size_t tempBlockSize)
{
    bool mainThread = Thread::CurrentThreadIsMainThread();
    // Only the main thread builds the allocators. Another thread that calls earlier finds no
    // holder, returns without a stack, and may call again later.
    if (mainThread && !m_Initialized)
        InitializeAllocators();
    // Without a stack, temporary requests fall through to kMemTempOverflow, which in debug mode
    // lets the debug allocator see them. The last test makes a second call on the same thread
    // harmless.
    if (m_DebugMode || !m_TLSHolder || m_TLSHolder->GetCurrentAllocator())
        return;

    void* memory = PlaceThreadStack();
    if (!memory)
        return;
    // The label names where the stack turns when it is full; it differs between the main thread
    // and the others.
    StackAllocator* stack = new (memory)
        StackAllocator(tempBlockSize, mainThread ? kMemTempJobAlloc : kMemTempOverflow, "ALLOC_TEMP_THREAD", this);
    m_TLSHolder->ThreadInitialize(stack);
}

void MemoryManager::EnsureMainThreadInitialized()
{
    // Has no effect on set-up when called from another thread, because ThreadInitialize builds the
    // allocators on the main thread only.
    if (!m_Initialized)
        ThreadInitialize(kMainThreadTempBlockSize);
}

void MemoryManager::ThreadCleanup()
{
    // Each thread that ends gives the allocators a chance to drop what they hold for it. Only the
    // main thread goes on to tear everything down, so other threads must be done with these
    // allocators by then.
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_AllocatorList[i]->ThreadCleanup();
    if (!Thread::CurrentThreadIsMainThread())
        return;

    // Direct routes are withdrawn before the allocators are destroyed; otherwise an entry point
    // could still reach a dead one.
    if (m_TLSHolder)
        WithdrawProcessTempHolder(m_TLSHolder->GetHolderIdentifier());
    if (this == memory_manager_detail::g_MemoryManager.load(std::memory_order_acquire))
    {
        for (int id = kMemTempJobAllocId; id <= kMemLastTemporaryId; ++id)
            ClearJobTempFastPath(MemLabelId(id));
        for (int id = 0; id < kMemLabelBuiltinCount; ++id)
            ClearHeapFastPath(MemLabelId(id));
    }
    m_TLSHolder = nullptr;
    // From here on allocations go to the bootstrap allocator and frees search by address.
    // m_Initialized stays set, so a later ThreadInitialize does not build the allocators again.
    m_Ready = false;
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
        m_AllocatorList[i]->~BaseAllocator();
    m_AllocatorCount = 0;
    for (LabelEntry& entry : m_Labels)
        entry = LabelEntry{m_Bootstrap, 0};
}

void MemoryManager::FrameUpdate(bool isFinal)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_AllocatorList[i]->FrameUpdate(isFinal);
}

void MemoryManager::ThreadFrameUpdate()
{
    // Touches only the calling thread's stack, so each thread with a stack has to make this call
    // itself.
    if (StackAllocator* stack = GetCurrentThreadStackAllocator())
        stack->FrameUpdate(false);
}

// ---- allocation

// Raises the alignment to at least 16 and refuses sizes that would overflow once padded.
bool MemoryManager::CheckRequest(size_t size, size_t& alignment, int options, const char*, int)
{
    size_t mask = AlignmentMask(alignment);
    // The limit is formed by subtraction because adding to size could itself wrap. With alignment
    // 16 the mask is 15, and sizes above SIZE_MAX - 65552 are refused.
    if (size > SIZE_MAX - mask - 65537)
    {
        bool mayFail = (options & kAllocateOptionReturnNullIfOutOfMemory) != 0;
        DebugStringToFile("Overflow in memory allocator.", kSourceFile, __LINE__, mayFail ? 0x200 : 0x11);
        return false;
    }
    // Written back to the caller, so the allocators receive at least 16. A refused request leaves
    // the caller's value as it was.
    alignment = mask + 1;
    return true;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    // A zero-size request still gets a block of its own, so null can only mean failure.
    if (size == 0)
        size = 1;
    if (!CheckRequest(size, alignment, options, file, line))
        return nullptr;

    // On this path options are not consulted and a failure is returned without a report.
    if (!m_Ready)
        return m_Bootstrap->Allocate(size, alignment);

    if (label.identifier == kMemTempAllocId)
    {
        if (StackAllocator* stack = m_TLSHolder->GetCurrentAllocator())
        {
            if (void* p = stack->Allocate(size, alignment))
                return p;
        }
        // Reached when the thread has no stack or its stack returned null. An out-of-memory report
        // will then name the overflow label, not the one the caller passed.
        label = kMemTempOverflow;
    }

    BaseAllocator* allocator = GetAllocator(label);
    void* p = allocator ? allocator->Allocate(size, alignment) : nullptr;
    if (!p && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        ReportOutOfMemory(size, alignment, label, line, file);
    return p;
}

void MemoryManager::Deallocate(void* p, MemLabelId label)
{
    if (!p)
        return;
    if (!m_Ready)
    {
        // The label table may no longer name the allocator that made the block, so the owner is
        // found by address.
        DeallocateByOwner(p);
        return;
    }
    if (label.identifier == kMemTempAllocId)
    {
        StackAllocator* stack = m_TLSHolder->GetCurrentAllocator();
        // A block that the stack does not recognise, such as one served by the overflow label, is
        // passed on to that label.
        if (stack && stack->TryDeallocate(p))
            return;
        label = kMemTempOverflow;
    }
    BaseAllocator* allocator = GetAllocator(label);
    // Temporary labels get no ownership check, so the block has to be freed under the label it was
    // allocated with.
    if (label.IsTemporary())
    {
        if (allocator)
            allocator->Deallocate(p);
        return;
    }
    // A block may be older than its label's current binding, for example one the bootstrap
    // allocator served before set-up. It is declined here and freed through its owner.
    if (allocator && allocator->TryDeallocate(p))
        return;
    DeallocateByOwner(p);
}

void* MemoryManager::Reallocate(void* p, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                                int line)
{
    if (!p)
        return Allocate(size, alignment, label, options, file, line);
    // Size zero frees the block, so a null result here is not a failure. In contrast, the null
    // returned by the size check below leaves p valid.
    if (size == 0)
    {
        Deallocate(p, label);
        return nullptr;
    }
    if (!CheckRequest(size, alignment, options, file, line))
        return nullptr;

    if (!m_Ready)
        return m_Bootstrap->Reallocate(p, size, alignment);

    if (!label.IsTemporary())
    {
        BaseAllocator* allocator = GetAllocator(label);
        if (allocator && allocator->Contains(p))
        {
            void* moved = allocator->Reallocate(p, size, alignment);
            if (!moved && !(options & kAllocateOptionReturnNullIfOutOfMemory))
                ReportOutOfMemory(size, alignment, label, line, file);
            return moved;
        }
        // The block lives elsewhere: move it to the label's allocator.
        void* fresh = Allocate(size, alignment, label, options, file, line);
        // The old block is untouched on failure and still belongs to the caller.
        if (!fresh)
            return nullptr;
        if (BaseAllocator* owner = FindOwningAllocator(p))
        {
            // Copies no more than both blocks hold: growing from 64 to 256 bytes copies 64, and so
            // does shrinking from 256 to 64.
            memcpy(fresh, p, std::min(owner->GetAllocationSize(p), size));
            owner->Deallocate(p);
        }
        return fresh;
    }

    BaseAllocator* allocator = nullptr;
    if (label.identifier == kMemTempAllocId)
    {
        // The thread's stack gets the first try. Without one, the overflow allocator is used
        // directly, and the retry below is skipped because it would ask the same allocator again.
        allocator = m_TLSHolder->GetCurrentAllocator();
        if (!allocator)
            label = kMemTempOverflow;
    }
    if (!allocator)
        allocator = GetAllocator(label);
    void* moved = allocator ? allocator->Reallocate(p, size, alignment) : nullptr;
    if (!moved)
    {
        // Retried once under label 2, but only with an allocator that owns the block: handing a block to an
        // allocator that does not own it would corrupt both.
        BaseAllocator* overflow = GetAllocator(kMemTempOverflow);
        if (overflow && overflow != allocator && overflow->Contains(p))
            moved = overflow->Reallocate(p, size, alignment);
    }
    if (!moved && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        ReportOutOfMemory(size, alignment, label, line, file);
    return moved;
}

BaseAllocator* MemoryManager::GetRuntimeLabelAllocator(int id) const
{
    if (id < kMemLabelFirstRuntime || id >= kMemLabelCount)
        return nullptr;
    Mutex::AutoLock lock(m_RuntimeMutex);
    // A slot still holding its small start number yields null. The lock covers only the read, so
    // it does not keep the returned allocator alive.
    uintptr_t value = m_RuntimeSlots[id - kMemLabelFirstRuntime];
    return value > kMemLabelRuntimeSlotCount ? (BaseAllocator*)value : nullptr;
}

MemLabelId MemoryManager::GetSubAllocationLabel(MemLabelId label) const
{
    int id = label.identifier;
    // Zero means no substitute, so identifier 0 cannot serve as one.
    if (id >= 0 && id < kMemLabelBuiltinCount && m_Labels[id].substitute != 0)
        return MemLabelId(m_Labels[id].substitute);
    return label;
}

BaseAllocator* MemoryManager::GetAllocatorByIndex(int index) const
{
    if (index < 0)
        return nullptr;
    if (index < m_AllocatorCount)
        return m_AllocatorList[index];
    // Runtime slots follow the listed allocators: with 5 in the list, index 7 is slot 2. Null can
    // also mean an empty slot, so a loop over the indexes has to skip it and go on.
    index -= m_AllocatorCount;
    if (index >= kMemLabelRuntimeSlotCount)
        return nullptr;
    Mutex::AutoLock lock(m_RuntimeMutex);
    uintptr_t value = m_RuntimeSlots[index];
    return value > kMemLabelRuntimeSlotCount ? (BaseAllocator*)value : nullptr;
}

BaseAllocator* MemoryManager::FindOwningAllocator(const void* p) const
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_AllocatorList[i];
        // The holder of the thread stacks is passed over here and asked last, after the bootstrap
        // allocator and the runtime slots.
        if (allocator != m_TLSHolder && allocator->IsUsable() && allocator->Contains(p))
            return allocator;
    }
    if (m_Bootstrap->Contains(p))
        return m_Bootstrap;
    {
        Mutex::AutoLock lock(m_RuntimeMutex);
        for (uintptr_t value : m_RuntimeSlots)
        {
            if (value > kMemLabelRuntimeSlotCount && ((BaseAllocator*)value)->Contains(p))
                return (BaseAllocator*)value;
        }
    }
    if (m_TLSHolder && m_TLSHolder->Contains(p))
        return m_TLSHolder;
    return nullptr;
}

void MemoryManager::DeallocateByOwner(void* p)
{
    // With no owner found, the block goes to the C library while the manager is ready. Otherwise
    // it is left alone, since its allocator may already have been destroyed.
    if (BaseAllocator* owner = FindOwningAllocator(p))
        owner->Deallocate(p);
    else if (m_Ready)
        free(p);
}

// ---- statistics and reports

size_t MemoryManager::SumOverAllocators(size_t (BaseAllocator::*statistic)() const) const
{
    // The bootstrap allocator is counted separately because it is not in the list.
    // AppendMemoryOverview does not print it under that role, so the printed lines need not add up
    // to these totals.
    size_t total = (m_Bootstrap->*statistic)();
    for (int i = 0; i < m_AllocatorCount; ++i)
        total += (m_AllocatorList[i]->*statistic)();
    Mutex::AutoLock lock(m_RuntimeMutex);
    for (uintptr_t value : m_RuntimeSlots)
        if (value > kMemLabelRuntimeSlotCount)
            total += (((BaseAllocator*)value)->*statistic)();
    return total;
}

size_t MemoryManager::GetTotalUsedBytes() const
{
    return SumOverAllocators(&BaseAllocator::GetUsedBytes);
}

size_t MemoryManager::GetTotalReservedBytes() const
{
    return SumOverAllocators(&BaseAllocator::GetReservedBytes);
}

size_t MemoryManager::AppendMemoryOverview(char* buffer, size_t length, size_t capacity) const
{
    static const char kTitle[] = "Memory overview\n\n";
    // length must not exceed capacity, or this unsigned difference wraps to a huge value.
    if (capacity - length <= 16)
        return length;
    if (length + sizeof(kTitle) > capacity)
        return length;
    memcpy(buffer + length, kTitle, sizeof(kTitle));
    // The terminator is copied but not counted, so the next line overwrites it: the title adds 17
    // to length, not 18.
    length += sizeof(kTitle) - 1;

    for (int index = 0; index < m_AllocatorCount + kMemLabelRuntimeSlotCount; ++index)
    {
        BaseAllocator* allocator = GetAllocatorByIndex(index);
        if (!allocator)
            continue;
        char line[256];
        int n = snprintf(line, sizeof(line), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                         allocator->GetUsedBytes(), allocator->GetPeakUsedBytes(), allocator->GetReservedBytes());
        // snprintf returns the length the full line would have had, so a cut-off line is detected
        // and left out.
        if (n < 0 || n >= (int)sizeof(line))
            continue;
        // The first line that does not fit ends the list. The text so far keeps its terminator,
        // and the returned length excludes it.
        if (length + (size_t)n + 1 > capacity)
            break;
        memcpy(buffer + length, line, (size_t)n + 1);
        length += (size_t)n;
    }
    return length;
}

void MemoryManager::PrintMemoryOverview() const
{
    char buffer[8192];
    // Keeps the buffer a valid string even if nothing is appended.
    buffer[0] = 0;
    AppendMemoryOverview(buffer, 0, sizeof(buffer));
    PrintConsole("%s", buffer);
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t alignment, MemLabelId label, int line, const char* file)
{
    char stackBuffer[512];
    // Asking for a quiet failure is essential: a failed allocation here would otherwise call this
    // method again without end. The small buffer on the stack then takes over.
    char* buffer = (char*)Allocate(kOutOfMemoryReportSize, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory,
                                   kSourceFile, __LINE__);
    size_t capacity = buffer ? kOutOfMemoryReportSize : sizeof(stackBuffer);
    char* text = buffer ? buffer : stackBuffer;

    int n = snprintf(text, capacity,
                     "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu alignment. "
                     "MemoryLabel: %s\nAllocation happened at: Line:%d in %s\n",
                     size, alignment, GetMemLabelName(label), line, file ? file : "");
    // A message that failed or was cut off, for example by a long path in the small buffer, is
    // replaced by the fixed text.
    if (n < 0 || (size_t)n >= capacity)
    {
        PrintConsole("%s", kOutOfMemoryMessage);
        DebugStringToFile(kOutOfMemoryMessage, kSourceFile, __LINE__, 0x8011);
    }
    else
    {
        // The overview is added only to the large buffer, starting at offset n so that it
        // overwrites the message's terminator.
        if (buffer)
            AppendMemoryOverview(text, (size_t)n, capacity);
        PrintConsole("%s", text);
        DebugStringToFile(text, kSourceFile, __LINE__, 0x8011);
    }
    if (buffer)
        Deallocate(buffer, kMemTempAlloc);
}
