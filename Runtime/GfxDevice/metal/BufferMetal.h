#pragma once
// The Metal form of a device buffer (vertex, index, constant, compute). A buffer that owns its storage takes
// it from a small ring of its own (a MetalScratchBuffer of kind 1 whose blocks are the buffer's size), so that
// a write while a frame in flight still reads the old contents goes to a new allocation ("renaming"); private
// storage is written through a staging copy blitted in. Dynamic geometry lends buffers their storage from the
// device's main scratch buffer instead. Device thread only.

#include "Metal/Metal.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Threads/LightweightSemaphore.h"

#include <cstdint>
#include <memory>
#include <string>

class GfxDeviceMetalBase;

// Target bits the device keeps by id (the compute kinds and constant buffers), and those that carry a counter.
constexpr uint32_t kMetalBufferTargetsByID = 0x3F0;
constexpr uint32_t kMetalBufferTargetsCompute = 0x1F0;
constexpr uint32_t kMetalBufferTargetsCounter = 0xC0;
// The usage mode whose writes wait for the buffer's storage (the threadable begin-write).
constexpr uint32_t kMetalBufferUsageWaitingWrite = 4;

// A new Metal buffer of the current Metal device: the options masked to what the device allows (managed storage
// never), made from the bytes when given and not private. One reference, or null.
MTLBuffer* NewMetalBuffer(NSUInteger length, NSUInteger options, const void* bytes);

class BufferMetal final : public GfxBuffer
{
public:
    BufferMetal(GfxDeviceMetalBase* device, const GfxBufferDesc& desc, uint32_t id);
    // Storage lent (dynamic geometry) or owned and initialised now with the data.
    BufferMetal(GfxDeviceMetalBase* device, const GfxBufferDesc& desc, uint32_t id, const void* data, bool storageLent);
    ~BufferMetal() override;

    // Releases the previous storage and makes new storage (owned unless `keep`), filled with the data.
    void CreateStorage(const void* data, bool keep);
    // The CPU address to write [offset, offset + length) of the storage to (length 0: to the end); null when
    // there is nowhere to write or a waiting write is asked of a buffer that does not wait.
    void* BeginWrite(size_t offset, size_t length, bool wait);
    void EndWrite(size_t length);
    // Dynamic geometry hands over this frame's storage.
    void SetLentStorage(const ScratchAllocation& allocation);
    void ReleaseMetalResources();
    void SetName(const char* name);
    void ApplyName();
    // The CPU waits for the GPU's last write of the contents or of the counter.
    void WaitForWriter();
    void WaitForCounterUser();
    // The GPU wrote the buffer (or its counter) in the command buffer, which has not been waited for yet.
    void SetLastWriter(MTLCommandBuffer* commandBuffer);
    void SetLastCounterUser(MTLCommandBuffer* commandBuffer);
    // The buffer was bound or handed out in this frame.
    void StampUse();
    // A command buffer not yet waited for uses the buffer.
    void SetGPUUse(bool used) { m_GPUUse = used; }

    uint32_t GetID() const { return m_ID; }
    uint32_t GetUsage() const { return m_Desc.usage; }
    MTLBuffer* GetMTLBuffer() const { return m_Buffer.get(); }
    uint64_t GetStorageMode() const { return m_StorageMode; }
    // The start of the buffer's bytes (counter word included) in the Metal buffer's contents; null when private.
    uint8_t* GetCPUAddress() const { return m_Cpu; }
    uint32_t GetOffset() const { return m_Offset; }
    uint32_t GetLength() const { return m_Length; }
    uint64_t GetLastUseFrame() const { return m_LastUseFrame; }
    uint32_t GetDataOffset() const { return uint32_t(m_CounterPrefix); }
    bool OwnsStorage() const { return m_OwnsStorage; }
    bool NeedsStorage() const { return m_NeedsStorage; }
    bool IsStaged() const { return m_Staged; }
    bool HasCounter() const { return m_HasCounter; }
    bool CopiedForward() const { return m_CopiedForward != 0; }
    bool IsGPUUsePending() const { return m_GPUUse; }
    const std::string& GetName() const { return m_Name; }
    MetalScratchBuffer* GetStorageAllocator() const { return m_Storage.get(); }
    LightweightSemaphore& GetWriteSemaphore() { return m_WriteSemaphore; }

private:
    struct StorageDeleter
    {
        void operator()(MetalScratchBuffer* scratch) const;
    };

    void TakeAllocation(bool zero);
    void Rename(bool zeroNew);
    void WaitFor(StrongRef<MTLCommandBuffer>& commandBuffer);

    GfxDeviceMetalBase* m_Device;
    uint32_t m_ID;
    StrongRef<MTLBuffer> m_Buffer;
    uint64_t m_StorageMode = 0;
    uint8_t* m_Cpu = nullptr;
    uint32_t m_Offset = 0;
    uint32_t m_Length = 0;
    uint64_t m_LastUseFrame = 0;
    std::unique_ptr<MetalScratchBuffer, StorageDeleter> m_Storage;
    // Private storage: where the CPU writes the open range before the blit.
    ScratchAllocation m_Staging;
    bool m_StagingZero = false;
    int64_t m_WriteOffset = -1;
    int64_t m_WriteLength = -1;
    uint64_t m_CopiedForward = 0;
    std::string m_Name;
    bool m_GPUSide = false;
    bool m_OwnsStorage = true;
    bool m_NeedsStorage = true;
    bool m_Staged = false;
    uint64_t m_CounterPrefix = 0;
    StrongRef<MTLCommandBuffer> m_LastWriter;
    StrongRef<MTLCommandBuffer> m_LastCounterUser;
    bool m_GPUUse = false;
    bool m_HasCounter = false;
    LightweightSemaphore m_WriteSemaphore{0};
};
