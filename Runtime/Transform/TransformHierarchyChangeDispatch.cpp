/*
 * Tells registered systems about hierarchy changes at once, by calling them back from the Dispatch
 * methods, rather than queueing the changes. A system owns one slot, and the slot's number is also
 * its bit in each element's interest mask. That bit is set either directly through
 * SetSystemInterested or from a table keyed by runtime type, which RegisterSystemForType fills and
 * the ForType methods read. A dispatch collects element indices from the block's links, then
 * DispatchElements filters them by interest for each slot whose kinds match.
 */
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
TransformHierarchyChangeDispatch* s_HierarchyInstance = nullptr;

void InitializeHierarchyDispatch(void*)
{
    TransformHierarchyChangeDispatch::InitializeInstance();
}
void CleanupHierarchyDispatch(void*)
{
    TransformHierarchyChangeDispatch::CleanupInstance();
}
RuntimeInitCallbackRegistration s_HierarchyDispatchRegistration(&InitializeHierarchyDispatch, &CleanupHierarchyDispatch,
                                                                -2);
} // namespace

TransformHierarchyChangeDispatch* TransformHierarchyChangeDispatch::Get()
{
    return s_HierarchyInstance;
}

// A repeated call keeps the existing instance and its registrations.
void TransformHierarchyChangeDispatch::InitializeInstance()
{
    if (s_HierarchyInstance == nullptr)
        s_HierarchyInstance = ZORVA_NEW(TransformHierarchyChangeDispatch, kMemDefault)(kMemDefault);
}

void TransformHierarchyChangeDispatch::CleanupInstance()
{
    if (s_HierarchyInstance == nullptr)
        return;
    ZORVA_DELETE(s_HierarchyInstance, kMemDefault);
    // Reset so that Get returns null from here on and a later InitializeInstance can create a new
    // instance.
    s_HierarchyInstance = nullptr;
}

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch(MemLabelId)
    : m_Registered(0), m_TypeInterestSystems(0), m_TypeTable(kMemHashMap)
{
    // Zero kinds is what marks a slot as free, so every slot starts out available.
    for (Slot& slot : m_Slots)
    {
        slot.kinds = 0;
        slot.callback = nullptr;
    }
}

// Takes the lowest free slot. The kinds must not be zero: such a slot would still look free and be
// given to the next caller.
TransformHierarchyChangeSystemHandle TransformHierarchyChangeDispatch::RegisterSystem(const char* name, uint32_t kinds,
                                                                                      Callback callback)
{
    for (int slot = 0; slot < kMaxSupportedSystems; ++slot)
    {
        if (m_Slots[slot].kinds != 0)
            continue;
        m_Slots[slot].kinds = kinds;
        m_Slots[slot].callback = callback;
        m_Slots[slot].name.assign(name != nullptr ? name : "");
        m_Registered |= 1u << slot;
        return slot;
    }
    ErrorString("TransformHierarchyChangeDispatch only supports up to 31 systems");
    return -1;
}

