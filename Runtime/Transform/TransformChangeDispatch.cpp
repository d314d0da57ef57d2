/*
 * Records which transforms changed and hands them to registered systems, each of which owns one
 * bit of a 64-bit mask. Registration assigns the bit and files it under change kinds and,
 * optionally, component types; the interest calls then put it on the elements of a block. Marked
 * blocks enter one queue through QueueHierarchy, and a visit walks that queue, reports and clears
 * the requested bits, and drops blocks with nothing left pending. Summary masks on the block and
 * on the dispatch let work be skipped early, so they must cover the element bits below them. A
 * block also stores its own queue slot, which has to move with the queue entry.
 */
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Null before InitializeInstance and again after CleanupInstance, so Get can return null outside
// that span.
TransformChangeDispatch* s_Instance = nullptr;

void InitializeDispatch(void*)
{
    TransformChangeDispatch::InitializeInstance();
}
void CleanupDispatch(void*)
{
    TransformChangeDispatch::CleanupInstance();
}
RuntimeInitCallbackRegistration s_DispatchRegistration(&InitializeDispatch, &CleanupDispatch, -2);
} // namespace

TransformChangeDispatch* TransformChangeDispatch::Get()
{
    return s_Instance;
}

void TransformChangeDispatch::InitializeInstance()
{
    if (s_Instance == nullptr)
        s_Instance = ZORVA_NEW(TransformChangeDispatch, kMemDefault)(kMemDefault);
}

void TransformChangeDispatch::CleanupInstance()
{
    if (s_Instance == nullptr)
        return;
    ZORVA_DELETE(s_Instance, kMemDefault);
    s_Instance = nullptr;
}

TransformChangeDispatch::TransformChangeDispatch(MemLabelId)
    : m_CombinedChanged(0), m_Queue(kMemDynamicArray), m_KindMasks{}, m_Registered(0), m_TypeInterestSystems(0),
      m_TypeTable(kMemHashMap), m_NotQueued(0)
{
}

TransformChangeDispatch::~TransformChangeDispatch()
{
    // Blocks that outlive the dispatch must not point into a freed queue.
    for (TransformHierarchy* h : m_Queue)
        h->changeDispatchIndex = -1;
}

// Registration ---------------------------------------------------------------------------------------------

TransformChangeSystemHandle TransformChangeDispatch::RegisterSystem(const char* name, uint32_t kinds)
{
    // Takes the lowest free bit, so handles are reused after UnregisterSystem: with bits 0 and 2
    // taken, the next handle is 1.
    for (int bit = 0; bit < kMaxSupportedSystems; ++bit)
    {
        const uint64_t mask = uint64_t(1) << bit;
        if (m_Registered & mask)
            continue;
        m_Registered |= mask;
        m_Names[bit].assign(name != nullptr ? name : "");
        // The argument kinds is a bit set indexed by change kind: the value 5 files the system
        // under kinds 0 and 2.
        for (int kind = 0; kind < kChangeKindCount; ++kind)
            if (kinds & (1u << kind))
                m_KindMasks[kind] |= mask;
        return bit;
    }
    ErrorStringMsg("Only up to %d systems are supported in TransformChangeDispatch", int(kMaxSupportedSystems));
    return -1;
}

TransformChangeSystemHandle TransformChangeDispatch::RegisterSystemForType(const char* name, const RuntimeType* type,
                                                                           uint32_t kinds)
{
    const TransformChangeSystemHandle handle = RegisterSystem(name, kinds);
    if (handle < 0)
        return handle;
    const uint64_t mask = uint64_t(1) << handle;
    m_TypeInterestSystems |= mask;
    dynamic_array<const RuntimeType*> types(kMemTempAlloc);
    // The type tree is expanded once, here, so GetInterestForType needs a single lookup of the
    // exact type and never walks base classes.
    TypeManager::Get().FindAllDerivedTypes(type, types, true);
    for (const RuntimeType* derived : types)
        m_TypeTable[static_cast<int32_t>(derived->runtimeTypeIndex)] |= mask;
    return handle;
}

