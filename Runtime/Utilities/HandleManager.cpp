/*
 * Hands out integer handles, counting up from 0, and keeps per-handle storage in step with them.
 * Owners register the location of a bit set or array pointer; this code allocates, grows and frees
 * the storage and writes the pointer back there, so owners must read it again after an Allocate,
 * which may move it. Allocate reuses a freed handle when enough of them wait and otherwise takes a
 * new one, then sets the handle's bits and values. Free writes the released state and queues the
 * handle.
 */
#include "Runtime/Utilities/HandleManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/BitArray.h"

#include <cstring>

namespace
{
uint32_t* ResizeBitSet(uint32_t* bits, size_t oldWords, size_t newWords)
{
    bits = static_cast<uint32_t*>(
        ReallocateWithLabel(bits, newWords * sizeof(uint32_t), 16, kMemDefault, 0, __FILE__, __LINE__));
    // Bits of handles not yet created read as clear.
    if (bits != nullptr && newWords > oldWords)
        std::memset(bits + oldWords, 0, (newWords - oldWords) * sizeof(uint32_t));
    return bits;
}
} // namespace

HandleManager::HandleManager()
    : m_Capacity(0), m_NextHandle(0), m_SpareCounter(0), m_ReuseDelay(0), m_QueuePosition(0),
      m_FreeList(kMemDynamicArray), m_BitSets(kMemDynamicArray), m_Data(kMemDynamicArray)
{
}

// Releases only the manager's own lists; the registered storage is freed by the two Unregister
// methods.
HandleManager::~HandleManager() = default;

void HandleManager::RegisterBitSet(uint32_t** bitSetLocation, uint32_t* counterLocation, bool setOnAllocate)
{
    // Bit sets without a counter share m_SpareCounter, so Allocate and Free need no null test.
    m_BitSets.push_back(BitSetRegistration{
        bitSetLocation, counterLocation != nullptr ? counterLocation : &m_SpareCounter, setOnAllocate});
    *bitSetLocation = nullptr;
    *m_BitSets.back().counter = 0;
    // Registered after handles exist: give it room for them, or their next use writes through null.
    if (m_Capacity > 0)
        *bitSetLocation = ResizeBitSet(nullptr, 0, BitArrayWordCount(m_Capacity));
}

namespace
{
// Removes the registration whose owner location matches (the last one takes its place), then frees
// the owner's storage and nulls its pointer.
template <class Registration, class Pointer>
void Unregister(dynamic_array<Registration>& registrations, Pointer* Registration::*field, Pointer* location)
{
    for (Registration& registration : registrations)
    {
        // The match is on the address of the owner's pointer, so that variable must stay in place
        // while it is registered.
        if (registration.*field != location)
            continue;
        FreeWithLabel(*location, kMemDefault);
        *location = nullptr;
        registration = registrations.back();
        registrations.pop_back();
        // Returns at once, because pop_back has changed the array this loop walks.
        return;
    }
}
} // namespace

void HandleManager::UnregisterBitSet(uint32_t** bitSetLocation)
{
    Unregister(m_BitSets, &HandleManager::BitSetRegistration::bitSet, bitSetLocation);
}

// The two value pointers are kept and read at later calls, so what they point to must outlive the
// registration. A null one means that nothing is written at that event.
void HandleManager::RegisterData(uint32_t elementSize, void** arrayLocation, const void* valueOnAllocate,
                                 const void* valueOnRelease)
{
    m_Data.push_back(DataRegistration{elementSize, arrayLocation, valueOnAllocate, valueOnRelease});
    *arrayLocation = nullptr;
    // Registered after handles exist: give it room for them, filled as released slots.
    if (m_Capacity > 0)
    {
        char* array = static_cast<char*>(
            AllocateWithLabel(size_t(m_Capacity) * elementSize, 16, kMemDefault, 0, __FILE__, __LINE__));
        for (int h = 0; h < m_Capacity; ++h)
        {
            if (valueOnRelease != nullptr)
                std::memcpy(array + size_t(h) * elementSize, valueOnRelease, elementSize);
            else
                std::memset(array + size_t(h) * elementSize, 0, elementSize);
        }
        *arrayLocation = array;
    }
}

