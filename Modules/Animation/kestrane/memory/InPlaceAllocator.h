#pragma once
// Carves aligned, consecutive pieces out of one buffer the caller owns; nothing is ever freed. A request that
// does not fit answers null and leaves the position where it was, so a builder that runs out of room can
// size a larger buffer and build again.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstdint>

namespace kestrane
{
namespace memory
{
class InPlaceAllocator : public RuntimeBaseAllocator
{
public:
    InPlaceAllocator(void* buffer, uint64_t size)
        : m_Current(static_cast<uint8_t*>(buffer)), m_Base(static_cast<uint8_t*>(buffer)), m_Size(size)
    {
    }
    ~InPlaceAllocator() = default;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void*) override {}

    uint8_t* GetCurrent() const { return m_Current; }
    uint8_t* GetBase() const { return m_Base; }
    uint64_t GetSize() const { return m_Size; }

private:
    // base <= current <= base + size
    uint8_t* m_Current;
    uint8_t* m_Base;
    uint64_t m_Size;
};
} // namespace memory
} // namespace kestrane