// Takes the handle by reference and leaves it at -1, so a second call with the same variable stops
// at the range check. The bit must leave every dispatch mask, because RegisterSystem can give it
// to another system at once, which would otherwise inherit these kinds, types and the not-queued
// setting.
void TransformChangeDispatch::UnregisterSystem(TransformChangeSystemHandle& handle)
{
    if (handle < 0 || handle >= kMaxSupportedSystems)
    {
        handle = -1;
        return;
    }
    const uint64_t mask = uint64_t(1) << handle;
    m_Names[handle].clear();
    m_Registered &= ~mask;
    m_CombinedChanged &= ~mask;
    m_NotQueued &= ~mask;
    for (uint64_t& kindMask : m_KindMasks)
        kindMask &= ~mask;
    if (m_TypeInterestSystems & mask)
    {
        for (auto& entry : m_TypeTable)
            entry.second &= ~mask;
        m_TypeInterestSystems &= ~mask;
    }
    handle = -1;
}

// Lasts until the system is unregistered. Pending bits of such a system do not count in
// VisitRangeJob, so they neither keep a block in the queue nor cause its elements to be walked.
void TransformChangeDispatch::SetSystemNotQueued(TransformChangeSystemHandle handle)
{
    if (handle >= 0)
        m_NotQueued |= uint64_t(1) << handle;
}

uint64_t TransformChangeDispatch::GetChangeKindMask(uint32_t kinds) const
{
    uint64_t mask = 0;
    for (int kind = 0; kind < kChangeKindCount; ++kind)
        if (kinds & (1u << kind))
            mask |= m_KindMasks[kind];
    return mask;
}

// The returned pointer refers to the string held in m_Names, so it should not be kept across
// unregistering or reusing the handle.
const char* TransformChangeDispatch::GetSystemName(TransformChangeSystemHandle handle) const
{
    return handle >= 0 && handle < kMaxSupportedSystems ? m_Names[handle].c_str() : "";
}

// Interest ------------------------------------------------------------------------------------------------

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& h, uint32_t index,
                                                 TransformChangeSystemHandle system)
{
    // The sign test comes first because shifting by a negative handle is undefined.
    return system >= 0 && (h.systemInterested[index] >> system) & 1u;
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t index,
                                                  TransformChangeSystemHandle system, bool on)
{
    // Runs before the handle check, so a call with a negative handle still refreshes the block's
    // kind masks. A block holds a copy of them, and systems registered later are missing from it
    // until the next copy.
    CopyKindMasks(h);
    if (system < 0)
        return;
    const uint64_t mask = uint64_t(1) << system;
    if (on)
    {
        h.systemInterested[index] |= mask;
        h.combinedSystemInterest |= mask;
    }
    else
    {
        // The block's combined interest keeps the bit, since other elements may still carry it; it
        // may therefore claim too much, which only costs a wasted look. The pending change is
        // dropped too, so the system no longer receives this element.
        h.systemInterested[index] &= ~mask;
        h.systemChanged[index] &= ~mask;
    }
}

uint64_t TransformChangeDispatch::GetInterestForType(const RuntimeType* type) const
{
    auto found = m_TypeTable.find(static_cast<int32_t>(type->runtimeTypeIndex));
    return found != m_TypeTable.end() ? found->second : 0;
}

void TransformChangeDispatch::AddInterestForType(TransformHierarchy& h, uint32_t index, const RuntimeType* type)
{
    const uint64_t bits = GetInterestForType(type);
    h.systemInterested[index] |= bits;
    h.combinedSystemInterest |= bits;
}

// Rebuilds the type-driven bits from the components now present and leaves bits set through
// SetSystemInterested for other systems alone. If interest is 0101 and only bit 2 belongs to a
// type system, 0001 is kept and bit 2 returns only if a present component's type asks for it.
void TransformChangeDispatch::RefreshInterestForType(TransformHierarchy& h, uint32_t index)
{
    Transform* transform = h.mainThreadOnlyTransformPointers[index];
    uint64_t interest = h.systemInterested[index] & ~m_TypeInterestSystems;
    if (transform != nullptr)
    {
        interest |= GetInterestForType(transform->GetType());
        if (GameObject* go = transform->GetGameObjectPtr())
            for (const ComponentPair& pair : go->GetComponentContainer())
                if (!pair.component->Is<Transform>())
                    interest |= GetInterestForType(pair.component->GetType());
    }
    h.systemInterested[index] = interest;
    // Pending changes of systems that just lost interest go away with the interest.
    h.systemChanged[index] &= interest;
    h.combinedSystemInterest |= interest;
}

