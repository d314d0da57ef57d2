#pragma once
// Structural changes of transform trees (moved elements, changed children, new parents, destruction,
// replaced transform components) reported at once, on the main thread, to up to 31 interested systems.
// Each element carries a 32-bit mask of the systems interested in it.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Transform/TransformHierarchy.h"

class Transform;
struct RuntimeType;

typedef int32_t TransformHierarchyChangeSystemHandle;

class TransformHierarchyChangeDispatch
{
public:
    enum
    {
        kMaxSupportedSystems = 31,
        // Accesses collected on the stack before the temporary allocator is used.
        kStackBufferCount = 124,
    };

    // Event kinds (bit values).
    enum InterestType : uint32_t
    {
        kInterestedInTransformAccess = 1,
        kInterestedInChildHierarchy = 2,
        kInterestedInParentHierarchy = 4,
        kInterestedInDestroy = 8,
        kInterestedInTransformReplacement = 16,
    };

    typedef void (*Callback)(const TransformAccess* accesses, uint32_t count);

    explicit TransformHierarchyChangeDispatch(MemLabelId label);
    TransformHierarchyChangeDispatch(const TransformHierarchyChangeDispatch&) = delete;
    TransformHierarchyChangeDispatch& operator=(const TransformHierarchyChangeDispatch&) = delete;

    static TransformHierarchyChangeDispatch* Get();
    static void InitializeInstance();
    static void CleanupInstance();

    // The first free slot; -1 (logged) when all 31 are in use.
    TransformHierarchyChangeSystemHandle RegisterSystem(const char* name, uint32_t kinds, Callback callback);
    TransformHierarchyChangeSystemHandle RegisterSystemForType(const char* name, const RuntimeType* type,
                                                               uint32_t kinds, Callback callback);
    void UnregisterSystem(TransformHierarchyChangeSystemHandle& handle);

    static void SetSystemInterested(TransformHierarchy& h, uint32_t index, TransformHierarchyChangeSystemHandle slot,
                                    bool on);
    static bool IsSystemInterested(const TransformHierarchy& h, uint32_t index,
                                   TransformHierarchyChangeSystemHandle slot);
    // The system's interest leaves the element of `from` and goes to that of `to` (either may be null or
    // outside any hierarchy).
    static void MoveSystemInterest(TransformHierarchyChangeSystemHandle slot, Transform* from, Transform* to);
    void AddInterestForType(TransformHierarchy& h, uint32_t index, const RuntimeType* type);
    void RefreshInterestForType(TransformHierarchy& h, uint32_t index);
    uint32_t GetInterestForType(const RuntimeType* type) const;

    void DispatchSelfAndAllChildren(TransformHierarchy& h, uint32_t index, uint32_t kinds);
    void DispatchSelfAndParents(TransformHierarchy& h, uint32_t index, uint32_t kinds);
    void DispatchSelf(TransformHierarchy& h, uint32_t index, uint32_t kinds);

private:
    struct Slot
    {
        uint32_t kinds;
        Callback callback;
        core::string name;
    };
    // Calls every matching slot with the elements of `indices` that are interested in it.
    void DispatchElements(TransformHierarchy& h, const int32_t* indices, uint32_t count, uint32_t kinds);

    uint32_t m_Registered;
    Slot m_Slots[kMaxSupportedSystems];
    uint32_t m_TypeInterestSystems;
    core::hash_map<int32_t, uint32_t> m_TypeTable;
};
