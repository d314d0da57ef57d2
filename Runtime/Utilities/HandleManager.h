#pragma once
// Dense integer handles with any number of per-handle arrays kept in step: owners register the
// location of their array pointer (or bit-set pointer) and the manager grows, fills and clears the
// slots as handles come and go, so systems can walk their data linearly by handle.
// Handles are not checked: freeing one twice is a caller error. Not thread-safe.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class HandleManager
{
public:
    HandleManager();
    ~HandleManager();
    HandleManager(const HandleManager&) = delete;
    HandleManager& operator=(const HandleManager&) = delete;

    // Bit h of *bitSetLocation follows handle h: set on allocation when setOnAllocate, cleared on
    // release; *counterLocation (or a spare counter) counts the set bits.
    void RegisterBitSet(uint32_t** bitSetLocation, uint32_t* counterLocation, bool setOnAllocate);
    // Frees the bit set and nulls the owner's pointer.
    void UnregisterBitSet(uint32_t** bitSetLocation);
    // Slot h of *arrayLocation receives valueOnAllocate when h is handed out and valueOnRelease
    // when it is freed (either may be null: the slot is then left as it is).
    void RegisterData(uint32_t elementSize, void** arrayLocation, const void* valueOnAllocate,
                      const void* valueOnRelease);
    void UnregisterData(void** arrayLocation);

    uint32_t Allocate();
    void Free(uint32_t handle);
    // Forgets every handle; capacity and the registered arrays stay.
    void Clear();

    // Freed handles that must wait before any of them is reused (0: last freed, first reused).
    void SetReuseDelay(uint32_t delay) { m_ReuseDelay = delay; }
    int GetCapacity() const { return m_Capacity; }
    uint32_t GetHandleCount() const { return m_NextHandle; }

private:
    struct BitSetRegistration
    {
        uint32_t** bitSet;
        uint32_t* counter;
        bool setOnAllocate;
    };
    struct DataRegistration
    {
        uint32_t elementSize;
        void** array;
        const void* valueOnAllocate;
        const void* valueOnRelease;
    };

    void Grow();

    int m_Capacity;
    uint32_t m_NextHandle;
    uint32_t m_SpareCounter;
    uint32_t m_ReuseDelay;
    uint32_t m_QueuePosition;
    dynamic_array<uint32_t> m_FreeList;
    dynamic_array<BitSetRegistration> m_BitSets;
    dynamic_array<DataRegistration> m_Data;
};

// Registers a bit set for its lifetime.
class ScopedHandleBitSet
{
public:
    ScopedHandleBitSet(HandleManager& manager, uint32_t** bitSetLocation, uint32_t* counterLocation, bool setOnAllocate)
        : m_Manager(manager), m_Location(bitSetLocation)
    {
        m_Manager.RegisterBitSet(bitSetLocation, counterLocation, setOnAllocate);
    }
    ~ScopedHandleBitSet() { m_Manager.UnregisterBitSet(m_Location); }
    ScopedHandleBitSet(const ScopedHandleBitSet&) = delete;
    ScopedHandleBitSet& operator=(const ScopedHandleBitSet&) = delete;

private:
    HandleManager& m_Manager;
    uint32_t** m_Location;
};