void TransformChangeDispatch::CopyKindMasks(TransformHierarchy& h) const
{
    h.systemOwnChangeMask = m_KindMasks[kOwnValue];
    h.systemTranslationMask = m_KindMasks[kTranslation];
    h.systemRotationMask = m_KindMasks[kRotation];
    h.systemScaleMask = m_KindMasks[kScale];
}

// Relies on nextIndices listing a subtree contiguously after its top element. The deep count
// includes the element itself, so a count of 4 means three steps, hence the start at 1.
void MarkSelfAndDescendants(TransformHierarchy& h, uint32_t index, uint64_t self, uint64_t below)
{
    MarkChanged(h, index, self);
    if (below == 0)
        return;
    int32_t i = h.nextIndices[index];
    for (uint32_t k = 1; k < h.deepChildCount[index]; ++k, i = h.nextIndices[i])
        MarkChanged(h, static_cast<uint32_t>(i), below);
}

// Queue -------------------------------------------------------------------------------------------------

void TransformChangeDispatch::QueueHierarchy(TransformHierarchy& h)
{
    // Done even for a block that is already queued: visits return early when the dispatch-wide
    // mask lacks their bits, so newly changed systems must be added each time.
    CombineChanged(h.combinedSystemChanged);
    if (WouldQueue(h))
        Enqueue(h);
}

// Does not check for an existing entry; QueueHierarchy asks WouldQueue first, and a second entry
// would break the one-slot-per-block rule.
void TransformChangeDispatch::Enqueue(TransformHierarchy& h)
{
    h.changeDispatchIndex = static_cast<int32_t>(m_Queue.size());
    m_Queue.push_back(&h);
}

// Constant-time removal by moving the last block into the gap: taking A out of A, B, C leaves C, B
// with C at slot 0. The order of the queue is not preserved.
void TransformChangeDispatch::Dequeue(TransformHierarchy& h)
{
    const int32_t slot = h.changeDispatchIndex;
    if (slot < 0)
        return;
    TransformHierarchy* last = m_Queue.back();
    m_Queue[slot] = last;
    last->changeDispatchIndex = slot;
    m_Queue.pop_back();
    // Has to come last: when the block is itself the last entry, the lines above write its old
    // slot back into it.
    h.changeDispatchIndex = -1;
}

// Visits ------------------------------------------------------------------------------------------------

namespace
{
// A range is worth a worker when it holds this many blocks or this many elements, whichever is fewer blocks:
// below both, walking it costs the calling thread less than waking a worker for it and then reading the lines
// that worker wrote. Larger blocks keep the ranges the worker count allows.
constexpr uint64_t kMinBlocksPerVisitJob = 256;
constexpr uint64_t kMinElementsPerVisitJob = 4096;

// One visit's shared record; each job takes the range of its index.
struct VisitJobData
{
    TransformChangeDispatch* dispatch;
    uint64_t mask;
    TransformChangeDispatch::VisitCallback callback;
    void* userData;
};
} // namespace