void HandleManager::UnregisterData(void** arrayLocation)
{
    Unregister(m_Data, &HandleManager::DataRegistration::array, arrayLocation);
}

void HandleManager::Grow()
{
    const int oldCapacity = m_Capacity;
    m_Capacity = oldCapacity == 0 ? 1 : oldCapacity * 2;
    const size_t oldWords = BitArrayWordCount(oldCapacity);
    const size_t newWords = BitArrayWordCount(m_Capacity);
    // Doubling within the same word, such as from 4 to 8 handles, needs no new bit storage.
    if (newWords != oldWords)
    {
        for (BitSetRegistration& r : m_BitSets)
            *r.bitSet = ResizeBitSet(*r.bitSet, oldWords, newWords);
    }
    for (DataRegistration& r : m_Data)
    {
        *r.array =
            ReallocateWithLabel(*r.array, size_t(m_Capacity) * r.elementSize, 16, kMemDefault, 0, __FILE__, __LINE__);
    }
}

uint32_t HandleManager::Allocate()
{
    uint32_t handle;
    // Entries before m_QueuePosition have been handed out already and do not count as waiting.
    const uint32_t waiting = static_cast<uint32_t>(m_FreeList.size()) - m_QueuePosition;
    if (waiting > m_ReuseDelay)
    {
        if (m_ReuseDelay == 0)
        {
            // Without a delay the list works as a stack and the handle freed last comes back
            // first.
            handle = m_FreeList.back();
            m_FreeList.pop_back();
        }
        else
        {
            // With a delay the oldest handle goes first and m_ReuseDelay of them always stay
            // behind. With delay 2 and 5, 6, 7 freed, this call gives 5; the next finds only two
            // waiting and takes a new handle.
            handle = m_FreeList[m_QueuePosition++];
            const uint32_t stillWaiting = static_cast<uint32_t>(m_FreeList.size()) - m_QueuePosition;
            // Compacts only when at least as many entries are used up as remain, so the cost of
            // the move is spread over many calls and the used part cannot grow without end.
            if (m_QueuePosition >= (m_ReuseDelay > stillWaiting ? m_ReuseDelay : stillWaiting))
            {
                std::memmove(m_FreeList.data(), m_FreeList.data() + m_QueuePosition, stillWaiting * sizeof(uint32_t));
                m_FreeList.resize_uninitialized(stillWaiting);
                m_QueuePosition = 0;
            }
        }
    }
    else
    {
        // m_NextHandle is at most equal to m_Capacity here, so one doubling makes enough room.
        if (m_NextHandle >= static_cast<uint32_t>(m_Capacity))
            Grow();
        handle = m_NextHandle++;
    }

    for (BitSetRegistration& r : m_BitSets)
    {
        if (r.setOnAllocate)
        {
            BitArraySet(*r.bitSet, handle);
            ++*r.counter;
        }
        else
        {
            BitArrayReset(*r.bitSet, handle);
        }
    }
    for (DataRegistration& r : m_Data)
    {
        if (r.valueOnAllocate != nullptr)
            std::memcpy(static_cast<char*>(*r.array) + size_t(handle) * r.elementSize, r.valueOnAllocate,
                        r.elementSize);
    }
    return handle;
}

// Expects a handle that came from Allocate and has not been freed since, as each call queues it
// for reuse once more.
void HandleManager::Free(uint32_t handle)
{
    for (BitSetRegistration& r : m_BitSets)
    {
        // A bit that is already clear must not lower the counter, which is unsigned and would wrap
        // below 0.
        if (BitArrayTest(*r.bitSet, handle))
            --*r.counter;
        BitArrayReset(*r.bitSet, handle);
    }
    for (DataRegistration& r : m_Data)
    {
        if (r.valueOnRelease != nullptr)
            std::memcpy(static_cast<char*>(*r.array) + size_t(handle) * r.elementSize, r.valueOnRelease, r.elementSize);
    }
    m_FreeList.push_back(handle);
}

void HandleManager::Clear()
{
    // Capacity and registered storage stay, so handles start again at 0 with room already there.
    m_FreeList.clear_dealloc();
    m_NextHandle = 0;
    m_QueuePosition = 0;
}