TransformHierarchyChangeSystemHandle TransformHierarchyChangeDispatch::RegisterSystemForType(const char* name,
                                                                                             const RuntimeType* type,
                                                                                             uint32_t kinds,
                                                                                             Callback callback)
{
    // Only the type table is filled here. Elements that already exist get the bit when
    // AddInterestForType or RefreshInterestForType next runs on them.
    const TransformHierarchyChangeSystemHandle handle = RegisterSystem(name, kinds, callback);
    if (handle < 0)
        return handle;
    const uint32_t mask = 1u << handle;
    m_TypeInterestSystems |= mask;
    dynamic_array<const RuntimeType*> types(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(type, types, true);
    for (const RuntimeType* derived : types)
        m_TypeTable[static_cast<int32_t>(derived->runtimeTypeIndex)] |= mask;
    return handle;
}

void TransformHierarchyChangeDispatch::UnregisterSystem(TransformHierarchyChangeSystemHandle& handle)
{
    // The handle is set to -1 on every path, so a second call with the same variable does nothing.
    if (handle < 0 || handle >= kMaxSupportedSystems)
    {
        handle = -1;
        return;
    }
    const uint32_t mask = 1u << handle;
    m_Registered &= ~mask;
    m_Slots[handle].kinds = 0;
    m_Slots[handle].callback = nullptr;
    m_Slots[handle].name.clear();
    // The table is walked only for type-driven systems. Their bit has to leave it, or the next
    // system given this slot would inherit interest in those types.
    if (m_TypeInterestSystems & mask)
    {
        for (auto& entry : m_TypeTable)
            entry.second &= ~mask;
        m_TypeInterestSystems &= ~mask;
    }
    handle = -1;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t index,
                                                           TransformHierarchyChangeSystemHandle slot, bool on)
{
    // A failed registration returns -1, which is accepted here and ignored; shifting by it would
    // be undefined.
    if (slot < 0)
        return;
    if (on)
        h.hierarchySystemInterested[index] |= 1u << slot;
    else
        h.hierarchySystemInterested[index] &= ~(1u << slot);
}

bool TransformHierarchyChangeDispatch::IsSystemInterested(const TransformHierarchy& h, uint32_t index,
                                                          TransformHierarchyChangeSystemHandle slot)
{
    return slot >= 0 && (h.hierarchySystemInterested[index] >> slot) & 1u;
}

void TransformHierarchyChangeDispatch::MoveSystemInterest(TransformHierarchyChangeSystemHandle slot, Transform* from,
                                                          Transform* to)
{
    // Moving to the same transform leaves its bit as it is, even if the bit is not set.
    if (from == to)
        return;
    // Either side may be null or have no block and is then skipped, so a null `from` only sets the
    // bit and a null `to` only clears it.
    if (from != nullptr && from->HasHierarchy())
    {
        const TransformAccess access = from->GetTransformAccessNoFence();
        SetSystemInterested(*access.hierarchy, uint32_t(access.index), slot, false);
    }
    if (to != nullptr && to->HasHierarchy())
    {
        const TransformAccess access = to->GetTransformAccessNoFence();
        SetSystemInterested(*access.hierarchy, uint32_t(access.index), slot, true);
    }
}

uint32_t TransformHierarchyChangeDispatch::GetInterestForType(const RuntimeType* type) const
{
    // Uses find so that asking about a type without an entry adds none to the table. The type
    // itself must not be null.
    auto found = m_TypeTable.find(static_cast<int32_t>(type->runtimeTypeIndex));
    return found != m_TypeTable.end() ? found->second : 0;
}

void TransformHierarchyChangeDispatch::AddInterestForType(TransformHierarchy& h, uint32_t index,
                                                          const RuntimeType* type)
{
    h.hierarchySystemInterested[index] |= GetInterestForType(type);
}

void TransformHierarchyChangeDispatch::RefreshInterestForType(TransformHierarchy& h, uint32_t index)
{
    Transform* transform = h.mainThreadOnlyTransformPointers[index];
    // Bits set by hand for systems not driven by type survive, and the type-driven ones are
    // rebuilt. With interest 0b0101 and type-driven systems 0b0110, 0b0001 is kept; a table value
    // of 0b0010 then makes it 0b0011. A type-driven bit set by hand is lost unless the table
    // supplies it again.
    uint32_t interest = h.hierarchySystemInterested[index] & ~m_TypeInterestSystems;
    if (transform != nullptr)
    {
        interest |= GetInterestForType(transform->GetType());
        if (GameObject* go = transform->GetGameObjectPtr())
            for (const ComponentPair& pair : go->GetComponentContainer())
                if (!pair.component->Is<Transform>())
                    interest |= GetInterestForType(pair.component->GetType());
    }
    h.hierarchySystemInterested[index] = interest;
}

// Calls systems in ascending slot order, each at most once per dispatch and with all its elements
// together, in the order of the indices. A system with no interested element is not called.
void TransformHierarchyChangeDispatch::DispatchElements(TransformHierarchy& h, const int32_t* indices, uint32_t count,
                                                        uint32_t kinds)
{
    TransformAccess stackBuffer[kStackBufferCount];
    TransformAccess* buffer = stackBuffer;
    // The filtered list can never be longer than the input, so count entries are enough for every
    // slot.
    if (count > kStackBufferCount)
        buffer = static_cast<TransformAccess*>(ZORVA_MALLOC(kMemTempAlloc, sizeof(TransformAccess) * count));
    for (int slot = 0; slot < kMaxSupportedSystems; ++slot)
    {
        if ((m_Slots[slot].kinds & kinds) == 0)
            continue;
        // The buffer is refilled for each slot, so a callback must not keep the pointer. Interest
        // is read from the block again after each callback, so the block has to outlive them all,
        // and a change of interest made by one is seen by later slots.
        uint32_t n = 0;
        for (uint32_t k = 0; k < count; ++k)
            if ((h.hierarchySystemInterested[indices[k]] >> slot) & 1u)
                buffer[n++] = TransformAccess{&h, static_cast<uint32_t>(indices[k])};
        if (n > 0 && m_Slots[slot].callback != nullptr)
            m_Slots[slot].callback(buffer, n);
    }
    if (buffer != stackBuffer)
        ZORVA_FREE(kMemTempAlloc, buffer);
}

namespace
{
// A list of element indices: on the stack up to the dispatch's stack count, else temporary memory.
class IndexList
{
public:
    // The count is the full capacity, as push_back checks no bounds and the list does not grow.
    explicit IndexList(uint32_t count)
        : m_Data(count > TransformHierarchyChangeDispatch::kStackBufferCount
                     ? static_cast<int32_t*>(ZORVA_MALLOC(kMemTempAlloc, sizeof(int32_t) * count))
                     : m_Stack),
          m_Size(0)
    {
    }
    ~IndexList()
    {
        if (m_Data != m_Stack)
            ZORVA_FREE(kMemTempAlloc, m_Data);
    }
    // A copy would point into the other object's stack array or free the same memory twice.
    IndexList(const IndexList&) = delete;
    IndexList& operator=(const IndexList&) = delete;
    void push_back(int32_t i) { m_Data[m_Size++] = i; }
    const int32_t* data() const { return m_Data; }
    uint32_t size() const { return m_Size; }

private:
    int32_t m_Stack[TransformHierarchyChangeDispatch::kStackBufferCount];
    int32_t* m_Data;
    uint32_t m_Size;
};
} // namespace

void TransformHierarchyChangeDispatch::DispatchSelfAndAllChildren(TransformHierarchy& h, uint32_t index, uint32_t kinds)
{
    // Spares the walk and the list when no system is registered.
    if (m_Registered == 0)
        return;
    const uint32_t n = h.deepChildCount[index];
    IndexList indices(n);
    int32_t i = static_cast<int32_t>(index);
    // The subtree is a contiguous run of the depth-first list, so following n links visits it
    // parent first. The indices are gathered before any callback runs.
    for (uint32_t k = 0; k < n; ++k, i = h.nextIndices[i])
        indices.push_back(i);
    DispatchElements(h, indices.data(), indices.size(), kinds);
}

void TransformHierarchyChangeDispatch::DispatchSelfAndParents(TransformHierarchy& h, uint32_t index, uint32_t kinds)
{
    if (m_Registered == 0)
        return;
    // The depth is not stored, so a first walk counts it to size the list. For element 5 under 2
    // under root 0, n is 3 and the list is 5, 2, 0, from the element up to the root.
    uint32_t n = 0;
    for (int32_t i = static_cast<int32_t>(index); i >= 0; i = h.parentIndices[i])
        ++n;
    IndexList indices(n);
    for (int32_t i = static_cast<int32_t>(index); i >= 0; i = h.parentIndices[i])
        indices.push_back(i);
    DispatchElements(h, indices.data(), indices.size(), kinds);
}

// Needs no check for registered systems: free slots have zero kinds, so DispatchElements passes
// over them.
void TransformHierarchyChangeDispatch::DispatchSelf(TransformHierarchy& h, uint32_t index, uint32_t kinds)
{
    const int32_t i = static_cast<int32_t>(index);
    DispatchElements(h, &i, 1, kinds);
}