// Walks one range of the queue, and may run beside other ranges, so it writes only its own blocks
// and its own part of m_Queue. Kept blocks are packed at the front of the range, and the caller
// closes the gaps between ranges.
void TransformChangeDispatch::VisitRangeJob(uint64_t mask, VisitRange& range, uint32_t jobIndex, VisitCallback callback,
                                            void* userData)
{
    TransformAccess accesses[kBatchSize];
    uint64_t masks[kBatchSize];
    uint32_t batch = 0;
    uint32_t kept = 0;
    TransformHierarchy** blocks = m_Queue.data() + range.begin;
    for (uint32_t b = 0; b < range.count; ++b)
    {
        TransformHierarchy& h = *blocks[b];
        uint64_t pending = h.combinedSystemChanged & ~m_NotQueued;
        if (pending & mask)
        {
            // Element 0 is the root, and following nextIndices from it for the full deep count
            // reaches the whole tree, parents before their children.
            int32_t i = 0;
            const uint32_t n = h.deepChildCount[0];
            for (uint32_t k = 0; k < n; ++k, i = h.nextIndices[i])
            {
                const uint64_t bits = h.systemChanged[i] & mask;
                if (bits == 0)
                    continue;
                // Only the requested bits are cleared, so other systems still find their changes
                // on a later visit.
                h.systemChanged[i] &= ~bits;
                accesses[batch] = TransformAccess{&h, static_cast<uint32_t>(i)};
                masks[batch] = bits;
                // Batches run across block boundaries, so one callback can receive elements of
                // several blocks. The arrays are reused afterwards, so a callback must copy what
                // it wants to keep.
                if (++batch == kBatchSize)
                {
                    callback(userData, jobIndex, accesses, masks, batch);
                    batch = 0;
                }
            }
            pending &= ~mask;
            h.combinedSystemChanged = pending;
        }
        if (pending != 0)
        {
            blocks[kept++] = &h;
            // A temporary negative mark; the compaction in VisitChangedTransforms replaces it with
            // the final slot.
            h.changeDispatchIndex = -2;
        }
        else
            h.changeDispatchIndex = -1;
    }
    if (batch > 0)
        callback(userData, jobIndex, accesses, masks, batch);
    range.kept = kept;
}

void TransformChangeDispatch::VisitRangeJobFunc(void* data, unsigned jobIndex)
{
    VisitJobData& job = *static_cast<VisitJobData*>(data);
    job.dispatch->VisitRangeJob(job.mask, job.dispatch->m_VisitRanges[jobIndex], jobIndex, job.callback, job.userData);
}

// Consumes the changes of the given systems. With more than one range the callback runs
// concurrently on shared userData, so it must synchronise its writes or separate them by jobIndex.
void TransformChangeDispatch::VisitChangedTransforms(uint64_t mask, VisitCallback callback, void* userData)
{
    if ((mask & m_CombinedChanged) == 0 || m_Queue.empty())
        return;

    // Every job that may still write a queued block finishes before the visit reads it.
    uint64_t elements = 0;
    for (TransformHierarchy* h : m_Queue)
    {
        CompleteFenceAndClear(*h);
        elements += h->deepChildCount[0];
    }

    JobRange ranges[kMaxJobRanges];
    int jobs = 1;
    const uint64_t blocks = m_Queue.size();
    ranges[0] = JobRange{0, blocks, 1};
    if (JobQueueExists())
    {
        // Blocks needed to reach the element minimum at the average block size, rounded up. For
        // 1000 blocks with 100000 elements this is 4096000 / 100000, so 41 blocks per range; with
        // 8000 elements it is 512, and the block minimum of 256 wins.
        const uint64_t forElements =
            elements > 0 ? (kMinElementsPerVisitJob * blocks + elements - 1) / elements : kMinBlocksPerVisitJob;
        const uint64_t minBlocks = std::max<uint64_t>(1, std::min(kMinBlocksPerVisitJob, forElements));
        jobs = ConfigureJobRanges(ranges, blocks, minBlocks);
    }
    for (int j = 0; j < jobs; ++j)
        m_VisitRanges[j] =
            VisitRange{static_cast<uint32_t>(ranges[j].startIndex), static_cast<uint32_t>(ranges[j].count), 0};

    VisitJobData data{this, mask, callback, userData};
    if (jobs > 1)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &VisitRangeJobFunc, &data, static_cast<unsigned>(jobs));
        // The job record lives on this stack frame and the compaction below reads each range's
        // kept count, so all jobs must finish here.
        CompleteFence(fence);
    }
    else
        VisitRangeJobFunc(&data, 0);

    m_CombinedChanged &= ~mask;
    // Compact: the kept blocks of every range move to the front, in range order.
    uint32_t write = 0;
    for (int j = 0; j < jobs; ++j)
        for (uint32_t k = 0; k < m_VisitRanges[j].kept; ++k)
        {
            TransformHierarchy* h = m_Queue[m_VisitRanges[j].begin + k];
            // Packing in place works because the write position never passes the read position: no
            // range keeps more blocks than it held.
            m_Queue[write] = h;
            h->changeDispatchIndex = static_cast<int32_t>(write);
            ++write;
        }
    m_Queue.resize_uninitialized(write);
}

