#pragma once
// Change tracking of transforms for up to 64 interested systems, one bit each. Writes set changed bits
// on the elements that are interested (per change kind); blocks with pending changes wait in a queue;
// a system collects its changed transforms when it chooses, which clears its bits.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

struct RuntimeType;

typedef int32_t TransformChangeSystemHandle;

class TransformChangeDispatch
{
public:
    enum
    {
        kMaxSupportedSystems = 64,
        kBatchSize = 32,
        kMaxJobCount = 16,
    };

    // Bit numbers of the change kinds a system registers for.
    enum ChangeKind
    {
        kTranslation = 0,
        kRotation = 1,
        kScale = 2,
        kOwnerMarked = 3,
        kParent = 4,
        kSiblingOrder = 5,
        kAnimation = 6,
        kOwnValue = 7,
        kReserved = 8,
        kChangeKindCount = 9,
    };
    static constexpr uint32_t KindBit(ChangeKind kind) { return 1u << kind; }

    // callback(user data, job index, accesses, cleared masks, n), 1 <= n <= 32; may run on several
    // threads at once.
    typedef void (*VisitCallback)(void* userData, uint32_t jobIndex, const TransformAccess* accesses,
                                  const uint64_t* masks, uint32_t count);

    explicit TransformChangeDispatch(MemLabelId label);
    ~TransformChangeDispatch();
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    // The one instance (null before start-up and after shutdown).
    static TransformChangeDispatch* Get();
    static void InitializeInstance();
    static void CleanupInstance();

    // The lowest free bit; -1 (logged) when all 64 are taken.
    TransformChangeSystemHandle RegisterSystem(const char* name, uint32_t kinds);
    TransformChangeSystemHandle RegisterSystemForType(const char* name, const RuntimeType* type, uint32_t kinds);
    void UnregisterSystem(TransformChangeSystemHandle& handle);
    // The has-changed system's changes alone never queue a block.
    void SetSystemNotQueued(TransformChangeSystemHandle handle);

    uint64_t GetChangeKindMask(uint32_t kinds) const;
    uint64_t GetRegisteredMask() const { return m_Registered; }
    const char* GetSystemName(TransformChangeSystemHandle handle) const;

    static bool IsSystemInterested(const TransformHierarchy& h, uint32_t index, TransformChangeSystemHandle system);
    void SetSystemInterested(TransformHierarchy& h, uint32_t index, TransformChangeSystemHandle system, bool on);
    // ORs the class's table value into the element's interest.
    void AddInterestForType(TransformHierarchy& h, uint32_t index, const RuntimeType* type);
    // Interest from the transform's own class and its game object's other components, from scratch.
    void RefreshInterestForType(TransformHierarchy& h, uint32_t index);
    // The type-driven bits that a transform of this class (with no other components) is interested in.
    uint64_t GetInterestForType(const RuntimeType* type) const;
    // Refreshes the block's copies of the kind masks.
    void CopyKindMasks(TransformHierarchy& h) const;

    void QueueHierarchy(TransformHierarchy& h);
    void Dequeue(TransformHierarchy& h);
    // QueueHierarchy in two steps, for a job that alone writes the block while the queue's own thread does other
    // work: the job combines the block's changes into a mask of its own and asks whether the block would be
    // queued; that thread then adds the mask and queues those blocks, in the order of the QueueHierarchy calls
    // they stand for.
    bool WouldQueue(const TransformHierarchy& h) const
    {
        return h.changeDispatchIndex == -1 && (h.combinedSystemChanged & ~m_NotQueued) != 0;
    }
    void CombineChanged(uint64_t changed) { m_CombinedChanged |= changed; }
    // A block WouldQueue accepted.
    void Enqueue(TransformHierarchy& h);

    void VisitChangedTransforms(uint64_t systemMask, VisitCallback callback, void* userData);
    uint64_t CountCandidateTransforms(uint64_t systemMask);
    uint32_t GetChangedTransforms(TransformChangeSystemHandle system, dynamic_array<TransformAccess>& out);
    uint32_t GetChangedTransformsAndMasks(uint64_t systemMask, dynamic_array<TransformAccess>& outAccesses,
                                          dynamic_array<uint64_t>& outMasks);
    bool HasChanges(uint64_t systemMask);

    uint32_t GetQueueSize() const { return static_cast<uint32_t>(m_Queue.size()); }
    uint64_t GetCombinedChanged() const { return m_CombinedChanged; }

private:
    // The blocks [begin, begin + count) of the queue; after its job, kept blocks occupy its first `kept` slots.
    struct VisitRange
    {
        uint32_t begin;
        uint32_t count;
        uint32_t kept;
    };
    static void VisitRangeJobFunc(void* data, unsigned jobIndex);
    void VisitRangeJob(uint64_t mask, VisitRange& range, uint32_t jobIndex, VisitCallback callback, void* userData);

    uint64_t m_CombinedChanged;
    dynamic_array<TransformHierarchy*> m_Queue;
    uint64_t m_KindMasks[kChangeKindCount];
    uint64_t m_Registered;
    core::string m_Names[kMaxSupportedSystems];
    uint64_t m_TypeInterestSystems;
    core::hash_map<int32_t, uint64_t> m_TypeTable;
    uint64_t m_NotQueued;
    // Ranges of the visit in progress (visits run on the main thread, one at a time).
    VisitRange m_VisitRanges[kMaxJobCount];
};

// Marks bits on one element (limited to its interest) and on the block's combined mask.
inline void MarkChanged(TransformHierarchy& h, uint32_t index, uint64_t mask)
{
    const uint64_t bits = h.systemInterested[index] & mask;
    h.systemChanged[index] |= bits;
    h.combinedSystemChanged |= bits;
}

// Marks `self` on the element and `below` on every element of its subtree after it.
void MarkSelfAndDescendants(TransformHierarchy& h, uint32_t index, uint64_t self, uint64_t below);
