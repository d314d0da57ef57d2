#pragma once
// The byte stream through which the engine hands data to and takes data from the physics kit in memory: the
// kit's cooking appends to it, the kit's creation reads from it.

#include "PhysX/PxStreams.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class MemoryStream : public physx::PxOutputStream, public physx::PxInputData
{
public:
    // A null buffer makes the stream allocate `size` bytes of its own; otherwise it borrows the buffer.
    MemoryStream(uint8_t* buffer, uint32_t size, MemLabelId label);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint32_t write(const void* source, uint32_t count) override;
    uint32_t read(void* destination, uint32_t count) override;
    // The buffer's size, which a borrowed buffer of bytes to read holds whole.
    uint32_t getLength() const override { return m_Size; }
    uint32_t tell() const override { return m_ReadPosition; }

    uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetWrittenSize() const { return m_WrittenSize; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    bool m_OwnsBuffer;
    MemLabelId m_Label;
    uint32_t m_ReadPosition = 0;
    uint32_t m_WrittenSize = 0;
    uint32_t m_Size;
    uint8_t* m_Buffer;
};