// Gives an upper bound for sizing output arrays: a block with one matching change contributes all
// its elements.
uint64_t TransformChangeDispatch::CountCandidateTransforms(uint64_t mask)
{
    if ((mask & m_CombinedChanged) == 0 || m_Queue.empty())
        return 0;
    uint64_t total = 0;
    for (TransformHierarchy* h : m_Queue)
    {
        if ((h->combinedSystemInterest & mask) == 0)
            continue;
        // Jobs may still be setting changed bits, so the fence is completed before the summary is
        // read. Blocks without interested elements skip that wait.
        CompleteFenceAndClear(*h);
        if (h->combinedSystemChanged & mask)
            total += h->deepChildCount[0];
    }
    return total;
}

namespace
{
struct CollectState
{
    TransformAccess* accesses;
    uint64_t* masks;
    std::atomic<uint32_t> position;
};

void CollectBatch(void* userData, uint32_t, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    CollectState& state = *static_cast<CollectState*>(userData);
    // The atomic add reserves a separate run of slots for each batch: batches of 3 and 5 get 0 to
    // 2 and 3 to 7. Relaxed order is enough, as the results are read only after the visit's jobs
    // are complete.
    const uint32_t at = state.position.fetch_add(count, std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i)
    {
        state.accesses[at + i] = accesses[i];
        if (state.masks != nullptr)
            state.masks[at + i] = masks[i];
    }
}

void CountBatch(void* userData, uint32_t, const TransformAccess*, const uint64_t*, uint32_t)
{
    static_cast<std::atomic<uint32_t>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// Each change is returned once, since collecting clears it. Batches from different jobs claim
// slots as they arrive, so the order of results can vary between calls.
uint32_t TransformChangeDispatch::GetChangedTransforms(TransformChangeSystemHandle system,
                                                       dynamic_array<TransformAccess>& out)
{
    out.resize_uninitialized(0);
    if (system < 0)
        return 0;
    const uint64_t mask = uint64_t(1) << system;
    const uint64_t bound = CountCandidateTransforms(mask);
    if (bound == 0)
        return 0;
    out.reserve(bound, true);
    // Sized to the bound up front because CollectBatch writes through a raw pointer from several
    // threads and cannot grow the array; the surplus is cut off after the visit.
    out.resize_uninitialized(bound);
    CollectState state{out.data(), nullptr, {0}};
    VisitChangedTransforms(mask, &CollectBatch, &state);
    const uint32_t count = state.position.load();
    out.resize_uninitialized(count);
    return count;
}

// The two outputs run in parallel: entry i of the masks tells which requested systems had a change
// pending on access i.
uint32_t TransformChangeDispatch::GetChangedTransformsAndMasks(uint64_t mask,
                                                               dynamic_array<TransformAccess>& outAccesses,
                                                               dynamic_array<uint64_t>& outMasks)
{
    outAccesses.resize_uninitialized(0);
    outMasks.resize_uninitialized(0);
    const uint64_t bound = CountCandidateTransforms(mask);
    if (bound == 0)
        return 0;
    outAccesses.reserve(bound, true);
    outAccesses.resize_uninitialized(bound);
    outMasks.reserve(bound, true);
    outMasks.resize_uninitialized(bound);
    CollectState state{outAccesses.data(), outMasks.data(), {0}};
    VisitChangedTransforms(mask, &CollectBatch, &state);
    const uint32_t count = state.position.load();
    outAccesses.resize_uninitialized(count);
    outMasks.resize_uninitialized(count);
    return count;
}

// Asking also clears: the visit consumes the bits, so a second call returns false unless something
// changed in between. Counting batches suffices, because a callback is never made with an empty
// one.
bool TransformChangeDispatch::HasChanges(uint64_t mask)
{
    std::atomic<uint32_t> batches{0};
    VisitChangedTransforms(mask, &CountBatch, &batches);
    return batches.load() > 0;
}
