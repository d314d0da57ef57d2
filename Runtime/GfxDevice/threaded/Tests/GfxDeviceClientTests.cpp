// The recording client and the render-thread worker over the recording test device, which stands in for
// the back end through the device factory: mode 1 forwards on the calling thread, mode 2 records for the
// render thread "ZorvaGfxDeviceWorker". Presents, CPU fences, ownership hand-over, the GPU program queue and
// the worker's statistics and error report.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDrawBatch.h"
#include "Runtime/GfxDevice/GfxPluginEvents.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GpuProgramCreationQueue.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
// The recording device, with GPU programs it makes up from their type so that callers can tell them apart;
// it notes each creation's type, source size and thread.
class ClientTestDevice : public RecordingGfxDevice
{
public:
    // One entry is added per CreateGpuProgram call, in call order, so the index of an entry is the
    // order in which the device served the requests. The program-queue test relies on this when it
    // expects type 21 in entry 0 and type 22 in entry 1.
    struct Creation
    {
        int32_t programType;
        size_t sourceSize;
        // Filled from inside the device call, so it tells which thread drove the device and not
        // which thread asked for the program. A program requested on the main thread gives true in
        // mode 1 and false in mode 2.
        bool mainThread;
    };
    GpuProgram* CreateGpuProgram(int32_t programType, const uint8_t*, size_t sourceSize,
                                 GpuProgramCreationParameters&) override
    {
        creations.push_back({programType, sourceSize, Thread::CurrentThreadIsMainThread()});
        // The result is a tag and not an object: type 21 gives 0x1015 and type 5 gives 0x1005.
        // Tests may compare it, but nothing may read through it or delete it.
        return reinterpret_cast<GpuProgram*>(uintptr_t(0x1000 + programType));
    }
    void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* bindings) override
    {
        // Calling the base first keeps the call in the log that CountCalls, LastArguments and
        // CallsOf read. The log prints an array as "ptr", so the entries themselves are copied
        // here, while the call runs; afterwards the memory behind `bindings` may be reused. A null
        // pointer with count 0 gives an empty copy.
        RecordingGfxDevice::SetTextures(stage, count, bindings);
        textures.assign(bindings, bindings + count);
    }
    // State objects of its own, so that callers can tell the real object from the client's record.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        RecordingGfxDevice::CreateBlendState(state);
        // Each object sits behind its own unique_ptr, so the raw pointer handed out stays valid
        // when a later creation makes the vector grow. Entries are in creation order, and two
        // equal descriptors would give two objects here: sharing them is the client's work, which
        // the test checks by the size of this vector.
        blendStates.push_back(std::make_unique<DeviceBlendState>(DeviceBlendState{state}));
        return blendStates.back().get();
    }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        RecordingGfxDevice::CreateStencilState(state);
        stencilStates.push_back(std::make_unique<DeviceStencilState>(DeviceStencilState{state}));
        return stencilStates.back().get();
    }
    void SetBlendState(const DeviceBlendState* state) override
    {
        RecordingGfxDevice::SetBlendState(state);
        // Just the address is kept. Tests compare it with the entries of `blendStates`, and may
        // read through it as long as the device lives, since those objects go with the device.
        lastBlendState = state;
    }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override
    {
        RecordingGfxDevice::SetStencilState(state, stencilRef);
        lastStencilState = state;
    }
    // Buffers whose contents live in `contents`; writes land there.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        RecordingGfxDevice::CreateBuffer(desc);
        // The base call is made for its log entry and its result is dropped. The buffer made here
        // comes from kMemGfxDevice and has to be freed with the same label, which both
        // DeleteBuffer and the destructor do.
        GfxBuffer* buffer = ZORVA_NEW(GfxBuffer, kMemGfxDevice)(desc);
        // The set holds the buffers this device still owns. DeleteBuffer takes a buffer out before
        // freeing it and the destructor frees what is left, so a buffer is freed once on either
        // path.
        liveBuffers.insert(buffer);
        return buffer;
    }
    // A back end that keeps frame state of its own answers with it.
    bool IsInsideFrame() const override { return insideFrame; }
    // Back buffers of 64 x 48, so that callers can tell them from the surfaces they made.
    ClientTestDevice()
    {
        // The loop goes over the addresses of the two members so that it can assign them in place.
        // The same address tells the kinds apart: the comparison below is true for the colour
        // member in the first pass and false for the depth member in the second.
        for (RenderSurfaceBase** backBuffer : {&m_BackBufferColor, &m_BackBufferDepth})
        {
            *backBuffer = GfxDevice::AllocRenderSurface(backBuffer == &m_BackBufferColor);
            (*backBuffer)->width = 64;
            (*backBuffer)->height = 48;
            (*backBuffer)->backBuffer = 1;
        }
    }
    // Buffers that callers never deleted (defaults of the forwarding table) go with the device.
    ~ClientTestDevice() override
    {
        for (GfxBuffer* buffer : liveBuffers)
            ZORVA_DELETE(buffer, kMemGfxDevice);
        // The qualified name picks the GfxDevice implementation directly, the counterpart of the
        // qualified AllocRenderSurface in the constructor.
        GfxDevice::DeallocRenderSurface(m_BackBufferColor);
        GfxDevice::DeallocRenderSurface(m_BackBufferDepth);
    }
    void SetRenderTargets(const RenderTargetSetup& setup) override
    {
        RecordingGfxDevice::SetRenderTargets(setup);
        // A copy of the whole setup, surface pointers included. When the client translates
        // correctly these are the real surfaces or the real back buffers, so tests compare them
        // with RealSurfaceOf and with the device's own back-buffer surfaces.
        lastTargets = setup;
    }
    void BeginRenderPass(const RenderPassSetup& setup) override
    {
        RecordingGfxDevice::BeginRenderPass(setup);
        // The copies are rebuilt at each pass, so they describe the latest one. They are taken now
        // because the setup's arrays need not outlive the call.
        passSurfaces.clear();
        for (const RenderPassAttachment& attachment : setup.attachments)
            passSurfaces.push_back(attachment.surface);
        passColors.clear();
        for (const RenderPassSubPass& subPass : setup.subPasses)
            passColors.push_back(std::vector<int32_t>(subPass.colors.begin(), subPass.colors.end()));
        passDepth = setup.depthAttachment;
    }
    // Platform creation fails unless asked to succeed.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t format) override
    {
        RecordingGfxDevice::CreateColorRenderSurfacePlatform(surface, format);
        // With the default of false, a created surface ends up with kSurfaceCreateFailed, which
        // the surface-record test looks for on both the real surface and the client's record. The
        // render-pass test sets the flag to true before it creates its attachments.
        return createSurfaces;
    }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t format) override
    {
        RecordingGfxDevice::CreateDepthRenderSurfacePlatform(surface, format);
        return createSurfaces;
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        RecordingGfxDevice::DeleteBuffer(buffer);
        // The contents are keyed by address, so they go before the buffer does; otherwise a later
        // buffer allocated at the same address would start with the bytes of this one.
        contents.erase(buffer);
        // The count returned by erase decides whether to free: a pointer that CreateBuffer did not
        // hand out, null included, or one that was deleted before gives 0 and is left alone.
        if (liveBuffers.erase(buffer) != 0)
            ZORVA_DELETE(buffer, kMemGfxDevice);
    }
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override
    {
        RecordingGfxDevice::InitializeBuffer(buffer, data, flags);
        Store(buffer, data);
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override
    {
        RecordingGfxDevice::UpdateBuffer(buffer, data, flags);
        Store(buffer, data);
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
        // The null check follows the base call so that a call without a buffer is still logged.
        // The same order is used in Store's callers, which lets the forwarding table run these
        // operations with null arguments.
        if (buffer == nullptr)
            return nullptr;
        std::vector<uint8_t>& bytes = contents[buffer];
        // Unlike Store, resize keeps the bytes that are already there and zero-fills only a buffer
        // seen for the first time. A partial write therefore leaves its surroundings as they were:
        // after 1, 2, 3... has been written, a write of four bytes at 16 changes bytes 16 to 19
        // and byte 20 is still 21.
        bytes.resize(buffer->GetSize());
        // The pointer goes straight into the stored vector. A range that ends exactly at the end
        // is accepted, such as 28 + 4 in a buffer of 32; 29 + 4 = 33 gives null.
        return offset + size <= bytes.size() ? bytes.data() + offset : nullptr;
    }
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override
    {
        RecordingGfxDevice::DrawBuffers(indexBuffer, indexSize, vertexBuffers, strides, streamCount, ranges,
                                        rangeCount, declaration);
        // The arrays belong to the caller or to the replayed record, so they are copied while the
        // call runs. `streamCount` is the length of both the buffer and the stride array, while
        // the ranges have a count of their own.
        drawStreams.assign(vertexBuffers, vertexBuffers + streamCount);
        drawStrides.assign(strides, strides + streamCount);
        drawRanges.assign(ranges, ranges + rangeCount);
    }
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                             int32_t streamCount, const GfxIndirectDrawArgs& arguments,
                             VertexDeclaration* declaration) override
    {
        RecordingGfxDevice::DrawBuffersIndirect(indexBuffer, vertexBuffers, strides, streamCount, arguments,
                                                declaration);
        // The streams and strides share their fields with DrawBuffers, so they describe whichever
        // of the two draws ran last. The indirect arguments have a field of their own.
        drawStreams.assign(vertexBuffers, vertexBuffers + streamCount);
        drawStrides.assign(strides, strides + streamCount);
        indirectArguments = arguments;
    }
    // What a batch holds as a back end reads it; the batch is then the device's: its items are freed and
    // its instance data's references dropped.
    void DrawBuffersBatch(const GfxDrawBatch& batch) override
    {
        RecordingGfxDevice::DrawBuffersBatch(batch);
        // The batch carries no lengths for its ranges, textures and geometry; they follow from its
        // items. For the three items of the batch test the ranges come to 2 + 1 + 1 = 4, the
        // textures to 3 because the second item's two are not bound, and the geometry to 2 because
        // two items have the next-geometry flag. The count needs the items, so it is taken before
        // they are freed.
        const GfxDrawBatchCounts counts = CountDrawBatchElements(batch);
        // A negative item count is clamped before the cast, since as a size_t it would become a
        // huge length for the copies below.
        const size_t items = (size_t)std::max(batch.itemCount, 0);
        // Kept as an address for comparison. The items are freed at the end of this call, so a
        // test must not read through it.
        batchItems = batch.items;
        batchRanges.assign(batch.ranges, batch.ranges + counts.ranges);
        batchTextures.assign(batch.textures, batch.textures + counts.textures);
        batchGeometry.assign(batch.geometry, batch.geometry + counts.geometry);
        batchConstants.clear();
        // The constants are one block of `constantSize` bytes per item, laid end to end: three
        // items of 8 bytes make 24.
        if (batch.constants != nullptr)
            batchConstants.assign(batch.constants, batch.constants + batch.constantSize * items);
        batchInstances.clear();
        if (batch.instanceData != nullptr)
            batchInstances.assign(batch.instanceData, batch.instanceData + items);
        // One reference is dropped per array entry, not per distinct object. With the entries
        // {shared, null, shared} the count of `shared` falls by two, and the null is passed over.
        // The instance data itself is not freed here, which is why the test can keep it on the
        // stack.
        for (GfxDrawBatchInstanceData* data : batchInstances)
        {
            if (data != nullptr)
                data->referenceCount.fetch_sub(1);
        }
        // The device owns the items once it has been given the batch, and they are returned to
        // kMemTempJobAlloc, the label under which the caller has to allocate them. This comes last
        // because the copies above depend on counts taken from the items.
        if (batch.items != nullptr)
            ZORVA_FREE(kMemTempJobAlloc, batch.items);
    }
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* stageData) override
    {
        RecordingGfxDevice::SetShadersThreadable(programs, parameters, stageData);
        // kGfxShaderStageCount entries are read from both arrays, so the caller must pass full
        // tables with null for unused stages. Of the stage data just its presence is noted,
        // because the blocks need not outlive the call.
        shaderPrograms.assign(programs, programs + kGfxShaderStageCount);
        shaderDataPresent.clear();
        for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
            shaderDataPresent.push_back(stageData[stage] != nullptr);
        // Leaves a matrix-change bit set, as if the new programs needed the built-in matrices
        // again. The draw test reads 0 afterwards, and that shows the bits were cleared after this
        // call had run; without this line the 0 would prove nothing.
        SetMatrixChangeBits(kGfxViewMatrixChanged);
    }
    // Compute programs named by their code size; the handles the device is given are noted.
    void* CreateComputeProgram(const uint8_t* data, size_t size) override
    {
        RecordingGfxDevice::CreateComputeProgram(data, size);
        computeCode.assign(data, data + size);
        // A tag made from the code size: 5 bytes give 0x5005 and 12 bytes give 0x500C. The
        // client's handle is a record of its own with a different address, so a client handle that
        // slipped through to the device would be noticed.
        return reinterpret_cast<void*>(uintptr_t(0x5000 + size));
    }
    void DestroyComputeProgram(void*& program) override
    {
        RecordingGfxDevice::DestroyComputeProgram(program);
        // The handle is noted before the slot is cleared. Dispatches append to the same vector, so
        // one dispatch followed by one destroy leaves the same handle twice.
        computeHandles.push_back(program);
        program = nullptr;
    }
    void DispatchComputeProgram(void* program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override
    {
        RecordingGfxDevice::DispatchComputeProgram(program, groupsX, groupsY, groupsZ);
        computeHandles.push_back(program);
    }
    // Compute constant buffers named by their sizes; the handles the device is asked to destroy are noted.
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, void** outBuffers) override
    {
        RecordingGfxDevice::CreateComputeConstantBuffers(count, sizes, outBuffers);
        // A tag made from the size: 64 gives 0x7040 and 32 gives 0x7020. Different sizes in one
        // call are needed to tell its buffers apart.
        for (int32_t i = 0; i < count; ++i)
            outBuffers[i] = reinterpret_cast<void*>(uintptr_t(0x7000 + sizes[i]));
    }
    void DestroyComputeConstantBuffers(int32_t count, void** buffers) override
    {
        RecordingGfxDevice::DestroyComputeConstantBuffers(count, buffers);
        // The array is copied as it came, null entries included, so a test can check that a
        // missing buffer keeps its position instead of shifting the ones after it.
        destroyedConstantBuffers.assign(buffers, buffers + count);
    }
    // Readbacks go in flight when requested and complete when waited for.
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request) override
    {
        RecordingGfxDevice::RequestAsyncReadback(data, request);
        lastReadbackRequest = request;
        // The status changes on the object the device was given. In threaded mode the client's own
        // object learns of it through a later update, which is what the readback test follows.
        data->SetStatus(GfxAsyncReadbackData::kStatusInFlight);
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override
    {
        RecordingGfxDevice::UpdateAsyncReadbackData(data, wait);
        // An update without waiting leaves the status in flight. That makes the client ask again
        // on its next update, so the test can count the updates step by step until one of them
        // waits.
        if (wait)
            data->SetStatus(GfxAsyncReadbackData::kStatusDone);
    }
    // Bytes handed over with texture data, per operation, and the address they came from.
#define ZORVA_TEST_UPLOAD(name)                                                                                        \
    void name(TextureID texture, const TextureUploadDesc& desc) override                                               \
    {                                                                                                                  \
        RecordingGfxDevice::name(texture, desc);                                                                       \
        Receive(kGfxOp##name, desc.data, desc.data != nullptr ? desc.dataSize : 0);                                    \
    }
    // Each use defines an override that logs the call and stores the bytes under its own key, here
    // kGfxOpUploadTexture2D. A descriptor without data counts as 0 bytes whatever its dataSize
    // says, so Receive gets an empty range.
    ZORVA_TEST_UPLOAD(UploadTexture2D)
    ZORVA_TEST_UPLOAD(UploadTextureCube)
    ZORVA_TEST_UPLOAD(UploadTexture3D)
    ZORVA_TEST_UPLOAD(UploadTexture2DArray)
    ZORVA_TEST_UPLOAD(UploadTextureCubeArray)
#undef ZORVA_TEST_UPLOAD
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, uint32_t size, int32_t mipLevel,
                                const RectInt& region, uint32_t format) override
    {
        RecordingGfxDevice::UploadTextureSubData2D(texture, data, size, mipLevel, region, format);
        Receive(kGfxOpUploadTextureSubData2D, data, size);
    }
    void UpdateNativeTexture(TextureID texture, int32_t a, int32_t b, int32_t c, int32_t size,
                             const void* data) override
    {
        RecordingGfxDevice::UpdateNativeTexture(texture, a, b, c, size, data);
        // The signed size is converted just when there is data, so a null pointer gives an empty
        // range even if the size is not 0.
        Receive(kGfxOpUpdateNativeTexture, data, data != nullptr ? (size_t)size : 0);
    }
    // Answers made from the arguments, so that callers can tell them from defaults.
    NativeTextureInfo QueryNativeTextureInfo(TextureID texture, int32_t a, int32_t b, int32_t c, int32_t d) override
    {
        RecordingGfxDevice::QueryNativeTextureInfo(texture, a, b, c, d);
        // For texture 9 and the values 1, 2, 3, 4 the answer is {9, 10}. Neither number is a
        // default, so the caller can see that the answer came back from the device and that all
        // five arguments arrived.
        return {(int32_t)texture, a + b + c + d};
    }
    bool CaptureScreenshot(const RectInt& region, uint8_t* pixels) override
    {
        RecordingGfxDevice::CaptureScreenshot(region, pixels);
        return region.width > 0;
    }
    bool ReadbackImage(ImageReference& image, const RectInt& region, int32_t x, int32_t y) override
    {
        RecordingGfxDevice::ReadbackImage(image, region, x, y);
        // True needs a region with a width and the target position 0, 0, so one test can get both
        // answers: x = 0 gives true and x = 1 gives false for the same region.
        return region.width > 0 && x == 0 && y == 0;
    }
    void UpdateConstantBuffer(int32_t bufferID, const void* data, uint32_t size) override
    {
        RecordingGfxDevice::UpdateConstantBuffer(bufferID, data, size);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // An update replaces what the ID held before. A null pointer stores an empty vector, so
        // the ID still shows up in the map.
        constantBuffers[bufferID] =
            data != nullptr ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
    }
    void SetShaderPropertiesShared(const ShaderPropertySheet* properties) override
    {
        RecordingGfxDevice::SetShaderPropertiesShared(properties);
        sharedFloats.clear();
        // The floats are a contiguous index range of the sheet, and the map is keyed by property
        // name. The sheet is read without a null check, so this operation needs a real sheet; the
        // forwarding table passes OneFloatSheet for that reason.
        for (int32_t i = properties->GetTypeBegin(kShaderPropFloat); i < properties->GetTypeEnd(kShaderPropFloat); ++i)
            sharedFloats[properties->GetName(i)] = properties->GetFloat(i);
    }
    void SetComputeResourceBindings(int32_t count, const GfxComputeResourceBinding* bindings, int32_t value,
                                    uint32_t dataSize, const void* data) override
    {
        RecordingGfxDevice::SetComputeResourceBindings(count, bindings, value, dataSize, data);
        // The bindings are copied after the client has put the real constant buffers in place, so
        // tests can compare the handles the device received with its own 0x7000 tags.
        computeBindings.assign(bindings, bindings + count);
        Receive(kGfxOpSetComputeResourceBindings, data, data != nullptr ? dataSize : 0);
    }
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        RecordingGfxDevice::SetComputeBufferData(buffer, data, size, offset);
        Receive(kGfxOpSetComputeBufferData, data, data != nullptr ? size : 0);
    }
    // Fills the destination with its offsets' low bytes.
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override
    {
        RecordingGfxDevice::GetComputeBufferData(buffer, destination, size, offset);
        // The destination must have room for `size` bytes. Offset 6 with size 4 writes 6, 7, 8, 9,
        // so a test sees both that the offset arrived and that the bytes landed in the caller's
        // memory.
        for (size_t i = 0; i < size; ++i)
            static_cast<uint8_t*>(destination)[i] = (uint8_t)(offset + i);
    }
    // The fence's references as the device sees them.
    void InsertGPUFence(GPUFence* fence, int32_t stage) override
    {
        RecordingGfxDevice::InsertGPUFence(fence, stage);
        // The count is read while the command runs, before the reference carried by that command
        // is dropped. A null fence is noted as 0, so the entries stay in step with the calls.
        fenceReferences.push_back(fence != nullptr ? fence->references.load() : 0);
    }
    void WaitOnGPUFence(GPUFence* fence, int32_t stage) override
    {
        RecordingGfxDevice::WaitOnGPUFence(fence, stage);
        fenceReferences.push_back(fence != nullptr ? fence->references.load() : 0);
    }
    void IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateCallback callback, void* request) override
    {
        RecordingGfxDevice::IssuePluginCustomTextureUpdate(callback, request);
        // The request comes without a size and 48 bytes are read from it, so a non-null request
        // must point to at least that many.
        Receive(kGfxOpIssuePluginCustomTextureUpdate, request, request != nullptr ? 48 : 0);
    }
    // What skinning and kernel-binding calls hand the device, copied while the call runs.
    void ReleaseSkinningResource(void* handle, void* owner) override
    {
        RecordingGfxDevice::ReleaseSkinningResource(handle, owner);
        releasedSkinning = {handle, owner};
    }
    void UpdateSkinningResource(const void* source, int32_t count, void* destination) override
    {
        RecordingGfxDevice::UpdateSkinningResource(source, count, destination);
        // A pose matrix has 16 floats, 64 bytes, so three poses are 192 bytes. A negative count is
        // clamped to 0 before it is turned into a size.
        Receive(kGfxOpUpdateSkinningResource, source, source != nullptr ? size_t(std::max(count, 0)) * 64 : 0);
        skinningDestination = destination;
    }
    void SetComputeUniform(void* program, const void* uniform, uint32_t size, const void* data) override
    {
        RecordingGfxDevice::SetComputeUniform(program, uniform, size, data);
        uniformProgram = program;
        // The description arrives as an untyped pointer and is copied whole, so a non-null one
        // must cover a full ComputeLooseUniform. Without one the description of the previous call
        // stays.
        if (uniform != nullptr)
            memcpy(&uniformDescription, uniform, sizeof(uniformDescription));
        Receive(kGfxOpSetComputeUniform, data, data != nullptr ? size : 0);
    }
    void UpdateComputeResources(const void* resources) override
    {
        RecordingGfxDevice::UpdateComputeResources(resources);
        // The tables are stored by value, one entry per non-null call. Tests compare them after
        // the record they came from is gone, and the number of entries shows that a null call
        // added nothing.
        if (resources != nullptr)
            computeResources.push_back(*static_cast<const ComputeKernelBindings*>(resources));
    }
    // The upload's state is its texture.
    void ScheduleAsyncResourceUpload(void* texture, void* data, void** outState) override
    {
        RecordingGfxDevice::ScheduleAsyncResourceUpload(texture, data, outState);
        // The address of the texture is a value a waiting caller can recognise: it differs from
        // the null that the caller's slot starts with.
        if (outState != nullptr)
            *outState = texture;
    }
    void Receive(GfxDeviceOperation operation, const void* data, size_t size)
    {
        // The bytes replace those of an earlier call of the same operation. Null with size 0 is an
        // empty range; with any other size the pointer must cover all of it.
        received[operation].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        // The address serves to tell a copy from the caller's own memory: equal to the caller's
        // pointer in the pointer form, different when the bytes travelled in the stream. It may be
        // stale by the time a test sees it and is for comparison only.
        receivedFrom[operation] = data;
    }
    // Asked from the main thread while the render thread drives the device: answers without recording.
    void* BeginBufferWriteThreadable(GfxBuffer*, size_t, size_t) override
    {
        return nullptr;
    }
    void EndBufferWriteThreadable(GfxBuffer*, size_t) override {}
    void Store(GfxBuffer* buffer, const void* data)
    {
        if (buffer == nullptr)
            return;
        std::vector<uint8_t>& bytes = contents[buffer];
        // The stored bytes take the full size of the buffer and start as zeros, so a null pointer
        // yields a cleared buffer. With data, as many bytes as the buffer is long are read from
        // it.
        bytes.assign(buffer->GetSize(), 0);
        if (data != nullptr)
            memcpy(bytes.data(), data, bytes.size());
    }
    // The containers from here on have no lock. The thread that drives the device writes them, and
    // a test reads them after Real() or a passed CPU fence, when the render thread has run
    // everything queued before.
    std::vector<Creation> creations;
    // Looking up an operation that was not called creates an empty entry, so a missing call shows
    // up as a failed comparison with the expected bytes.
    std::map<GfxDeviceOperation, std::vector<uint8_t>> received;
    std::map<GfxDeviceOperation, const void*> receivedFrom;
    std::map<int32_t, std::vector<uint8_t>> constantBuffers;
    std::map<int32_t, float> sharedFloats;
    std::vector<GfxComputeResourceBinding> computeBindings;
    std::pair<void*, void*> releasedSkinning = {};
    void* skinningDestination = nullptr;
    std::vector<ComputeKernelBindings> computeResources;
    void* uniformProgram = nullptr;
    ComputeLooseUniform uniformDescription = {};
    GfxAsyncReadbackRequest lastReadbackRequest = {};
    std::vector<int32_t> fenceReferences;
    std::vector<GfxTextureBinding> textures;
    std::vector<std::unique_ptr<DeviceBlendState>> blendStates;
    std::vector<std::unique_ptr<DeviceStencilState>> stencilStates;
    const DeviceBlendState* lastBlendState = nullptr;
    // Atomic because a test sets it from the main thread while the render thread may be driving
    // the device. It starts as true, so a device that has not been told otherwise answers that it
    // is inside a frame.
    std::atomic<bool> insideFrame{true};
    const DeviceStencilState* lastStencilState = nullptr;
    // Keyed by the buffer's address. Buffers, unlike state objects and surfaces, are the same
    // pointer on the client and on the device, so tests look up the client's buffer here directly.
    std::map<GfxBuffer*, std::vector<uint8_t>> contents;
    std::vector<GfxBuffer*> drawStreams;
    std::vector<uint32_t> drawStrides;
    std::vector<DrawRange> drawRanges;
    GfxIndirectDrawArgs indirectArguments = {};
    const GfxDrawBatchItem* batchItems = nullptr;
    std::vector<DrawRange> batchRanges;
    std::vector<GfxTextureBinding> batchTextures;
    std::vector<GfxDrawBatchGeometry> batchGeometry;
    std::vector<uint8_t> batchConstants;
    std::vector<GfxDrawBatchInstanceData*> batchInstances;
    std::vector<GpuProgram*> shaderPrograms;
    std::vector<bool> shaderDataPresent;
    std::vector<uint8_t> computeCode;
    std::vector<void*> computeHandles;
    std::vector<void*> destroyedConstantBuffers;
    std::set<GfxBuffer*> liveBuffers;
    RenderTargetSetup lastTargets = {};
    std::vector<RenderSurfaceBase*> passSurfaces;
    std::vector<std::vector<int32_t>> passColors;
    // Starts at -2, which the pass test does not use as an attachment index, so its expected value
    // of 1 has to come from a BeginRenderPass that really ran.
    int32_t passDepth = -2;
    bool createSurfaces = false;
};

// Installed as the factory for the real device; the renderer number plays no part. The device is
// allocated with kMemGfxDevice and belongs to whoever called the factory: the fixture does not
// delete it, and the quit test checks that it went with the client.
GfxDevice* MakeClientTestDevice(int32_t)
{
    return ZORVA_NEW(ClientTestDevice, kMemGfxDevice)();
}

// Linux lists one entry per thread of the process under this directory, next to "." and "..",
// which the leading-dot test leaves out. The result is 0 if the directory cannot be opened. It
// counts the threads of the whole process, so a comparison of two results holds just while no
// unrelated thread starts or ends between them.
int CountProcessThreads()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

// A client in the given mode in front of the recording device, torn down with the thread it started.
class ClientFixture : public testing::Test
{
protected:
    void Create(int32_t mode)
    {
        // Saved before the new mode is set. A test that calls Create in a loop has to restore the
        // mode after Destroy; otherwise the second Create would save the mode of the first one and
        // TearDown would leave it behind for later tests.
        m_PreviousMode = GetGfxThreadingMode();
        SetGfxThreadingMode(mode);
        // The factory has to be in place before the client is created, because creating the client
        // is what creates the real device.
        SetRealGfxDeviceFactoryForTests(&MakeClientTestDevice);
        m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererNull, 0));
        // A failed assertion in a helper returns from the helper and not from the test that called
        // it, so the test body would go on with a null client.
        ASSERT_NE(nullptr, m_Client);
    }
    void TearDown() override
    {
        // The client goes first, while the mode and the factory it was created with are still in
        // force. GoogleTest runs TearDown after a failed assertion in the body too, so an early
        // return still ends the render thread.
        Destroy();
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(m_PreviousMode);
    }
    void Destroy()
    {
        // The check and the reset to null let a test destroy the client itself, as the loops over
        // the modes do, and TearDown call this again without effect.
        if (m_Client != nullptr)
            ZORVA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
    // The render thread has executed everything written so far when this returns.
    RecordingGfxDevice& Real()
    {
        // There is something to wait for just when a render thread exists and the client is
        // writing for it. In mode 1 the calls have already reached the device, and while this
        // thread owns the device they go straight to it.
        if (m_Client->IsThreaded() && m_Client->IsSerializing())
            m_Client->FinishCommands();
        // The cast holds because the factory makes a ClientTestDevice. The reference stays valid
        // until Destroy, but it reflects the calls made up to this point: after further client
        // calls in threaded mode, call Real() again before counting.
        return *static_cast<RecordingGfxDevice*>(m_Client->GetRealDevice());
    }

    GfxDeviceClient* m_Client = nullptr;
    int32_t m_PreviousMode = 0;
};

// Holds the render thread inside a callback until opened.
struct RenderThreadGate
{
    // Passed to InvokeOnRenderThread. It returns at once when it is not on the render thread,
    // where waiting would block the very thread that is meant to open the gate.
    static void Hold(GfxDevice*, int32_t onRenderThread)
    {
        if (onRenderThread == 0)
            return;
        // Signals before it waits. Once the test has taken s_Entered, the render thread is known
        // to be inside this callback, and commands written from then on stay queued until s_Open
        // is signalled. Leaving the gate closed would make a later Real() or Destroy wait for a
        // render thread that cannot go on.
        s_Entered.Signal();
        s_Open.Wait();
    }
    // Static because the callback receives no pointer of the test's. Semaphores keep their count
    // across tests, so each Hold must be matched by exactly one wait on s_Entered and one signal
    // of s_Open; a signal left over would let a later test's gate fall open.
    static Semaphore s_Entered;
    static Semaphore s_Open;
};
Semaphore RenderThreadGate::s_Entered;
Semaphore RenderThreadGate::s_Open;

// A sheet with one float, 2.5 under name 11, shared by the tests.
const ShaderPropertySheet& OneFloatSheet()
{
    // Built on first use and kept for the rest of the run: the sheet is not released, so no
    // command can outlive it.
    static ShaderPropertySheet* sheet = []
    {
        ShaderPropertySheet* made = ShaderPropertySheet::Create(kMemShader);
        made->SetFloat(11, 2.5f);
        return made;
    }();
    return *sheet;
}

// A kernel's tables with one texture, shared by the tests.
const ComputeKernelBindings& OneTextureBindings()
{
    // The forwarding table needs a real record here, because the client writes nothing for a null
    // one and there would then be no call to compare. The values all lie in entry 0, which
    // textureCount = 1 makes the one texture entry in use.
    static const ComputeKernelBindings bindings = []
    {
        ComputeKernelBindings made;
        made.textureCount = 1;
        made.textureBindPoints[0] = 2;
        made.samplerBindPoints[0] = 3;
        made.textureIDs[0] = 9;
        made.textureDimensions[0] = 2;
        return made;
    }();
    return bindings;
}

// Calls an operation with value-initialised arguments.
template <class R, class... P> void InvokeWithDefaults(GfxDevice& device, R (GfxDevice::*operation)(P...))
{
    // References and const are stripped from the parameter types, so the tuple owns a plain value
    // for each parameter. The braces value-initialise them: pointers become null, numbers 0 and
    // false, and structures get their defaults.
    std::tuple<std::remove_cv_t<std::remove_reference_t<P>>...> arguments{};
    // The values are passed as named elements of the tuple, so reference parameters, output ones
    // among them, have something that lives until the call is over. The result of the operation is
    // dropped.
    std::apply([&](auto&... values) { (device.*operation)(values...); }, arguments);
}

// The arguments of every call of `operation`, in order, one per line.
std::string CallsOf(const RecordingGfxDevice& device, GfxDeviceOperation operation)
{
    std::string calls;
    // The operation itself is not printed, just its arguments, so two updates read "7, ptr, 16\n9,
    // ptr, 32\n". No matching call gives an empty string, which is why the forwarding test first
    // asserts that its expected text is not empty.
    for (const RecordingGfxDevice::Call& call : device.GetCalls())
    {
        if (call.operation == operation)
            calls += call.arguments + "\n";
    }
    return calls;
}

struct ForwardedOperation
{
    GfxDeviceOperation operation;
    // A plain function pointer, which a lambda without captures converts to. The call must be
    // repeatable, since it is made on the client and on a device driven directly, and again for
    // the other mode.
    void (*call)(GfxDevice&);
};

// The name serves three times: in the operation's constant, in the pointer to the member function
// and, through that pointer, in the parameter types. The comma at the end lets the table list its
// entries one below the other without separators.
#define ZORVA_TEST_DEFAULT_CALL(name)                                                                                  \
    ForwardedOperation{kGfxOp##name, [](GfxDevice& device) { InvokeWithDefaults(device, &GfxDevice::name); }},
// For operations whose defaults would show little or reach no device: the arguments are written
// out, so the log of the real device has recognisable values to compare.
#define ZORVA_TEST_CALL(name, ...)                                                                                     \
    ForwardedOperation{kGfxOp##name, [](GfxDevice& device) { device.name(__VA_ARGS__); }},

// Every operation that the client records, records for the render thread, records when threaded, waits on
// or forwards: without a render thread each reaches the real device as it was called.
const std::vector<ForwardedOperation>& ForwardedOperations()
{
    // clang-format off
    static const std::vector<ForwardedOperation> operations = {
        ZORVA_TEST_DEFAULT_CALL(InvalidateState)
        ZORVA_TEST_DEFAULT_CALL(GetApiLevel)
        ZORVA_TEST_CALL(SetDeviceOption, 3)
        ZORVA_TEST_CALL(Clear, 7, ColorRGBAf(0.5f, 0.25f, 0, 1), 0.5f, 2)
        // The client writes nothing for the current value.
        ZORVA_TEST_CALL(SetInvertProjectionMatrix, true)
        ZORVA_TEST_DEFAULT_CALL(SyncDriverState)
        ZORVA_TEST_CALL(GetRenderJobCount, 9)
        ZORVA_TEST_DEFAULT_CALL(GetRenderJobBatchSize)
        ZORVA_TEST_DEFAULT_CALL(SetBlendState)
        ZORVA_TEST_DEFAULT_CALL(SetRasterState)
        ZORVA_TEST_DEFAULT_CALL(SetDepthState)
        ZORVA_TEST_CALL(SetStencilState, nullptr, 4)
        ZORVA_TEST_CALL(SetSRGBWrite, true)
        ZORVA_TEST_CALL(SetUserBackfaceMode, true)
        ZORVA_TEST_CALL(SetForceCullMode, 2)
        ZORVA_TEST_CALL(SetWireframe, true)
        ZORVA_TEST_DEFAULT_CALL(SetWorldMatrix)
        ZORVA_TEST_DEFAULT_CALL(SetViewMatrix)
        ZORVA_TEST_DEFAULT_CALL(SetProjectionMatrix)
        ZORVA_TEST_DEFAULT_CALL(UpdateViewProjectionMatrix)
        ZORVA_TEST_CALL(UpdateStereoMatrices, 1)
        ZORVA_TEST_DEFAULT_CALL(SetStereoMatrix)
        ZORVA_TEST_CALL(SetStereoViewport, 1, RectInt(1, 2, 3, 4))
        ZORVA_TEST_CALL(SetStereoScissorRects, RectInt(1, 2, 3, 4), RectInt(5, 6, 7, 8))
        ZORVA_TEST_CALL(SetStereoConstantBuffers, "L", "R", "C", 64)
        // The client writes nothing for the current eye.
        ZORVA_TEST_CALL(SetStereoActiveEye, 2)
        ZORVA_TEST_DEFAULT_CALL(PushStereoMatrices)
        ZORVA_TEST_DEFAULT_CALL(PopStereoMatrices)
        ZORVA_TEST_CALL(SetBackfaceMode, true)
        ZORVA_TEST_CALL(SetViewport, RectInt(1, 2, 30, 40))
        ZORVA_TEST_CALL(SetScissorRect, RectInt(3, 4, 5, 6))
        ZORVA_TEST_DEFAULT_CALL(DisableScissor)
        ZORVA_TEST_DEFAULT_CALL(SetTextures)
        ZORVA_TEST_DEFAULT_CALL(SetSamplers)
        ZORVA_TEST_CALL(SetTextureParams, 5, 2, 1, 0, 1, 0, 4, 0.5f)
        ZORVA_TEST_CALL(SetShaderPropertiesShared, &OneFloatSheet())
        ZORVA_TEST_DEFAULT_CALL(DestroyGpuProgramParameters)
        ZORVA_TEST_DEFAULT_CALL(UpdateConstantBuffer)
        ZORVA_TEST_DEFAULT_CALL(RemapConstantBuffers)
        ZORVA_TEST_DEFAULT_CALL(CreateDynamicGeometryBuffer)
        ZORVA_TEST_DEFAULT_CALL(UpdateDynamicGeometryBuffer)
        ZORVA_TEST_DEFAULT_CALL(MapDynamicGeometryBuffer)
        ZORVA_TEST_DEFAULT_CALL(DrawBuffersBatch)
        ZORVA_TEST_DEFAULT_CALL(CreateVertexDeclaration)
        ZORVA_TEST_DEFAULT_CALL(DrawBuffers)
        ZORVA_TEST_DEFAULT_CALL(DrawBuffersIndirect)
        ZORVA_TEST_DEFAULT_CALL(ReserveDynamicBuffer)
        ZORVA_TEST_DEFAULT_CALL(DrawDynamicGeometry)
        ZORVA_TEST_DEFAULT_CALL(ScheduleGeometryJobs)
        ZORVA_TEST_DEFAULT_CALL(CompleteGeometryJob)
        ZORVA_TEST_CALL(SyncAllGeometryJobs, 3)
        ZORVA_TEST_DEFAULT_CALL(BeginDynamicBatching)
        ZORVA_TEST_DEFAULT_CALL(DynamicBatchMesh)
        ZORVA_TEST_CALL(EndDynamicBatching, 1)
        ZORVA_TEST_DEFAULT_CALL(RecordSetPass)
        ZORVA_TEST_DEFAULT_CALL(ReleaseSharedMeshData)
        ZORVA_TEST_DEFAULT_CALL(ReleaseSharedArrayData)
        ZORVA_TEST_DEFAULT_CALL(ReleaseSharedObject)
        ZORVA_TEST_DEFAULT_CALL(AllocateSkinPoseBuffer)
        ZORVA_TEST_DEFAULT_CALL(InitializeSkinPoseBuffer)
        ZORVA_TEST_DEFAULT_CALL(DeleteSkinPoseBuffer)
        ZORVA_TEST_DEFAULT_CALL(ReleaseSkinningResource)
        ZORVA_TEST_DEFAULT_CALL(UpdateSkinningResource)
        ZORVA_TEST_DEFAULT_CALL(UpdateSkinPoseBuffer)
        ZORVA_TEST_DEFAULT_CALL(UpdateFrameTimingSettings)
        ZORVA_TEST_DEFAULT_CALL(RegisterNativeTexture)
        ZORVA_TEST_CALL(UnregisterNativeTexture, 8)
        ZORVA_TEST_DEFAULT_CALL(UploadTexture2D)
        ZORVA_TEST_DEFAULT_CALL(UploadTextureSubData2D)
        ZORVA_TEST_DEFAULT_CALL(UploadTextureCube)
        ZORVA_TEST_DEFAULT_CALL(UploadTexture3D)
        ZORVA_TEST_CALL(DeleteTexture, 12)
        ZORVA_TEST_DEFAULT_CALL(UploadTexture2DArray)
        ZORVA_TEST_DEFAULT_CALL(UploadTextureCubeArray)
        ZORVA_TEST_CALL(CopyTexture, 3, 4)
        ZORVA_TEST_DEFAULT_CALL(CopyTextureElement)
        ZORVA_TEST_DEFAULT_CALL(CopyTextureRegion)
        ZORVA_TEST_DEFAULT_CALL(QueryNativeTextureInfo)
        ZORVA_TEST_DEFAULT_CALL(UpdateNativeTexture)
        ZORVA_TEST_DEFAULT_CALL(PrepareFrame)
        ZORVA_TEST_DEFAULT_CALL(IsValidState)
        ZORVA_TEST_DEFAULT_CALL(FlushCommands)
        ZORVA_TEST_DEFAULT_CALL(FinishCommands)
        ZORVA_TEST_CALL(ImmediateVertex, 1, 2, 3)
        ZORVA_TEST_CALL(ImmediateNormal, 0, 1, 0)
        ZORVA_TEST_CALL(ImmediateColor, 1, 0.5f, 0.25f, 1)
        ZORVA_TEST_CALL(ImmediateTexCoordAll, 0.5f, 0.5f, 0)
        ZORVA_TEST_CALL(ImmediateTexCoord, 1, 0.25f, 0.75f, 0)
        ZORVA_TEST_CALL(ImmediateBegin, 2, 5)
        ZORVA_TEST_DEFAULT_CALL(ImmediateEnd)
        ZORVA_TEST_DEFAULT_CALL(CaptureScreenshot)
        ZORVA_TEST_DEFAULT_CALL(ReadbackImage)
        ZORVA_TEST_DEFAULT_CALL(ResetFrameStats)
        ZORVA_TEST_DEFAULT_CALL(SaveDrawStats)
        ZORVA_TEST_DEFAULT_CALL(RestoreDrawStats)
        ZORVA_TEST_CALL(SetGlobalDepthBias, 1.5f, 2.5f)
        ZORVA_TEST_DEFAULT_CALL(BeginProfileEvent)
        ZORVA_TEST_DEFAULT_CALL(EndProfileEvent)
        ZORVA_TEST_CALL(SetTextureName, 4, "Bricks")
        ZORVA_TEST_CALL(SetRenderSurfaceName, nullptr, "Target")
        ZORVA_TEST_CALL(SetBufferName, nullptr, "Vertices")
        ZORVA_TEST_CALL(SetGpuProgramName, nullptr, "Lit")
        ZORVA_TEST_DEFAULT_CALL(InsertPluginEventAndData)
        ZORVA_TEST_DEFAULT_CALL(InsertPluginEvent)
        ZORVA_TEST_DEFAULT_CALL(IssuePluginCustomTextureUpdate)
        ZORVA_TEST_DEFAULT_CALL(SendPluginDeviceEvent)
        ZORVA_TEST_DEFAULT_CALL(InvokePluginCallbackWithState)
        ZORVA_TEST_DEFAULT_CALL(SetComputeBufferData)
        ZORVA_TEST_DEFAULT_CALL(GetComputeBufferData)
        ZORVA_TEST_CALL(SetComputeBufferCounterValue, nullptr, 6)
        ZORVA_TEST_DEFAULT_CALL(CopyComputeBufferCount)
        ZORVA_TEST_DEFAULT_CALL(CopyBuffer)
        ZORVA_TEST_CALL(SetRandomWriteTargetTexture, 1, 9)
        ZORVA_TEST_DEFAULT_CALL(SetRandomWriteTargetBuffer)
        ZORVA_TEST_DEFAULT_CALL(ClearRandomWriteTargets)
        ZORVA_TEST_CALL(UpdateComputeResources, &OneTextureBindings())
        ZORVA_TEST_CALL(SetActiveQueueType, 1)
        ZORVA_TEST_CALL(DrawProcedural, 0, 3, 1)
        ZORVA_TEST_DEFAULT_CALL(DrawProceduralIndirect)
        ZORVA_TEST_DEFAULT_CALL(DrawProceduralIndexed)
        ZORVA_TEST_DEFAULT_CALL(DrawProceduralIndexedIndirect)
        ZORVA_TEST_DEFAULT_CALL(SetDisplayTarget)
        ZORVA_TEST_DEFAULT_CALL(RestoreDisplayTarget)
        // The client writes nothing for the current mode.
        ZORVA_TEST_CALL(SetSinglePassStereo, 1)
        ZORVA_TEST_DEFAULT_CALL(SendVRDeviceEvent)
        ZORVA_TEST_DEFAULT_CALL(GetStereoSupportFlag)
        ZORVA_TEST_DEFAULT_CALL(ProcessAsyncResourceUploads)
        ZORVA_TEST_DEFAULT_CALL(ScheduleAsyncResourceUpload)
        ZORVA_TEST_DEFAULT_CALL(GetDefaultGraphicsJobsSyncPoint)
        ZORVA_TEST_DEFAULT_CALL(InsertGPUFence)
        ZORVA_TEST_DEFAULT_CALL(WaitOnGPUFence)
    };
    // clang-format on
    return operations;
}
#undef ZORVA_TEST_DEFAULT_CALL
#undef ZORVA_TEST_CALL
} // namespace

using GfxDeviceClientTest = ClientFixture;

// The worker exists in both modes; what differs is whether it has a thread. The log line, the
// client's own answer and the worker's answer must agree, and the log capture is opened before
// Create so that the creation message falls into it.
TEST_F(GfxDeviceClientTest, CreationReportsWhetherARenderThreadRuns)
{
    for (int32_t mode : {1, 2})
    {
        LogCapture log;
        Create(mode);
        const char* expected = mode == 2 ? "GfxDevice: creating device client; threaded=1"
                                         : "GfxDevice: creating device client; threaded=0";
        EXPECT_NE(std::string::npos, log.Console().find(expected));
        EXPECT_EQ(mode == 2, m_Client->IsThreaded());
        EXPECT_EQ(mode == 2, m_Client->GetWorker()->HasThread());
        Destroy();
        // Restored inside the loop so that the next Create saves the mode the test started with.
        // The other tests that loop over modes do the same.
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// The inside-frame query is the real device's answer while this thread drives it, and the client's own frame
// (between BeginFrame and EndFrame) while a render thread does: that thread writes the device's flag as it runs
// the frames, and the main thread never reads it under it.
TEST_F(GfxDeviceClientTest, InsideFrameQueryIsTheRealDevicesAnswerOnlyWhileThisThreadDrivesIt)
{
    for (int32_t mode : {1, 2})
    {
        Create(mode);
        ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
        // With the flag at true, mode 1 answers true, true, true before, in and after the client's
        // frame, while mode 2 answers false, true, false. With the flag at false, mode 1 answers
        // false throughout and mode 2 is unchanged, so the flag has no influence there.
        for (bool answer : {true, false})
        {
            real.insideFrame = answer;
            EXPECT_EQ(mode == 2 ? false : answer, m_Client->IsInsideFrame()) << "mode " << mode;
            m_Client->BeginFrame();
            EXPECT_EQ(mode == 2 ? true : answer, m_Client->IsInsideFrame())
                << "mode " << mode << ", in the client's frame";
            m_Client->EndFrame();
            EXPECT_EQ(mode == 2 ? false : answer, m_Client->IsInsideFrame()) << "mode " << mode << ", after it";
            // Lets the render thread finish the frame before the loop stores the next answer in
            // the device's flag.
            Real();
        }
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// Mode 1 forwards each call; mode 2 records it and the render thread replays it, records replaced by the real
// objects, arrays and data blocks passed from the stream.
TEST_F(GfxDeviceClientTest, EveryRecordedOperationReachesTheRealDeviceUnchanged)
{
    for (int32_t mode : {kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        if (mode == kGfxThreadingModeNonThreadedClient)
        {
            EXPECT_EQ(nullptr, m_Client->GetCurrentStream()) << "mode 1 writes no stream";
        }
        // A second device, called directly with the same arguments, supplies the expected text.
        // The table therefore needs no expected strings, and a change in how the log prints an
        // argument affects both sides alike.
        ClientTestDevice direct;
        RecordingGfxDevice& real = *static_cast<RecordingGfxDevice*>(m_Client->GetRealDevice());
        for (const ForwardedOperation& operation : ForwardedOperations())
        {
            SCOPED_TRACE(GetGfxDeviceOperationName(operation.operation));
            // A passed CPU fence: the render thread ran everything written before it, and the fence itself
            // reaches no device operation (FinishCommands is one of the table's).
            m_Client->WaitOnCPUFence(m_Client->InsertCPUFence());
            // Cleared after the fence has passed, so commands still queued from creation or from
            // the previous operation cannot land in the log that is about to be compared.
            real.ClearCalls();
            direct.ClearCalls();
            operation.call(*m_Client);
            m_Client->WaitOnCPUFence(m_Client->InsertCPUFence());
            // After the fence: both devices share engine-wide tables (native texture IDs among them).
            operation.call(direct);
            // The operation's own calls; base behaviours that run on the client first may add others.
            const std::string expected = CallsOf(direct, operation.operation);
            // Two empty texts would compare equal, so an operation that leaves no trace on the
            // direct device must fail here instead of passing below.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(expected, CallsOf(real, operation.operation));
        }
        if (mode == kGfxThreadingModeNonThreadedClient)
        {
            EXPECT_EQ(nullptr, m_Client->GetCurrentStream());
        }
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// The render thread is held while the getters are asked, so an answer that had to wait for it
// would hang the test. The values must therefore come from what the client keeps when it records a
// setter.
TEST_F(GfxDeviceClientTest, MirroredStateAnswersWhileTheRenderThreadIsBusy)
{
    Create(kGfxThreadingModeThreaded);
    m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
    RenderThreadGate::s_Entered.Wait();

    EXPECT_FALSE(m_Client->IsScissorEnabled()) << "neither set nor disabled yet";
    m_Client->SetViewport(RectInt(1, 2, 30, 40));
    m_Client->SetScissorRect(RectInt(5, 6, 7, 8));
    EXPECT_EQ(RectInt(1, 2, 30, 40), m_Client->GetViewport());
    // Setting a rectangle is what switches the scissor test on; there is no separate call for it.
    // DisableScissor switches it off again.
    EXPECT_TRUE(m_Client->IsScissorEnabled());
    EXPECT_EQ(RectInt(5, 6, 7, 8), m_Client->GetScissorRect());
    m_Client->DisableScissor();
    EXPECT_FALSE(m_Client->IsScissorEnabled());
    m_Client->SetSRGBWrite(true);
    m_Client->SetWireframe(true);
    EXPECT_TRUE(m_Client->GetSRGBWrite());
    EXPECT_TRUE(m_Client->GetWireframe());

    RenderThreadGate::s_Open.Signal();
    // With the gate open the held commands run, and the log shows that the client wrote them for
    // the device as well as answering from its own copy.
    RecordingGfxDevice& real = Real();
    EXPECT_EQ("{1 2 30 40}", real.LastArguments(kGfxOpSetViewport));
    EXPECT_EQ("{5 6 7 8}", real.LastArguments(kGfxOpSetScissorRect));
    EXPECT_EQ(1u, real.CountCalls(kGfxOpDisableScissor));
}

// Each setter is first given the value its getter returns, whatever that is, so the test does not
// depend on the initial state. Then a changed projection flip and a changed eye must be written
// once each, which shows that the zeros before were the comparison at work and not a lost call.
TEST_F(GfxDeviceClientTest, CurrentValuesOfProjectionFlipEyeAndStereoModeWriteNothing)
{
    Create(kGfxThreadingModeThreaded);
    Real().ClearCalls();
    m_Client->SetInvertProjectionMatrix(m_Client->IsInvertProjectionMatrix());
    m_Client->SetStereoActiveEye(m_Client->GetStereoActiveEye());
    m_Client->SetSinglePassStereo(m_Client->GetSinglePassStereo());
    RecordingGfxDevice& real = Real();
    EXPECT_EQ(0u, real.CountCalls(kGfxOpSetInvertProjectionMatrix));
    EXPECT_EQ(0u, real.CountCalls(kGfxOpSetStereoActiveEye));
    EXPECT_EQ(0u, real.CountCalls(kGfxOpSetSinglePassStereo));

    m_Client->SetInvertProjectionMatrix(!m_Client->IsInvertProjectionMatrix());
    m_Client->SetStereoActiveEye(m_Client->GetStereoActiveEye() + 1);
    EXPECT_EQ(1u, Real().CountCalls(kGfxOpSetInvertProjectionMatrix));
    EXPECT_EQ(1u, Real().CountCalls(kGfxOpSetStereoActiveEye));
}

TEST_F(GfxDeviceClientTest, RenderThreadReplaysRecordsWithTheirArguments)
{
    Create(kGfxThreadingModeThreaded);
    Matrix4x4f world;
    world.SetIdentity();
    // Row 0, column 3. The matrix is stored column by column, so this element has index 3 * 4 + 0
    // = 12 and appears as the thirteenth number in the logged text below.
    world.Get(0, 3) = 5.0f;
    m_Client->SetWorldMatrix(world);
    m_Client->Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f), 1.0f, 3);
    m_Client->SetTextureName(7, "");
    m_Client->SetGpuProgramName(nullptr, "Lit");
    const GfxTextureBinding bindings[2] = {{0, 1, 2, 33}, {4, 5, 0x102, 44}};
    // All four words differ within each entry, and the comparison further down is made over the
    // raw bytes, so an exchanged field or a cut third word such as 0x102 would be seen although
    // the log prints just "ptr".
    m_Client->SetTextures(1, 2, bindings);
    const GfxSamplerBinding samplers[1] = {{3, 0xABCD}};
    m_Client->SetSamplers(1, 1, samplers);
    // The fence goes in by reference and comes back as UINT32_MAX, the value for no job.
    // Completing that value again writes nothing, so two calls on the client lead to one on the
    // device.
    uint32_t fence = 5;
    m_Client->CompleteGeometryJob(fence);
    EXPECT_EQ(UINT32_MAX, fence) << "the caller's fence is spent";
    uint32_t spent = UINT32_MAX;
    m_Client->CompleteGeometryJob(spent);

    RecordingGfxDevice& real = Real();
    EXPECT_EQ("[1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1]", real.LastArguments(kGfxOpSetWorldMatrix));
    EXPECT_EQ("1, (0.5 0.25 0 1), 1, 3", real.LastArguments(kGfxOpClear));
    EXPECT_EQ("7, \"\"", real.LastArguments(kGfxOpSetTextureName));
    EXPECT_EQ("null, \"Lit\"", real.LastArguments(kGfxOpSetGpuProgramName));
    EXPECT_EQ("1, 2, ptr", real.LastArguments(kGfxOpSetTextures));
    const std::vector<GfxTextureBinding>& textures = static_cast<ClientTestDevice&>(real).textures;
    ASSERT_EQ(2u, textures.size());
    EXPECT_EQ(0, memcmp(bindings, textures.data(), sizeof(bindings)));
    EXPECT_EQ("1, 1, ptr", real.LastArguments(kGfxOpSetSamplers));
    EXPECT_EQ(1u, real.CountCalls(kGfxOpCompleteGeometryJob)) << "nothing is written for fence -1";
    EXPECT_EQ("5", real.LastArguments(kGfxOpCompleteGeometryJob));
}

// The skinning, kernel-binding and loose-uniform records carry copies: the caller's pose, tables and values are
// changed while the render thread is held, and the device still gets what was passed.
TEST_F(GfxDeviceClientTest, SkinningAndKernelBindingRecordsReplayWhatTheCallerPassed)
{
    Create(kGfxThreadingModeThreaded);
    const uint8_t code[12] = {};
    // Created ahead of the gate, so that its creation is queued before the uniform that names it.
    // The 12 bytes of code make the real handle 0x500C, the value checked as `uniformProgram`.
    void* program = m_Client->CreateComputeProgram(code, sizeof(code));
    m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
    RenderThreadGate::s_Entered.Wait();

    // The test reads two of these fields back: location 7 and array count 2, the latter matching
    // the two floats sent along.
    ComputeLooseUniform uniform = {5, 0, 7, 2, 1, 1};
    float values[2] = {1.5f, -2.0f};
    m_Client->SetComputeUniform(program, &uniform, sizeof(values), values);
    // Changes the description and the first value while the command is still queued. The device
    // must nevertheless see location 7 and the value 1.5.
    uniform.location = values[0] = 0;

    // The addresses of these locals are used as tokens: the test device stores and compares them
    // without reading through them.
    int handle = 0, owner = 0, destination = 0;
    m_Client->ReleaseSkinningResource(&handle, &owner);
    // Each of the 48 floats gets a value of its own, m * 100 + i + 0.25, so element 3 of pose 2 is
    // 203.25. A copy that is too short or takes the matrices in the wrong order cannot match.
    Matrix4x4f poses[3];
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 16; ++i)
            poses[m].m_Data[i] = float(m * 100 + i) + 0.25f;
    std::vector<uint8_t> sent(sizeof(poses));
    memcpy(sent.data(), poses, sizeof(poses));
    m_Client->UpdateSkinningResource(poses, 3, &destination);
    // The caller's poses are wiped while the render thread is held. The snapshot in `sent` is what
    // the device has to receive.
    memset(static_cast<void*>(poses), 0, sizeof(poses));

    // Every table gets its own range of numbers: bind points from 10 and 20, textures from 30,
    // buffer bind points from 40, buffers from 50, and so on. Entries that end up in a
    // neighbouring table can then be told apart.
    ComputeKernelBindings tables;
    tables.textureCount = 2;
    tables.builtinSamplerCount = 1;
    tables.bufferCount = 3;
    tables.randomWriteCount = 2;
    for (int i = 0; i < 2; ++i)
    {
        tables.textureBindPoints[i] = 10 + i;
        tables.samplerBindPoints[i] = 20 + i;
        tables.textureIDs[i] = TextureID(30 + i);
        tables.textureDimensions[i] = 2 + 3 * i;
        // The two random-write entries are of different kinds: entry 0 carries the texture bit
        // along with bind point 4, entry 1 is a plain 5.
        tables.randomWriteBindPoints[i] = i == 0 ? (kComputeBindTextureBit | 4u) : 5u;
        // Bits are set above the low 32, as in (7 << 40) | 3, so a record that carried this word
        // in 32 bits would lose them and fail the comparison. The buffer words below use bits 33
        // to 35 to the same end.
        tables.randomWriteWords[i] = (int64_t(7 + i) << 40) | 3;
        tables.randomWriteBuffers[i] = 60u + uint32_t(i);
        tables.randomWriteTextures[i] = TextureID(70 + i);
        tables.randomWriteDimensions[i] = 2;
        tables.randomWriteMips[i] = uint8_t(3 - i);
    }
    tables.builtinSamplers[0] = ComputeShaderBuiltinSampler{0x123u, 6};
    for (int i = 0; i < 3; ++i)
    {
        tables.bufferBindPoints[i] = 40 + i;
        tables.bufferWords[i] = (int64_t(1) << (33 + i)) + i;
        tables.buffers[i] = 50u + uint32_t(i);
    }
    // The comparison copy has to be taken before the counts and the first entries of `tables` are
    // overwritten.
    const ComputeKernelBindings passed = tables;
    m_Client->UpdateComputeResources(&tables);
    tables.textureCount = tables.bufferCount = tables.randomWriteCount = 0;
    tables.textureIDs[0] = tables.buffers[0] = 0;
    // A null record binds nothing and is not written.
    m_Client->UpdateComputeResources(nullptr);
    RenderThreadGate::s_Open.Signal();

    ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
    EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(0x5000 + sizeof(code))), real.uniformProgram) << "the real program";
    EXPECT_EQ(7, real.uniformDescription.location);
    EXPECT_EQ(2, real.uniformDescription.arrayCount);
    const float sentValues[2] = {1.5f, -2.0f};
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(sentValues),
                                   reinterpret_cast<const uint8_t*>(sentValues) + sizeof(sentValues)),
              real.received[kGfxOpSetComputeUniform]);
    EXPECT_EQ(&handle, real.releasedSkinning.first);
    EXPECT_EQ(&owner, real.releasedSkinning.second);
    EXPECT_EQ(sent, real.received[kGfxOpUpdateSkinningResource]) << "the pose as it was passed";
    // The bytes match the caller's but come from another address, which shows that the record
    // carried a copy instead of a pointer.
    EXPECT_NE(static_cast<const void*>(poses), real.receivedFrom[kGfxOpUpdateSkinningResource]);
    EXPECT_EQ("ptr, 3, ptr", real.LastArguments(kGfxOpUpdateSkinningResource));
    EXPECT_EQ(&destination, real.skinningDestination);

    // One entry for two calls: the null record left none.
    ASSERT_EQ(1u, real.computeResources.size());
    const ComputeKernelBindings& got = real.computeResources[0];
    ASSERT_EQ(2, got.textureCount);
    ASSERT_EQ(1, got.builtinSamplerCount);
    ASSERT_EQ(3, got.bufferCount);
    ASSERT_EQ(2, got.randomWriteCount);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(passed.textureBindPoints[i], got.textureBindPoints[i]);
        EXPECT_EQ(passed.samplerBindPoints[i], got.samplerBindPoints[i]);
        EXPECT_EQ(passed.textureIDs[i], got.textureIDs[i]);
        EXPECT_EQ(passed.textureDimensions[i], got.textureDimensions[i]);
        EXPECT_EQ(passed.randomWriteBindPoints[i], got.randomWriteBindPoints[i]);
        EXPECT_EQ(passed.randomWriteWords[i], got.randomWriteWords[i]);
        EXPECT_EQ(passed.randomWriteBuffers[i], got.randomWriteBuffers[i]);
        EXPECT_EQ(passed.randomWriteTextures[i], got.randomWriteTextures[i]);
        EXPECT_EQ(passed.randomWriteDimensions[i], got.randomWriteDimensions[i]);
        EXPECT_EQ(passed.randomWriteMips[i], got.randomWriteMips[i]);
    }
    EXPECT_EQ(0x123u, got.builtinSamplers[0].sampler);
    EXPECT_EQ(6, got.builtinSamplers[0].bindPoint);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(passed.bufferBindPoints[i], got.bufferBindPoints[i]);
        EXPECT_EQ(passed.bufferWords[i], got.bufferWords[i]);
        EXPECT_EQ(passed.buffers[i], got.buffers[i]);
    }
    m_Client->DestroyComputeProgram(program);
}

// A plug-in's data event and custom blit through the render thread: each callback runs there, once, with a copy
// of its record, whose destination is the real device's surface rather than the client's record.
struct PluginEventSeen
{
    // What one callback saw, copied while it ran.
    int32_t eventID;
    bool onMainThread;
    GfxPluginBlitRecord record;
};
// Filled on the render thread and read on the main thread without a lock. That holds because the
// test clears it before queuing the events and reads it after Real() has waited for them.
std::vector<PluginEventSeen> s_PluginEventsSeen;
// A full GfxPluginBlitRecord is read from `data`, whichever event is running, so an event that
// uses this callback must carry at least that many bytes. Both events of the test do.
void SeePluginEvent(int32_t eventID, void* data)
{
    PluginEventSeen seen = {eventID, Thread::CurrentThreadIsMainThread(), {}};
    memcpy(&seen.record, data, sizeof(seen.record));
    s_PluginEventsSeen.push_back(seen);
}

TEST_F(GfxDeviceClientTest, PluginDataEventsRunOnTheRenderThreadWithTheRealSurface)
{
    Create(kGfxThreadingModeThreaded);
    s_PluginEventsSeen.clear();
    RenderSurfaceBase* target = m_Client->CreateRenderColorSurface(7, 32, 32, 1, 1, 2, 8, 0);
    m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
    RenderThreadGate::s_Entered.Wait();
    // The fifth value, 6, is what the callback receives as its event ID. The plain data event
    // below takes its ID, 42, from the argument instead, and its record passes through as bytes.
    GfxPluginBlitRecord record = {3, 0, target, 5, 6, 7};
    InsertPluginCustomBlit(*m_Client, &SeePluginEvent, record);
    GfxPluginBlitRecord data = {11, 0, nullptr, 12, 13, 14};
    InsertPluginDataEvent(*m_Client, &SeePluginEvent, 42, &data, sizeof(data));
    // Both records are changed while the events are still queued; the callbacks must see the
    // commands 5 and 12 all the same.
    record.command = data.command = 0;
    RenderThreadGate::s_Open.Signal();
    Real();

    ASSERT_EQ(2u, s_PluginEventsSeen.size());
    EXPECT_EQ(6, s_PluginEventsSeen[0].eventID);
    EXPECT_FALSE(s_PluginEventsSeen[0].onMainThread);
    EXPECT_EQ(3u, s_PluginEventsSeen[0].record.sourceTexture);
    EXPECT_EQ(5u, s_PluginEventsSeen[0].record.command);
    // The real surface is filled in when the render thread runs the creation, so it may be read
    // just after Real(). The check for null keeps the next comparison from passing on two null
    // pointers.
    ASSERT_NE(nullptr, AsClientSurface(target)->real);
    EXPECT_EQ(AsClientSurface(target)->real, s_PluginEventsSeen[0].record.destination);
    EXPECT_EQ(42, s_PluginEventsSeen[1].eventID);
    EXPECT_EQ(12u, s_PluginEventsSeen[1].record.command) << "the bytes as they were passed";
    m_Client->DestroyRenderSurface(target);
}

// The two kinds of present are told apart by the first call in the log after clearing it.
// BeginFrame follows each present because it is the call that takes up the pending one.
TEST_F(GfxDeviceClientTest, PresentArgumentChoosesTheRealPresent)
{
    Create(kGfxThreadingModeThreaded);
    Real().ClearCalls();
    m_Client->PresentFrame();
    m_Client->BeginFrame();
    ASSERT_FALSE(Real().GetCalls().empty());
    EXPECT_EQ(kGfxOpPresentFrame, Real().GetCalls()[0].operation);
    EXPECT_EQ(0u, Real().CountCalls(kGfxOpSubmitPresentFrame));
    Real().ClearCalls();
    m_Client->SubmitPresentFrame(3);
    m_Client->BeginFrame();
    RecordingGfxDevice& real = Real();
    ASSERT_FALSE(real.GetCalls().empty());
    EXPECT_EQ(kGfxOpSubmitPresentFrame, real.GetCalls()[0].operation);
    EXPECT_EQ("3", real.GetCalls()[0].arguments);
    // Both kinds count: one PresentFrame and one SubmitPresentFrame make 2.
    EXPECT_EQ(2, m_Client->GetWorker()->GetPresentNumber());
}

// The second of two presents without a frame between them does not signal, so the next BeginFrame waits
// once; had it signalled, a later BeginFrame would run ahead of a present the render thread has not made.
TEST_F(GfxDeviceClientTest, SecondPresentWithoutFrameDoesNotSignal)
{
    Create(kGfxThreadingModeThreaded);
    m_Client->PresentFrame();
    m_Client->PresentFrame();
    EXPECT_TRUE(m_Client->IsPresentPending());
    m_Client->BeginFrame();
    EXPECT_FALSE(m_Client->IsPresentPending());
    m_Client->BeginFrame(); // nothing pending: no wait

    m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
    RenderThreadGate::s_Entered.Wait();
    m_Client->PresentFrame();
    // Atomic because the helper thread writes it while the test thread reads it.
    std::atomic<bool> began{false};
    // BeginFrame is expected to block here, so it runs on a thread of its own; on the test thread
    // nobody would be left to open the gate.
    std::thread frame(
        [&]
        {
            m_Client->BeginFrame();
            began = true;
        });
    // Gives BeginFrame time to return if it does not wait. A machine that is too slow can hide
    // such an early return but cannot make a correct run fail, because a blocked BeginFrame leaves
    // the flag false however long the sleep is.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(began.load()) << "BeginFrame ran ahead of the render thread's present";
    // The gate must open before the join: the present runs, its signal releases BeginFrame, and
    // then the helper thread can end.
    RenderThreadGate::s_Open.Signal();
    frame.join();
    EXPECT_TRUE(began.load());
    // The two presents at the start and the one behind the gate.
    EXPECT_EQ(3, m_Client->GetWorker()->GetPresentNumber());
}

// The client numbers its fences as it writes them and the worker counts them as it passes them,
// each with a counter of its own. The test first checks ordinary fences, then moves both counters
// close to the two places where a 32-bit number turns: into the negative range and past zero.
TEST_F(GfxDeviceClientTest, CPUFencesCountFromOneAndSkipZero)
{
    Create(kGfxThreadingModeThreaded);
    const uint32_t first = m_Client->InsertCPUFence();
    EXPECT_EQ(1u, first);
    m_Client->WaitOnCPUFence(first);
    EXPECT_TRUE(m_Client->HasCPUFencePassed(first));
    {
        LogCapture log;
        // The number after the last inserted one belongs to no queued command. The call has to
        // report that and return, since no signal for it would come.
        m_Client->WaitOnCPUFence(first + 1);
        EXPECT_EQ(1, log.Count("CPU fence is invalid or very old!"));
    }

    // Both sides wrap the same way: through the negative numbers, never 0.
    m_Client->FinishCommands();
    // Both counters are set, and just after FinishCommands, when the render thread has no fence
    // left to count. Setting one side alone would make the two disagree about which fence has
    // passed.
    m_Client->SetLastCPUFenceForTests(0x7FFFFFFF);
    m_Client->GetWorker()->SetCPUFenceCounterForTests(0x7FFFFFFF);
    EXPECT_EQ(0x80000000u, m_Client->InsertCPUFence());
    EXPECT_LT((int32_t)m_Client->GetLastCPUFence(), 0);
    m_Client->FinishCommands();
    m_Client->SetLastCPUFenceForTests(0xFFFFFFFE);
    m_Client->GetWorker()->SetCPUFenceCounterForTests(0xFFFFFFFE);
    // 0xFFFFFFFE + 1 is 0xFFFFFFFF. The next number would be 0 and is skipped, so the fence after
    // it is 1.
    EXPECT_EQ(0xFFFFFFFFu, m_Client->InsertCPUFence());
    const uint32_t wrapped = m_Client->InsertCPUFence();
    EXPECT_EQ(1u, wrapped);
    m_Client->WaitOnCPUFence(wrapped);
    EXPECT_TRUE(m_Client->HasCPUFencePassed(wrapped));
    // The order must hold across the turn: with 1 as the newest passed fence, 0xFFFFFFFF is older
    // and has passed, while 2 is still to come. A plain unsigned comparison would give the wrong
    // answer for the first.
    EXPECT_TRUE(m_Client->HasCPUFencePassed(0xFFFFFFFFu));
    EXPECT_FALSE(m_Client->HasCPUFencePassed(2));
}

TEST_F(GfxDeviceClientTest, NestedOwnershipHandsTheDeviceOverOnce)
{
    Create(kGfxThreadingModeThreaded);
    Real().ClearCalls();
    EXPECT_FALSE(IsGfxDeviceOwnerThread());
    m_Client->AcquireThreadOwnership();
    m_Client->AcquireThreadOwnership();
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
    EXPECT_FALSE(m_Client->IsSerializing());
    // Taken without waiting: this thread owns the device now, and the render thread has already
    // given it up.
    RecordingGfxDevice& real = *static_cast<RecordingGfxDevice*>(m_Client->GetRealDevice());
    // The render thread released the device (the client's 10151), then this thread acquired it.
    EXPECT_EQ(1u, real.CountCalls(kGfxOpReleaseThreadOwnership));
    EXPECT_EQ(1u, real.CountCalls(kGfxOpAcquireThreadOwnership));
    // The log is searched as text, and the smaller position is the earlier call: the release on
    // the render thread must come before the acquire on this one.
    EXPECT_LT(real.Describe().find("ReleaseThreadOwnership"), real.Describe().find("AcquireThreadOwnership"));
    // Read back at once, with no wait in between. The count of 1 is possible just because the call
    // went to the device directly instead of into the stream.
    m_Client->SetWireframe(true);
    EXPECT_EQ(1u, real.CountCalls(kGfxOpSetWireframe)) << "while owned, calls go straight to the device";
    // Also those otherwise written for the render thread, which has given the device away.
    m_Client->RecordSetPass();
    EXPECT_EQ(1u, real.CountCalls(kGfxOpRecordSetPass));
    // Two acquires need two releases. The first one lowers the nesting and nothing more; the
    // second hands the device back and switches the client to writing commands again.
    m_Client->ReleaseThreadOwnership();
    EXPECT_EQ(1u, real.CountCalls(kGfxOpReleaseThreadOwnership)) << "the inner release hands nothing over";
    m_Client->ReleaseThreadOwnership();
    EXPECT_TRUE(m_Client->IsSerializing());
    EXPECT_FALSE(IsGfxDeviceOwnerThread());
    // This thread released it, then the render thread acquired it back (the client's 10150).
    EXPECT_EQ(2u, real.CountCalls(kGfxOpReleaseThreadOwnership));
    // The render thread acquires the device by running a queued command, so this count needs
    // Real(), which waits for it.
    EXPECT_EQ(2u, Real().CountCalls(kGfxOpAcquireThreadOwnership));
}

// Runs the queue without a client or a second thread: requests are put in and drained on the same
// thread, which makes the order of service visible in the device's list of creations.
TEST_F(GfxDeviceClientTest, ProgramQueueServesRequestsOldestFirst)
{
    ClientTestDevice device;
    AtomicQueue* queue = CreateGpuProgramCreationQueue();
    GpuProgramCreationParameters parameters;
    const uint8_t source[] = {1, 2, 3};
    GpuProgram* results[2] = {};
    // Types 21 and 22 and source lengths 3 and 2 differ between the requests, so a result or a
    // length that landed in the wrong request would show. The result goes through the pointer
    // given here, which has to stay valid until the request is done.
    GpuProgramCreationRequest* first = EnqueueGpuProgramCreation(*queue, 21, source, 3, parameters, &results[0]);
    GpuProgramCreationRequest* second = EnqueueGpuProgramCreation(*queue, 22, source, 2, parameters, &results[1]);
    DrainGpuProgramCreationQueue(*queue, device);
    EXPECT_TRUE(queue->IsEmpty());
    // The drain has signalled both semaphores already, and a semaphore keeps its count, so neither
    // wait blocks here. The requester waits before it reads the result or destroys the request.
    first->done.Wait();
    second->done.Wait();
    EXPECT_EQ(reinterpret_cast<GpuProgram*>(uintptr_t(0x1000 + 21)), results[0]);
    EXPECT_EQ(reinterpret_cast<GpuProgram*>(uintptr_t(0x1000 + 22)), results[1]);
    ASSERT_EQ(2u, device.creations.size());
    EXPECT_EQ(21, device.creations[0].programType);
    EXPECT_EQ(3u, device.creations[0].sourceSize);
    EXPECT_EQ(22, device.creations[1].programType);
    EXPECT_EQ(2u, device.creations[1].sourceSize);
    // The requester destroys the requests after waiting for them; draining the queue does not. The
    // queue goes last.
    DestroyGpuProgramCreationRequest(first);
    DestroyGpuProgramCreationRequest(second);
    DestroyGpuProgramCreationQueue(queue);
}

TEST_F(GfxDeviceClientTest, ProgramsAreCreatedOnTheThreadThatDrivesTheDevice)
{
    for (int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        GpuProgramCreationParameters parameters;
        const uint8_t source[] = {'v', 's'};
        EXPECT_EQ(reinterpret_cast<GpuProgram*>(uintptr_t(0x1000 + 5)),
                  m_Client->CreateGpuProgram(5, source, 2, parameters));
        // CreateGpuProgram returned a finished program, so its request has left the queue by then
        // without any call to Real().
        EXPECT_TRUE(m_Client->GetWorker()->GetGpuProgramQueue().IsEmpty());
        ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
        ASSERT_EQ(1u, real.creations.size());
        // Mode 1 makes no request: the calling thread creates it; mode 2 hands it to the render thread.
        EXPECT_EQ(mode == 1, real.creations[0].mainThread);
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// Writes into the client's command stream by hand to get an ID in front of the worker that it has
// no handler for.
TEST_F(GfxDeviceClientTest, WorkerReportsUnhandledCommandWithThePreviousOne)
{
    Create(kGfxThreadingModeThreaded);
    LogCapture log;
    ThreadedStreamBuffer& stream = *m_Client->GetCurrentStream();
    // Command 10094, which the message has to name as the last one before the unknown ID.
    GfxWriteCommandID(stream, kGfxCmdPrepareFrame);
    // A bare ID without arguments, so the worker finds the next record directly behind it. That it
    // reads on is shown below: FinishCommands returns and is the last command seen.
    stream.WriteValueType<int32_t>(10050);
    m_Client->FinishCommands();
    EXPECT_EQ(1, log.Count("Gfx command not handled: 10050 (Last command: 10094)"));
    EXPECT_EQ(kGfxCmdFinishCommands, m_Client->GetWorker()->GetLastCommand());
}

// The main thread sees the render thread's statistics one flush late, without the time it sat idle.
TEST_F(GfxDeviceClientTest, FrameStatisticsArriveOneFlushLateWithoutIdleTime)
{
    Create(kGfxThreadingModeThreaded);
    m_Client->BeginFrameStats();
    m_Client->RecordSetPass();
    m_Client->FlushCommands();
    // The render thread has nothing to do for these 120 ms. If idle time were counted, the
    // measured time would be at least 0.12 s, twice the limit of 0.06 s checked at the end.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    m_Client->EndFrameStats();
    // The first flush writes the request for the render thread's numbers and shows what had
    // arrived before it, so the set-pass count is still 0. FinishCommands lets the render thread
    // answer, and the second flush picks the answer up.
    m_Client->FlushFrameStats();
    EXPECT_EQ(0, m_Client->GetFrameStats().GetDrawStats().setPassCalls) << "the first flush shows the copy before it";
    m_Client->FinishCommands();
    m_Client->FlushFrameStats();
    const GfxDeviceStats& stats = m_Client->GetFrameStats();
    EXPECT_EQ(1, stats.GetDrawStats().setPassCalls);
    EXPECT_GE(stats.GetRenderThreadTime(), 0.0f);
    EXPECT_LT(stats.GetRenderThreadTime(), 0.06f) << "the render thread idled through most of the frame";
}

// Counts the threads of the process before, during and after the client's life. Destroy has to
// wait for the render thread to end, otherwise the last count could still include it.
TEST_F(GfxDeviceClientTest, QuitLeavesNoRenderThread)
{
    const int before = CountProcessThreads();
    Create(kGfxThreadingModeThreaded);
    EXPECT_EQ(before + 1, CountProcessThreads());
    Destroy();
    EXPECT_EQ(before, CountProcessThreads());
    EXPECT_EQ(nullptr, GetUncheckedRealGfxDevice()) << "the worker destroyed the real device";
}

// Recorded bytes run on the calling thread up to their end marker, whatever follows them.
TEST_F(GfxDeviceClientTest, DisplayListBytesRunUpToTheirEnd)
{
    Create(kGfxThreadingModeNonThreadedClient);
    ThreadedStreamBuffer recording(kMemGfxThread);
    recording.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    GfxWriteRecord<kGfxCmdSetViewport>(recording, RectInt(0, 0, 8, 8));
    GfxWriteRecord<kGfxCmdSetWireframe>(recording, true);
    GfxWriteCommandID(recording, kGfxCmdEndRecording);
    // Lies behind the end marker. It must not run, and the missing DisableScissor in the device's
    // log shows that it did not.
    GfxWriteRecord<kGfxCmdDisableScissor>(recording);

    RecordingGfxDevice& real = Real();
    real.ClearCalls();
    // The size given is that of the buffer and covers the record behind the marker too, so it is
    // the marker that stops the run.
    m_Client->GetWorker()->RunDisplayList(recording.GetBuffer(), recording.GetAllocatedSize());
    EXPECT_EQ("SetViewport({0 0 8 8})\nSetWireframe(true)\n", real.Describe());
    EXPECT_EQ(kGfxCmdEndRecording, m_Client->GetWorker()->GetLastCommand());
}

// Records no writer here makes: a nested stream runs up to its own end and the outer one goes on after it; the
// state check answers through its slot.
TEST_F(GfxDeviceClientTest, WorkerRunsNestedStreamsAndReservedRecords)
{
    Create(kGfxThreadingModeNonThreadedClient);
    ThreadedStreamBuffer nested(kMemGfxThread);
    nested.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    GfxWriteRecord<kGfxCmdSetWireframe>(nested, true);
    GfxWriteRecord<kGfxCmdEndNestedStream>(nested);
    // Stands behind the end of the nested stream, so it must not reach the device; the expected
    // log goes from SetWireframe to the records of the outer stream.
    GfxWriteRecord<kGfxCmdDisableScissor>(nested);
    // The nested stream is read as a stream, so its written bytes have to be published first. The
    // outer one is handed over as a plain block with its size and needs no publishing.
    GfxPublish(nested);
    ThreadedStreamBuffer outer(kMemGfxThread);
    outer.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    bool valid = false;
    GfxWriteRecord<kGfxCmdCompleteAllPendingJobFences>(outer);
    GfxWriteRecord<kGfxCmdRunNestedStream>(outer, &nested);
    // A null nested stream is passed over and the outer run continues with the next record.
    GfxWriteRecord<kGfxCmdRunNestedStream>(outer, nullptr);
    // The record holds the address of `valid`, which is written when the record runs, so the
    // variable must still exist at that time. On the device the check shows up as
    // HandleInvalidState.
    GfxWriteRecord<kGfxCmdIsValidState>(outer, &valid);
    GfxWriteRecord<kGfxCmdSetViewport>(outer, RectInt(0, 0, 8, 8));
    GfxWriteCommandID(outer, kGfxCmdEndRecording);

    RecordingGfxDevice& real = Real();
    real.ClearCalls();
    m_Client->GetWorker()->RunDisplayList(outer.GetBuffer(), outer.GetAllocatedSize());
    EXPECT_EQ("CompleteAllPendingJobFences()\nSetWireframe(true)\nHandleInvalidState()\nSetViewport({0 0 8 8})\n",
              real.Describe());
    EXPECT_TRUE(valid);
    m_Client->GetWorker()->WaitForAcknowledge();
}

// ---- Client-side records

TEST_F(GfxDeviceClientTest, EqualStateDescriptorsShareOneRecordAndOneCreation)
{
    for (int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        Real().ClearCalls();
        // Starts from all zeros, so the three descriptors differ in nothing but the fields set
        // below.
        GfxBlendState blend = {};
        blend.targets[0].writeMask = 0xF;
        blend.targets[0].srcBlend = 5;
        DeviceBlendState* first = m_Client->CreateBlendState(blend);
        DeviceBlendState* second = m_Client->CreateBlendState(blend);
        EXPECT_EQ(first, second);
        // One field of the second target changes, which is enough to make the descriptor distinct
        // and to call for a record and a creation of its own.
        blend.targets[1].dstBlend = 3;
        DeviceBlendState* other = m_Client->CreateBlendState(blend);
        EXPECT_NE(first, other);
        GfxStencilState stencil = {};
        stencil.enabled = 1;
        DeviceStencilState* stencilRecord = m_Client->CreateStencilState(stencil);
        m_Client->SetBlendState(first);
        m_Client->SetStencilState(stencilRecord, 7);

        ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
        EXPECT_EQ(2u, real.CountCalls(kGfxOpCreateBlendState)) << "one creation per distinct descriptor";
        ASSERT_EQ(2u, real.blendStates.size());
        // The real device gets its own objects, never the client's records.
        EXPECT_EQ(real.blendStates[0].get(), real.lastBlendState);
        // The client's record keeps the descriptor it was made from, and it equals the one the
        // device received byte for byte.
        EXPECT_EQ(0, memcmp(&first->sourceState, &real.lastBlendState->sourceState, sizeof(GfxBlendState)));
        ASSERT_EQ(1u, real.stencilStates.size());
        EXPECT_EQ(real.stencilStates[0].get(), real.lastStencilState);
        EXPECT_EQ("ptr, 7", real.LastArguments(kGfxOpSetStencilState));
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

class ClientBufferTest : public ClientFixture
{
protected:
    // All buffers are made with the vertex target, also those the tests use for indices or draw
    // arguments. The test that makes one returns it through DeleteBuffer.
    GfxBuffer* MakeBuffer(uint32_t size)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = kGfxBufferTargetVertex;
        return m_Client->CreateBuffer(desc);
    }
    // Waits for the render thread at each use, so a count or content read through it covers the
    // client calls made before that point.
    ClientTestDevice& Device()
    {
        return static_cast<ClientTestDevice&>(Real());
    }
};

// BeginBufferWrite hands out staging memory at once, and EndBufferWrite sends its bytes to the
// render thread, where the device's own begin, copy and end take place. The test follows a full
// write, an abandoned one and one that reports more bytes than it asked for.
TEST_F(ClientBufferTest, StagedWritesReachTheBufferOnTheRenderThread)
{
    Create(kGfxThreadingModeThreaded);
    GfxBuffer* buffer = MakeBuffer(64);
    ASSERT_NE(nullptr, buffer);

    // (0, 0) stages the whole buffer.
    uint8_t* staging = static_cast<uint8_t*>(m_Client->BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(nullptr, staging);
    for (int i = 0; i < 64; ++i)
        staging[i] = (uint8_t)(i + 1);
    m_Client->EndBufferWrite(buffer, 64);
    // The request for (0, 0) reaches the device with the range written out: offset 0 and all 64
    // bytes.
    EXPECT_EQ("ptr, 0, 64", Device().LastArguments(kGfxOpBeginBufferWrite));
    EXPECT_EQ("ptr, 64", Device().LastArguments(kGfxOpEndBufferWrite));
    EXPECT_EQ(64u, Device().contents[buffer].size());
    EXPECT_EQ(64, Device().contents[buffer][63]);

    // Nothing written: no command, and the staging is freed (the leak check would see it otherwise).
    Device().ClearCalls();
    ASSERT_NE(nullptr, m_Client->BeginBufferWrite(buffer, 8, 8));
    m_Client->EndBufferWrite(buffer, 0);
    EXPECT_EQ(0u, Device().CountCalls(kGfxOpBeginBufferWrite));

    // More bytes reported than staged: only the staged ones travel.
    {
        LogCapture log;
        // Four bytes are staged at 16, but 40 are reported at the end. The write is cut to the
        // four staged ones and the message is logged once.
        uint8_t* part = static_cast<uint8_t*>(m_Client->BeginBufferWrite(buffer, 16, 4));
        memset(part, 0xAB, 4);
        m_Client->EndBufferWrite(buffer, 40);
        EXPECT_EQ("ptr, 16, 4", Device().LastArguments(kGfxOpBeginBufferWrite));
        EXPECT_EQ(1, log.Count("Illegal offset/size in BeginBufferWrite()"));
    }
    // Byte 19 is the last of the four new ones. Byte 20 still has 21 from the first full write, so
    // nothing beyond the staged range was touched.
    EXPECT_EQ(0xAB, Device().contents[buffer][19]);
    EXPECT_EQ(21, Device().contents[buffer][20]);
    m_Client->DeleteBuffer(buffer);
    EXPECT_EQ(1u, Device().CountCalls(kGfxOpDeleteBuffer));
}

TEST_F(ClientBufferTest, WritesOutsideTheBufferAreRefusedOnTheRenderThread)
{
    Create(kGfxThreadingModeThreaded);
    GfxBuffer* buffer = MakeBuffer(32);
    struct Case
    {
        size_t offset;
        size_t count;
        bool writes;
    };
    // The ranges lie around the end of a 32-byte buffer: 28 + 4 = 32 just fits and 29 + 4 = 33 is
    // one too many. For the largest offset the sum wraps round, 2^64 - 2 + 4 = 2, so a check that
    // merely adds the two would accept it.
    const Case cases[] = {{0, 32, true}, {29, 4, false}, {~size_t(0) - 1, 4, false}, {28, 4, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        Device().ClearCalls();
        LogCapture log;
        // Staging is handed out for an illegal range as well, and the caller may fill it. The
        // range is judged when the write is carried out, so the refusal shows in the log and in
        // the missing device call and not in the returned pointer.
        uint8_t* staging = static_cast<uint8_t*>(m_Client->BeginBufferWrite(buffer, c.offset, c.count));
        memset(staging, 7, c.count);
        m_Client->EndBufferWrite(buffer, c.count);
        EXPECT_EQ(c.writes ? 1u : 0u, Device().CountCalls(kGfxOpBeginBufferWrite));
        EXPECT_EQ(c.writes ? 0 : 1, log.Count("Illegal offset/size in BeginBufferWrite()"));
    }
    m_Client->DeleteBuffer(buffer);
}

TEST_F(ClientBufferTest, ContentsAndRangesTravelAsDataBlocks)
{
    Create(kGfxThreadingModeThreaded);
    GfxBuffer* buffer = MakeBuffer(600);
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 7);
    m_Client->InitializeBuffer(buffer, data.data(), 0);
    EXPECT_EQ(data, Device().contents[buffer]);
    // The pointer form: the caller keeps the bytes alive until the render thread has read them.
    std::reverse(data.begin(), data.end());
    // The last argument selects the pointer form. The Device() call on the next line waits for the
    // render thread, and until then `data` must not be changed or freed.
    m_Client->UpdateBuffer(buffer, data.data(), 1);
    EXPECT_EQ(data, Device().contents[buffer]);
    EXPECT_EQ("ptr, ptr, 1", Device().LastArguments(kGfxOpUpdateBuffer));

    Device().ClearCalls();
    // The null table is not read because the count is 0, and the client drops the call.
    m_Client->UpdateBufferRanges(buffer, nullptr, 0, 0, 600);
    EXPECT_EQ(0u, Device().CountCalls(kGfxOpUpdateBufferRanges)) << "no ranges, no device call";

    // 150 two-byte ranges: more than fit the stack tables on either side.
    std::vector<uint16_t> values(150);
    std::vector<GfxBufferRange> ranges(150);
    // Range i covers two bytes at offset i * 4, so the last one is at 596 and stays within the
    // 600. Each range points into `values`, which got its full size beforehand so that the
    // pointers stay valid.
    for (uint32_t i = 0; i < 150; ++i)
    {
        values[i] = (uint16_t)(0x100 + i);
        ranges[i] = {i * 4, 2, &values[i]};
    }
    m_Client->UpdateBufferRanges(buffer, ranges.data(), 150, 0, 600);
    EXPECT_EQ("ptr, ptr, 150, 0, 600", Device().LastArguments(kGfxOpUpdateBufferRanges));
    const std::vector<uint8_t>& bytes = Device().contents[buffer];
    // The first range, one in the later part and the last one are read back. Range 149 must have
    // the value 0x100 + 149 = 0x195.
    for (uint32_t i : {0u, 124u, 149u})
    {
        uint16_t value;
        memcpy(&value, &bytes[i * 4], 2);
        EXPECT_EQ(0x100 + i, value);
    }
    m_Client->DeleteBuffer(buffer);
}

TEST_F(ClientBufferTest, DrawsAndShaderBindingsReplayWithTheirArrays)
{
    Create(kGfxThreadingModeThreaded);
    GfxBuffer* vertices = MakeBuffer(256);
    GfxBuffer* more = MakeBuffer(128);
    GfxBuffer* indices = MakeBuffer(64);
    GfxBuffer* const streams[2] = {vertices, more};
    const uint32_t strides[2] = {32, 12};
    const DrawRange ranges[2] = {{0, 0, 6, 0, 0, 4, 1}, {1, 12, 3, 4, 0, 3, 2}};
    m_Client->DrawBuffers(indices, 2, streams, strides, 2, ranges, 2, nullptr);

    // Its address is all that is used. It has to stay alive until the render thread has run the
    // call, which Device() below makes certain.
    GpuProgram vertexProgram;
    GfxShaderStageBinding stages[kGfxShaderStageCount] = {};
    // Stage 1 alone gets a program, so the checks can set a used stage against unused ones.
    // IsShaderActive answers from the client before the render thread has run anything for it.
    stages[1].program = &vertexProgram;
    m_Client->SetShadersMainThread(stages, nullptr, nullptr);
    EXPECT_TRUE(m_Client->IsShaderActive(1));
    EXPECT_FALSE(m_Client->IsShaderActive(2));

    ClientTestDevice& real = Device();
    EXPECT_EQ("ptr, 2, ptr, ptr, 2, ptr, 2, null", real.LastArguments(kGfxOpDrawBuffers));
    EXPECT_EQ(std::vector<GfxBuffer*>({vertices, more}), real.drawStreams);
    EXPECT_EQ(std::vector<uint32_t>({32, 12}), real.drawStrides);
    ASSERT_EQ(2u, real.drawRanges.size());
    EXPECT_EQ(0, memcmp(ranges, real.drawRanges.data(), sizeof(ranges)));
    ASSERT_EQ((size_t)kGfxShaderStageCount, real.shaderPrograms.size());
    EXPECT_EQ(&vertexProgram, real.shaderPrograms[1]);
    EXPECT_EQ(nullptr, real.shaderPrograms[0]);
    // A stage with a program gets its data (empty without parameters), the others none.
    EXPECT_TRUE(real.shaderDataPresent[1]);
    EXPECT_FALSE(real.shaderDataPresent[0]);
    EXPECT_EQ(0u, real.GetMatrixChangeBits()) << "the built-in matrices are not resent after the programs";
    for (GfxBuffer* buffer : {vertices, more, indices})
        m_Client->DeleteBuffer(buffer);
}

// The caller may change its arrays once a draw returns, while the render thread has not run it yet: the
// record carries what the device reads of them. A batch's items and instance data become the device's and
// travel by address; a list that holds a batch runs once.
TEST_F(ClientBufferTest, BatchedAndIndirectDrawsCarryTheCallersArrays)
{
    for (int32_t mode : {kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        GfxBuffer* vertices = MakeBuffer(256);
        GfxBuffer* more = MakeBuffer(128);
        GfxBuffer* indices = MakeBuffer(64);
        GfxBuffer* arguments = MakeBuffer(20);
        // The render thread is held so that the arrays can be overwritten before any draw has run.
        // Mode 1 needs no gate, since each draw has reached the device when it returns.
        if (m_Client->IsThreaded())
        {
            m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
            RenderThreadGate::s_Entered.Wait();
        }

        // Three items: the second keeps the first one's geometry and does not bind its two stage-1 textures.
        auto* items = static_cast<GfxDrawBatchItem*>(ZORVA_MALLOC(kMemTempJobAlloc, 3 * sizeof(GfxDrawBatchItem)));
        // The third field is the number of ranges: 2, 1 and 1 use up the four in the table. Items
        // 0 and 2 have the next-geometry flag and take the two geometry entries in turn.
        items[0] = {more, kGfxBatchItemBindResources | kGfxBatchItemNextGeometry, 2, 1, 1};
        items[1] = {nullptr, kGfxBatchItemBackface, 1, 0, 2};
        items[2] = {nullptr, kGfxBatchItemNextGeometry, 1, 1, 0};
        // The count starts at 2 because the instance array below names this object twice, and the
        // device drops one reference per entry.
        GfxDrawBatchInstanceData shared{kMemTempAlloc, {2}, 4, 16, nullptr};
        GfxDrawBatchInstanceData* instances[3] = {&shared, nullptr, &shared};
        DrawRange ranges[4] = {
            {0, 0, 6, 0, 0, 4, 1}, {0, 12, 3, 0, 0, 4, 1}, {1, 0, 4, 2, 0, 4, 1}, {0, 6, 3, 1, 0, 3, 2}};
        GfxTextureBinding textures[3] = {{0, 0, 2, 5}, {1, 0, 2, 6}, {0, 1, 2, 7}};
        GfxDrawBatchGeometry geometry[2] = {};
        geometry[0] = {indices, 2, {vertices, more}, {32, 12}, nullptr};
        geometry[1] = {indices, 1, {more}, {12}, nullptr};
        uint8_t constants[24];
        for (uint8_t i = 0; i < 24; ++i)
            constants[i] = i + 1;
        // Copies for comparison, taken before the originals are overwritten further down.
        const std::vector<DrawRange> expectedRanges(ranges, ranges + 4);
        const std::vector<uint8_t> expectedConstants(constants, constants + 24);
        GfxDrawBatch batch = {3, items, instances, ranges, textures, geometry, constants, 0, 0, 0, 8};
        m_Client->DrawBuffersBatch(batch);
        GfxBuffer* const streams[2] = {vertices, more};
        uint32_t strides[2] = {32, 12};
        m_Client->DrawBuffersIndirect(indices, streams, strides, 2, GfxIndirectDrawArgs{3, arguments, 20}, nullptr);
        // The fill value differs from what the draws were given, so a record that pointed at the
        // caller's arrays instead of carrying them would deliver 0xEE to the device. The instance
        // pointers are set to null and the strides to 0 for the same reason.
        memset(ranges, 0xEE, sizeof(ranges));
        memset(textures, 0xEE, sizeof(textures));
        memset(geometry, 0xEE, sizeof(geometry));
        memset(constants, 0xEE, sizeof(constants));
        instances[0] = instances[2] = nullptr;
        strides[0] = strides[1] = 0;
        if (m_Client->IsThreaded())
            RenderThreadGate::s_Open.Signal();

        ClientTestDevice& real = Device();
        EXPECT_EQ(items, real.batchItems) << "the items are handed over";
        EXPECT_EQ(std::vector<GfxDrawBatchInstanceData*>({&shared, nullptr, &shared}), real.batchInstances);
        EXPECT_EQ(0, shared.referenceCount.load()) << "the device dropped the two references it was given";
        ASSERT_EQ(4u, real.batchRanges.size());
        EXPECT_EQ(0, memcmp(expectedRanges.data(), real.batchRanges.data(), sizeof(ranges)));
        ASSERT_EQ(3u, real.batchTextures.size()) << "the unbound stage-1 textures are not taken";
        EXPECT_EQ(7, real.batchTextures[2].texture);
        ASSERT_EQ(2u, real.batchGeometry.size());
        EXPECT_EQ(more, real.batchGeometry[0].streams[1]);
        EXPECT_EQ(12u, real.batchGeometry[1].strides[0]);
        EXPECT_EQ(1u, real.batchGeometry[1].streamCount);
        EXPECT_EQ(expectedConstants, real.batchConstants);

        EXPECT_EQ("ptr, ptr, ptr, 2, {...}, null", real.LastArguments(kGfxOpDrawBuffersIndirect));
        EXPECT_EQ(std::vector<GfxBuffer*>({vertices, more}), real.drawStreams);
        EXPECT_EQ(std::vector<uint32_t>({32, 12}), real.drawStrides);
        EXPECT_EQ(3, real.indirectArguments.topology);
        EXPECT_EQ(arguments, real.indirectArguments.arguments);
        EXPECT_EQ(20u, real.indirectArguments.offset);

        // Recorded into a list, a batch runs once and leaves no list behind.
        real.ClearCalls();
        auto* listItems = static_cast<GfxDrawBatchItem*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(GfxDrawBatchItem)));
        listItems[0] = {nullptr, kGfxBatchItemNextGeometry, 1, 0, 0};
        GfxDrawBatch listBatch = {};
        listBatch.itemCount = 1;
        listBatch.items = listItems;
        listBatch.ranges = expectedRanges.data();
        listBatch.constants = expectedConstants.data();
        // One item with 8 bytes of constants: the device must receive the first 8 of the 24
        // expected ones.
        listBatch.constantSize = 8;
        ASSERT_TRUE(m_Client->BeginRecording());
        m_Client->DrawBuffersBatch(listBatch);
        // A value that is not null, so the null found afterwards proves that EndRecording wrote
        // the slot.
        ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(uintptr_t(1));
        // A batch gives its items away and the device frees them in the first run, so a second run
        // would have nothing to read. EndRecording therefore runs the commands once and reports
        // that there is no list.
        EXPECT_FALSE(m_Client->EndRecording(&list, nullptr));
        EXPECT_EQ(nullptr, list);
        EXPECT_EQ(1u, Device().CountCalls(kGfxOpDrawBuffersBatch));
        EXPECT_EQ(listItems, Device().batchItems);
        EXPECT_EQ(std::vector<uint8_t>(expectedConstants.begin(), expectedConstants.begin() + 8),
                  Device().batchConstants);

        for (GfxBuffer* buffer : {vertices, more, indices, arguments})
            m_Client->DeleteBuffer(buffer);
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// The client's readback object keeps a status of its own, which moves as updates come back from
// the render thread. The running count of device updates, 0, 1, 2, 3, shows when the client asks
// and when it already knows the answer.
TEST_F(GfxDeviceClientTest, ReadbackRecordsTakeOnlyTheNewestRequestsStatus)
{
    Create(kGfxThreadingModeThreaded);
    GfxAsyncReadbackData* data = m_Client->CreateAsyncReadbackData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusNone, data->GetStatus());
    // Nothing pending: nothing is written.
    m_Client->UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(0u, Real().CountCalls(kGfxOpUpdateAsyncReadbackData));
    EXPECT_EQ(1u, Real().CountCalls(kGfxOpCreateAsyncReadbackData));

    const GfxAsyncReadbackRequest request = {{1, 2, 3, 4, 5, 6, 7}};
    m_Client->RequestAsyncReadback(data, request);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusInFlight, data->GetStatus());
    // Without waiting the render thread updates the real object later; the client takes its status once the
    // newest request's update has run, and then writes nothing more.
    m_Client->UpdateAsyncReadbackData(data, false);
    EXPECT_EQ(1u, Real().CountCalls(kGfxOpUpdateAsyncReadbackData));
    // The update before this one has run, since Real() waited for it, but it found the request
    // still in flight. The client therefore asks again.
    m_Client->UpdateAsyncReadbackData(data, false);
    EXPECT_EQ(2u, Real().CountCalls(kGfxOpUpdateAsyncReadbackData)) << "still in flight: asked again";
    // Waiting: the completed status is there when the call returns.
    m_Client->UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusDone, data->GetStatus());
    // The client knows that the request is done and writes nothing, so the count on the next line
    // is still 3.
    m_Client->UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(3u, Real().CountCalls(kGfxOpUpdateAsyncReadbackData));
    EXPECT_EQ(0, memcmp(&request, &static_cast<ClientTestDevice&>(Real()).lastReadbackRequest, sizeof(request)));
    // A new request is in flight at once, whatever the render thread reported for the last one.
    m_Client->RequestAsyncReadback(data, request);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusInFlight, data->GetStatus());
    m_Client->UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(GfxAsyncReadbackData::kStatusDone, data->GetStatus());
    m_Client->DeleteAsyncReadbackData(data);
    EXPECT_EQ(1u, Real().CountCalls(kGfxOpDeleteAsyncReadbackData));
}

// The client hands out a record in place of the device's program, since the program need not exist
// yet when a render thread has to create it. Calls that take a handle translate it, and calls with
// a null handle are dropped on the client.
TEST_F(GfxDeviceClientTest, ComputeHandlesStandForTheRealProgramsOnTheRenderThread)
{
    for (int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        const uint8_t code[5] = {1, 2, 3, 4, 5};
        void* program = m_Client->CreateComputeProgram(code, sizeof(code));
        ASSERT_NE(nullptr, program);
        m_Client->DispatchComputeProgram(program, 2, 3, 4);
        m_Client->DispatchComputeProgram(nullptr, 2, 3, 4);
        m_Client->SetComputeProgram(nullptr);
        // Kept for the comparison of addresses at the end. The record behind it is gone after the
        // next call, so it must not be read.
        void* kept = program;
        m_Client->DestroyComputeProgram(program);
        EXPECT_EQ(nullptr, program) << "the caller's slot is cleared";
        // The slot is null now, so the second destroy does nothing and the device's count stays at
        // 1.
        m_Client->DestroyComputeProgram(program);

        ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
        EXPECT_EQ(std::vector<uint8_t>(code, code + 5), real.computeCode);
        EXPECT_EQ(1u, real.CountCalls(kGfxOpDispatchComputeProgram)) << "nothing without a handle";
        EXPECT_EQ(0u, real.CountCalls(kGfxOpSetComputeProgram));
        EXPECT_EQ(1u, real.CountCalls(kGfxOpDestroyComputeProgram));
        const void* realProgram = reinterpret_cast<void*>(uintptr_t(0x5005));
        // The same real handle twice: once from the dispatch and once from the destroy.
        EXPECT_EQ(std::vector<void*>({const_cast<void*>(realProgram), const_cast<void*>(realProgram)}),
                  real.computeHandles);
        EXPECT_NE(realProgram, kept) << "the client hands out its own record";
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// ---- Render surfaces

namespace
{
// Builds a setup with one colour entry. `count` is stored as given and may exceed the entries that
// are filled in, which the test of nine targets uses.
RenderTargetSetup TargetsOf(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t count = 1)
{
    RenderTargetSetup setup;
    // Zeroes the whole structure, so the remaining colour entries are null and fields not set
    // below have a fixed value.
    memset(&setup, 0, sizeof(setup));
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = count;
    setup.cubemapFace = -1;
    return setup;
}

RenderSurfaceBase* RealSurfaceOf(RenderSurfaceBase* surface)
{
    // The argument must be a client record, as the surface functions of the client return it. In
    // threaded mode the pointer is filled in by the render thread, so call Real() after creating a
    // surface and before using this.
    return AsClientSurface(surface)->real;
}
} // namespace

// The record that the client returns is usable at once, while its `real` pointer is filled in when
// the creation runs. Setting targets then replaces each record by its real surface, and null
// entries by the device's back buffers.
TEST_F(GfxDeviceClientTest, SurfaceRecordsStandForTheRealSurfacesTheyHold)
{
    for (int32_t mode : {kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        ClientTestDevice& device = static_cast<ClientTestDevice&>(Real());
        EXPECT_EQ(56u, m_Client->GetRenderSurfaceRecordSize(true));
        // The colour surface is 16 x 16 and the depth surface 8 x 8, so binding them together must
        // log the mismatch.
        RenderSurfaceBase* color = m_Client->CreateRenderColorSurface(5, 16, 16, 1, 1, 2, 8, 0);
        RenderSurfaceBase* depth = m_Client->CreateRenderDepthSurface(6, 8, 8, 1, 1, 2, 2, 0);
        Real();
        ASSERT_NE(nullptr, RealSurfaceOf(color));
        EXPECT_NE(color, RealSurfaceOf(color));
        EXPECT_EQ(1, color->clientRecord);
        EXPECT_EQ(0, RealSurfaceOf(color)->clientRecord) << "the real surface is no client record";
        EXPECT_EQ(5u, RealSurfaceOf(color)->textureID);
        EXPECT_EQ(16, RealSurfaceOf(color)->width);
        // The device failed the platform creation: both the real surface and the record say so.
        EXPECT_NE(0u, RealSurfaceOf(color)->flags & kSurfaceCreateFailed);
        // The failure is noticed on the thread that runs the creation and is written back into the
        // client's record, so this too may be read just after Real().
        EXPECT_NE(0u, color->flags & kSurfaceCreateFailed);

        {
            LogCapture log;
            m_Client->SetRenderTargets(TargetsOf(color, depth));
            EXPECT_EQ(1, log.Count("Dimensions of color surface does not match dimensions of depth surface"));
        }
        Real();
        EXPECT_EQ(RealSurfaceOf(color), device.lastTargets.color[0]) << "the mismatch is reported, not refused";
        EXPECT_EQ(RealSurfaceOf(depth), device.lastTargets.depth);
        EXPECT_EQ(color, m_Client->GetActiveRenderColorSurface(0));
        EXPECT_EQ(16, m_Client->GetActiveRenderSurfaceWidth());

        // Missing entries bind the real back buffers.
        m_Client->SetRenderTargets(TargetsOf(nullptr, nullptr));
        Real();
        EXPECT_EQ(device.GetBackBufferColorSurface(), device.lastTargets.color[0]);
        EXPECT_EQ(device.GetBackBufferDepthSurface(), device.lastTargets.depth);

        // More than eight colour targets: refused before anything is kept or written.
        const size_t bound = device.CountCalls(kGfxOpSetRenderTargets);
        {
            LogCapture log;
            // Nine is one more than the limit. The filled entries would be valid, so the count
            // alone is the reason for the refusal.
            m_Client->SetRenderTargets(TargetsOf(color, depth, 9));
            EXPECT_EQ(1, log.Count("SetRenderTargets: Too many color render targets (9, at most 8)"));
        }
        EXPECT_EQ(bound, Real().CountCalls(kGfxOpSetRenderTargets));
        // Still the count from the previous successful binding.
        EXPECT_EQ(1, m_Client->GetActiveRenderTargetCount());

        device.ClearCalls();
        // The pointer goes in by reference and comes back as null. Each of the two surfaces leads
        // to one platform destroy and one release of the surface object on the device.
        m_Client->DestroyRenderSurface(color);
        m_Client->DestroyRenderSurface(depth);
        EXPECT_EQ(nullptr, color);
        EXPECT_EQ(2u, Real().CountCalls(kGfxOpDestroyRenderSurfacePlatform));
        EXPECT_EQ(2u, Real().CountCalls(kGfxOpDeallocRenderSurface));
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// Follows the store state of surfaces through clears, draws, a change of targets, a discard and a
// present. The state is kept on the client's records, so most of the checks need no wait for the
// render thread.
TEST_F(GfxDeviceClientTest, BackBufferRecordsAndWhatBoundSurfacesHold)
{
    Create(kGfxThreadingModeThreaded);
    ClientTestDevice& device = static_cast<ClientTestDevice&>(Real());
    // The store states checked below are followed with tracking switched on, so this comes before
    // the first binding.
    m_Client->SetSurfaceStateTracking(true);
    GfxClientSurface* back = m_Client->GetBackBufferColorRecord();
    GfxClientSurface* backDepth = m_Client->GetBackBufferDepthRecord();
    EXPECT_EQ(&back->common, m_Client->GetBackBufferColorSurface());
    EXPECT_EQ(device.GetBackBufferColorSurface(), back->real);
    EXPECT_EQ(device.GetBackBufferDepthSurface(), backDepth->real);

    m_Client->SetRenderTargets(TargetsOf(&back->common, &backDepth->common));
    EXPECT_TRUE(m_Client->IsActiveRenderSurfaceBackBuffer());
    EXPECT_EQ(64, m_Client->GetActiveRenderSurfaceWidth()) << "the record has no size: its real surface's";
    EXPECT_EQ(48, m_Client->GetActiveRenderSurfaceHeight());
    m_Client->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(kGfxSurfaceCleared, back->storeState);
    EXPECT_EQ(kGfxSurfaceUntouched, backDepth->storeState) << "only the colour was cleared";
    // What a draw does to the bound surfaces without making one: colour and depth both become
    // drawn, also the depth that was untouched until now.
    m_Client->BeforeDrawCall();
    EXPECT_EQ(kGfxSurfaceDrawn, back->storeState);
    EXPECT_EQ(kGfxSurfaceDrawn, backDepth->storeState);

    RenderSurfaceBase* target = m_Client->CreateRenderColorSurface(7, 32, 32, 1, 1, 2, 8, 0);
    // The colour target is replaced and the back buffer's depth stays. The old colour surface is
    // marked as unbound with contents, and the depth keeps its state because it is still bound.
    m_Client->SetRenderTargets(TargetsOf(target, &backDepth->common));
    EXPECT_EQ(kGfxSurfaceUnboundWithContents, back->storeState);
    EXPECT_EQ(kGfxSurfaceDrawn, backDepth->storeState) << "still bound";
    EXPECT_FALSE(m_Client->IsActiveRenderSurfaceBackBuffer());
    m_Client->BeforeDrawCall();
    // Contents that are given up need not be loaded at the next binding, so the load action
    // becomes don't care. The grab further down puts contents in again and sets it back to load.
    m_Client->DiscardContents(target);
    EXPECT_EQ(kGfxSurfaceUntouched, AsClientSurface(target)->storeState);
    EXPECT_EQ(kLoadActionDontCare, target->loadAction);
    // Ignored on the client, which is why the device's count of discards is 1 at the end.
    m_Client->DiscardContents(nullptr);
    m_Client->GrabIntoRenderTexture(target, RectInt(0, 0, 4, 4));
    EXPECT_EQ(kLoadActionLoad, target->loadAction);
    m_Client->PresentFrame();
    EXPECT_EQ(kGfxSurfaceUntouched, back->storeState) << "a present empties the back buffer";
    m_Client->BeginFrame();

    RecordingGfxDevice& real = Real();
    EXPECT_EQ(1u, real.CountCalls(kGfxOpDiscardContents));
    EXPECT_EQ(1u, real.CountCalls(kGfxOpGrabIntoRenderTexture));
    m_Client->DestroyRenderSurface(target);
}

// ---- Display lists

TEST_F(GfxDeviceClientTest, StateCommandsMakeAListAndAnUploadMakesItRunOnce)
{
    for (int32_t mode : {kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        Real().ClearCalls();
        ASSERT_TRUE(m_Client->BeginRecording());
        m_Client->SetViewport(RectInt(1, 2, 3, 4));
        m_Client->SetWireframe(true);
        ThreadedDisplayList* list = nullptr;
        EXPECT_TRUE(m_Client->EndRecording(&list, nullptr));
        ASSERT_NE(nullptr, list);
        // Ending the recording ran the list once; each call runs it again (at once in mode 1).
        EXPECT_EQ(1u, Real().CountCalls(kGfxOpSetViewport));
        list->Call(nullptr);
        // One run when the recording ended and one from Call.
        EXPECT_EQ(2u, Real().CountCalls(kGfxOpSetWireframe));
        EXPECT_EQ("{1 2 3 4}", Real().LastArguments(kGfxOpSetViewport));
        // Gives up the owner's reference; the list must not be used through this pointer
        // afterwards.
        list->Release();

        // A texture upload cannot be replayed: no list, but everything ran once.
        Real().ClearCalls();
        ASSERT_TRUE(m_Client->BeginRecording());
        m_Client->SetViewport(RectInt(5, 6, 7, 8));
        // A single command of this kind decides for the whole recording: the viewport set before
        // it is not offered as a list either, but it did run.
        m_Client->UploadTexture2D(3, TextureUploadDesc{});
        EXPECT_FALSE(m_Client->EndRecording(&list, nullptr));
        EXPECT_EQ(nullptr, list);
        EXPECT_EQ(1u, Real().CountCalls(kGfxOpUploadTexture2D));
        EXPECT_EQ("{5 6 7 8}", Real().LastArguments(kGfxOpSetViewport));
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

TEST_F(GfxDeviceClientTest, QueuedCallsKeepAReleasedListAlive)
{
    Create(kGfxThreadingModeThreaded);
    m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
    RenderThreadGate::s_Entered.Wait();
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->SetWireframe(true);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list, nullptr));
    list->Call(nullptr);
    // Read while the gate is closed, so none of the references has been dropped yet: one for the
    // owner, one for the run queued by EndRecording and one for the Call.
    EXPECT_EQ(3, list->GetReferenceCount()) << "the owner's and one per queued call";
    list->Release();
    RenderThreadGate::s_Open.Signal();
    // The render thread ran both calls; the last one destroyed the list (the leak check sees it otherwise).
    EXPECT_EQ(2u, Real().CountCalls(kGfxOpSetWireframe));
}

TEST_F(GfxDeviceClientTest, ListCalledInsideAnotherLivesAsLongAsTheOuterList)
{
    for (int32_t mode : {kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        Real().ClearCalls();
        ThreadedDisplayList* inner = nullptr;
        ASSERT_TRUE(m_Client->BeginRecording());
        m_Client->SetWireframe(true);
        ASSERT_TRUE(m_Client->EndRecording(&inner, nullptr));
        ThreadedDisplayList* outer = nullptr;
        ASSERT_TRUE(m_Client->BeginRecording());
        // Called while another recording is open, so the call becomes part of the outer list
        // instead of running now. The outer list takes a reference, and that lets the inner one be
        // released a few lines below.
        inner->Call(nullptr);
        m_Client->SetViewport(RectInt(0, 0, 2, 2));
        ASSERT_TRUE(m_Client->EndRecording(&outer, nullptr));
        inner->Release();
        for (int run = 0; run < 3; ++run)
            outer->Call(nullptr);
        // The inner list's own first run, then once per run of the outer list (its first included).
        EXPECT_EQ(5u, Real().CountCalls(kGfxOpSetWireframe));
        // The viewport belongs to the outer list alone: its first run and the three calls make 4.
        EXPECT_EQ(4u, Real().CountCalls(kGfxOpSetViewport));
        outer->Release();
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// The values a list refreshes, in place (no render thread) and through a call's blocks (render thread).
TEST_F(GfxDeviceClientTest, DependenciesTakeTheSheetsValuesAtEachCall)
{
    Create(kGfxThreadingModeNonThreadedClient);
    const int32_t weights = GetPropertyID("_ListWeights"), bones = GetPropertyID("_ListBones"),
                  missing = GetPropertyID("_ListMissing"), albedo = GetPropertyID("_ListAlbedo"),
                  counts = GetPropertyID("_ListCounts");
    const int32_t builtinVector = int32_t(FastPropertyName::kBuiltinVectorTag | 0u);
    // The tag with index 0 in the property ID above refers to this vector, vectors[0] of the
    // device's block of built-in values. The sheet does not contain it.
    float* builtin = m_Client->GetBuiltinParamValues().vectors[0];
    builtin[0] = 1, builtin[1] = 2, builtin[2] = 3, builtin[3] = 4;

    // Recorded bytes: three scalars at 0, two matrices at 16, two texture bindings at 144 and 160, a buffer
    // value at 176, one built-in vector at 180.
    uint8_t recorded[196];
    // A fill that no expected value contains, so bytes that a refresh should have written and did
    // not can be seen.
    memset(recorded, 0xEE, sizeof(recorded));
    const uint32_t missingBinding[4] = {5, 6, 0x102, 77}, albedoBinding[4] = {7, 8, 0x102, 1};
    memcpy(recorded + 144, missingBinding, 16);
    memcpy(recorded + 160, albedoBinding, 16);
    GfxRecordingContext context;
    // The first number is the offset in the recorded bytes. The groups 0, 1 and 2 hold scalars,
    // vectors and matrices, and the sizes add up without gaps after the matrices: 16 + 2 * 64 =
    // 144, two bindings of 16 reach 176, the buffer value 180 and the vector 196.
    context.dependencies.groups[0].push_back({0, weights, 0, 3, 3});
    context.dependencies.groups[1].push_back({180, builtinVector, 0, 1, 1});
    context.dependencies.groups[2].push_back({16, bones, 0, 2, 2});
    context.dependencies.textures.push_back({144, missing, 0, 1, 1});
    context.dependencies.textures.push_back({160, albedo, 0, 1, 1});
    context.dependencies.buffers.push_back({176, counts, 0, 1, 1});

    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    // Gives one value where the list has room for three, and one matrix where it has room for two,
    // so the handling of the missing elements is tested along with the present ones.
    sheet->SetFloat(weights, 2.5f);
    Matrix4x4f bone;
    bone.SetIdentity();
    bone.Get(0, 3) = 9.0f;
    sheet->SetMatrix(bones, bone);
    sheet->SetTextureWithID(albedo, 42, 2, 0);

    // Two lists from the same bytes and the same dependencies take the two paths. They are
    // expected to end up identical, so one set of checks serves both.
    ThreadedDisplayList* inPlace = ZORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(*m_Client, recorded, 196, context);
    ThreadedDisplayList* carried = ZORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(*m_Client, recorded, 196, context);
    EXPECT_EQ(2u, inPlace->GetDependencyCount(kDisplayListTexture));
    inPlace->RefreshDependencyValues(sheet);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemTempAlloc);
    // The threaded path in two halves: the values are written to a stream as the calling thread
    // would do it, then read from those bytes and put into the list as the render thread would.
    // Both halves go through the same dependencies, and the reader must see them in the order in
    // which they were written.
    carried->WriteDependencyValues(stream, sheet);
    ThreadedStreamBuffer reader(stream.GetBuffer(), stream.GetAllocatedSize());
    carried->ApplyDependencyValues(reader);

    for (ThreadedDisplayList* list : {inPlace, carried})
    {
        const uint8_t* bytes = list->GetBytes();
        float scalars[3];
        memcpy(scalars, bytes, 12);
        EXPECT_EQ(2.5f, scalars[0]);
        EXPECT_EQ(0.0f, scalars[1]) << "the property holds fewer elements: zeros";
        EXPECT_EQ(0.0f, scalars[2]);
        Matrix4x4f matrices[2];
        memcpy(matrices, bytes + 16, sizeof(matrices));
        EXPECT_EQ(9.0f, matrices[0].Get(0, 3));
        Matrix4x4f identity;
        identity.SetIdentity();
        EXPECT_EQ(0, memcmp(&identity, &matrices[1], 64)) << "a missing matrix is the identity";
        uint32_t textures[8];
        memcpy(textures, bytes + 144, sizeof(textures));
        EXPECT_EQ((std::vector<uint32_t>{0, 0, 2, 0}), std::vector<uint32_t>(textures, textures + 4))
            << "a texture not found: zero texture and binding words";
        // The bind words 7 and 8 are kept, the texture becomes 42, and the third word, recorded as
        // 0x102, is 2 as in the sheet. For the missing texture above that word becomes 2 as well.
        EXPECT_EQ((std::vector<uint32_t>{7, 8, 2, 42}), std::vector<uint32_t>(textures + 4, textures + 8));
        uint32_t buffer;
        memcpy(&buffer, bytes + 176, 4);
        EXPECT_EQ(0u, buffer) << "no buffer property: 0";
        EXPECT_EQ(0, memcmp(builtin, bytes + 180, 16)) << "built-ins come from the device's block";
        list->Release();
    }
    sheet->Release();
}

// The client returns its own records at once, and their `real` pointers are filled in when the
// creation runs, so the test waits before it reads them.
TEST_F(GfxDeviceClientTest, ComputeConstantBufferRecordsHoldTheRealBuffers)
{
    for (int32_t mode : {kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        const uint32_t sizes[3] = {16, 64, 32};
        void* buffers[3] = {};
        m_Client->CreateComputeConstantBuffers(3, sizes, buffers);
        ASSERT_NE(nullptr, buffers[2]);
        Real();
        EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(0x7040)), static_cast<GfxComputeBufferRecord*>(buffers[1])->real);
        EXPECT_EQ(64u, static_cast<GfxComputeBufferRecord*>(buffers[1])->size);
        // A missing record is skipped; the others are freed (the leak check sees them otherwise).
        void* first = buffers[0];
        // Takes one record out of the array, so that destroying three entries meets a hole. The
        // record is kept in `first` and destroyed separately at the end.
        buffers[0] = nullptr;
        m_Client->DestroyComputeConstantBuffers(3, buffers);
        EXPECT_EQ((std::vector<void*>{nullptr, nullptr, nullptr}), std::vector<void*>(buffers, buffers + 3));
        ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
        // The hole stays in place as null, and the other two follow in their positions as real
        // buffers: 0x7000 + 64 and 0x7000 + 32.
        EXPECT_EQ((std::vector<void*>{nullptr, reinterpret_cast<void*>(uintptr_t(0x7040)),
                                      reinterpret_cast<void*>(uintptr_t(0x7020))}),
                  real.destroyedConstantBuffers);
        m_Client->DestroyComputeConstantBuffers(1, &first);
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

TEST_F(GfxDeviceClientTest, CopiedSheetIsReleasedOnceByTheRenderThread)
{
    Create(kGfxThreadingModeThreaded);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    m_Client->SetShaderPropertiesCopied(sheet);
    EXPECT_EQ(0u, Real().CountCalls(kGfxOpSetShaderPropertiesCopied)) << "an empty sheet sends nothing";
    sheet->SetFloat(GetPropertyID("_CopiedValue"), 1.0f);
    // With the render thread held, the record's reference can be counted before it is dropped: 2
    // now, 1 after the command has run.
    m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
    RenderThreadGate::s_Entered.Wait();
    m_Client->SetShaderPropertiesCopied(sheet);
    EXPECT_EQ(2, sheet->GetRefCount()) << "the record carries a reference";
    RenderThreadGate::s_Open.Signal();
    EXPECT_EQ(1u, Real().CountCalls(kGfxOpSetShaderPropertiesCopied));
    EXPECT_EQ(1, sheet->GetRefCount()) << "the render thread dropped exactly the record's";
    sheet->Release();
}

// A device with passes of its own gets the pass as recorded, its attachments' real surfaces in place.
TEST_F(GfxDeviceClientTest, RenderPassesReachADeviceWithNativePassesWithRealSurfaces)
{
    // Changes a process-wide setting for the length of the test body. The destructor puts the old
    // value back on every way out, a failed assertion included, so later tests see the
    // capabilities they expect.
    struct NativePasses
    {
        bool previous = GetGraphicsCaps().hasNativeRenderPass;
        NativePasses() { GetGraphicsCaps().hasNativeRenderPass = true; }
        ~NativePasses() { GetGraphicsCaps().hasNativeRenderPass = previous; }
    } native;
    Create(kGfxThreadingModeThreaded);
    ClientTestDevice& device = static_cast<ClientTestDevice&>(Real());
    // Set after Real() has emptied the queue and before the surfaces are created, so the render
    // thread finds the new value when it runs the creations.
    device.createSurfaces = true;
    RenderSurfaceBase* color = m_Client->CreateRenderColorSurface(5, 16, 16, 1, 1, 2, 8, 0);
    RenderSurfaceBase* depth = m_Client->CreateRenderDepthSurface(6, 16, 16, 1, 1, 2, 2, 0);
    RenderPassSetup setup;
    setup.attachments.resize_uninitialized(2);
    // The elements were added without being initialised, so they are zeroed before single fields
    // are set.
    memset(setup.attachments.data(), 0, 2 * sizeof(RenderPassAttachment));
    setup.attachments[0].surface = color;
    setup.attachments[1].surface = depth;
    // An index into the attachments, as are the numbers in the subpasses. Attachment 0 is the
    // colour target of both subpasses and also an input of the second one.
    setup.depthAttachment = 1;
    setup.subPasses.resize(2);
    setup.subPasses[0].colors.push_back(0);
    setup.subPasses[1].inputs.push_back(0);
    setup.subPasses[1].colors.push_back(0);
    m_Client->BeginRenderPassChecked(setup);
    EXPECT_EQ(color, m_Client->GetActiveRenderColorSurface(0)) << "the pass's own attachment on the client";
    EXPECT_EQ(depth, m_Client->GetActiveRenderDepthSurface());
    // The recording device's own pass begin may advance subpasses itself: count from there.
    const size_t advanced = Real().CountCalls(kGfxOpNextSubPass);
    m_Client->NextSubPassChecked();
    m_Client->EndRenderPassChecked();
    Real();
    // The attachments arrive in their order with the client's records exchanged for the real
    // surfaces, while the indices pass unchanged.
    EXPECT_EQ((std::vector<RenderSurfaceBase*>{RealSurfaceOf(color), RealSurfaceOf(depth)}), device.passSurfaces);
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{0}, {0}}), device.passColors);
    EXPECT_EQ(1, device.passDepth);
    EXPECT_EQ(advanced + 1, device.CountCalls(kGfxOpNextSubPass));
    EXPECT_EQ(1u, device.CountCalls(kGfxOpEndRenderPass));
    m_Client->DestroyRenderSurface(color);
    m_Client->DestroyRenderSurface(depth);
}

namespace
{
// Calls whose bytes travel behind their records; each gets `bytes` and hands them over.
struct ByteCarryingCall
{
    // Also the key under which the test device stores the bytes it received, so the entry is both
    // the call to make and the place to look for its result.
    GfxDeviceOperation operation;
    void (*call)(GfxDevice&, const std::vector<uint8_t>& bytes);
};

// The descriptor borrows the vector's memory, so it may be used as long as the vector lives and is
// not resized. With `flags` at 1 the upload takes the pointer form and the device reads that
// memory directly.
TextureUploadDesc UploadOf(const std::vector<uint8_t>& bytes, uint32_t flags = 0)
{
    TextureUploadDesc desc;
    desc.data = bytes.data();
    desc.dataSize = bytes.size();
    desc.width = desc.height = 4;
    desc.uploadFlags = flags;
    return desc;
}

// clang-format off
const ByteCarryingCall kByteCarryingCalls[] = {
    {kGfxOpUploadTexture2D, [](GfxDevice& d, const std::vector<uint8_t>& b) { d.UploadTexture2D(5, UploadOf(b)); }},
    {kGfxOpUploadTextureCube, [](GfxDevice& d, const std::vector<uint8_t>& b) { d.UploadTextureCube(5, UploadOf(b)); }},
    {kGfxOpUploadTexture3D, [](GfxDevice& d, const std::vector<uint8_t>& b) { d.UploadTexture3D(5, UploadOf(b)); }},
    {kGfxOpUploadTexture2DArray, [](GfxDevice& d, const std::vector<uint8_t>& b) { d.UploadTexture2DArray(5, UploadOf(b)); }},
    {kGfxOpUploadTextureCubeArray, [](GfxDevice& d, const std::vector<uint8_t>& b) { d.UploadTextureCubeArray(5, UploadOf(b)); }},
    {kGfxOpUploadTextureSubData2D, [](GfxDevice& d, const std::vector<uint8_t>& b) {
        d.UploadTextureSubData2D(5, b.data(), (uint32_t)b.size(), 1, RectInt(0, 0, 2, 2), 3); }},
    {kGfxOpUpdateNativeTexture, [](GfxDevice& d, const std::vector<uint8_t>& b) {
        d.UpdateNativeTexture(5, 1, 2, 3, (int32_t)b.size(), b.data()); }},
    {kGfxOpSetComputeBufferData, [](GfxDevice& d, const std::vector<uint8_t>& b) {
        d.SetComputeBufferData(nullptr, b.data(), b.size(), 3); }},
};
// clang-format on
} // namespace

// The bytes the device gets (textures, compute buffers) are the caller's, copied into the stream (a block larger than
// half the ring is streamed through it); in the pointer form the device reads the caller's own memory.
TEST_F(GfxDeviceClientTest, TextureBytesReachTheRenderThreadAsTheCallerGaveThem)
{
    Create(kGfxThreadingModeThreaded);
    // 37 is not a multiple of four, so a size that was rounded up or down on its way through the
    // stream would not match.
    std::vector<uint8_t> bytes(37);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t)(i * 7 + 1);
    for (const ByteCarryingCall& call : kByteCarryingCalls)
    {
        SCOPED_TRACE(GetGfxDeviceOperationName(call.operation));
        call.call(*m_Client, bytes);
        ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
        EXPECT_EQ(bytes, real.received[call.operation]);
        EXPECT_NE(static_cast<const void*>(bytes.data()), real.receivedFrom[call.operation]);
    }
    // 5 MiB, to get past half of the ring. The shift by 11 in the pattern changes it every 2048
    // bytes; the low byte of the index alone would repeat every 256, and pieces arriving in the
    // wrong order could go unnoticed.
    std::vector<uint8_t> large(5u << 20);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = (uint8_t)(i ^ (i >> 11));
    m_Client->UploadTexture2D(6, UploadOf(large));
    // Compared with == inside EXPECT_TRUE so that a failure does not print millions of bytes.
    EXPECT_TRUE(static_cast<ClientTestDevice&>(Real()).received[kGfxOpUploadTexture2D] == large);
    // The pointer form: the device must see the address of `bytes` itself. The vector has to stay
    // unchanged until Real() has waited for the upload.
    m_Client->UploadTexture2D(6, UploadOf(bytes, 1));
    EXPECT_EQ(static_cast<const void*>(bytes.data()),
              static_cast<ClientTestDevice&>(Real()).receivedFrom[kGfxOpUploadTexture2D]);
    // A plug-in's texture-update parameters: 48 bytes, copied.
    std::vector<uint8_t> parameters(large.begin(), large.begin() + 48);
    m_Client->IssuePluginCustomTextureUpdate([](int32_t, void*) {}, parameters.data());
    ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
    EXPECT_EQ(parameters, real.received[kGfxOpIssuePluginCustomTextureUpdate]);
    EXPECT_NE(static_cast<const void*>(parameters.data()), real.receivedFrom[kGfxOpIssuePluginCustomTextureUpdate]);
}

// Waiting calls return the render thread's answer (results, screenshots, caller's memory, an upload's state); inside
// a recording, which runs after the caller's result slot is gone, the device answers at once and the list holds
// nothing of it.
TEST_F(GfxDeviceClientTest, WaitingCallsReturnTheDevicesAnswer)
{
    for (bool recording : {false, true})
    {
        SCOPED_TRACE(recording);
        Create(kGfxThreadingModeThreaded);
        if (recording)
        {
            ASSERT_TRUE(m_Client->BeginRecording());
        }
        // The expected answer is made from the arguments: 9 from the texture and 1 + 2 + 3 + 4 =
        // 10 from the rest.
        const NativeTextureInfo info = m_Client->QueryNativeTextureInfo(9, 1, 2, 3, 4);
        EXPECT_EQ(9, info.first);
        EXPECT_EQ(10, info.second);
        ImageReference image;
        EXPECT_TRUE(m_Client->ReadbackImage(image, RectInt(0, 0, 4, 4), 0, 0));
        EXPECT_FALSE(m_Client->ReadbackImage(image, RectInt(0, 0, 4, 4), 1, 0));
        void* state = nullptr;
        int texture = 0;
        // The state is written through the address of a local, so the call must not return before
        // the device has answered.
        m_Client->ScheduleAsyncResourceUpload(&texture, nullptr, &state);
        EXPECT_EQ(static_cast<void*>(&texture), state);
        EXPECT_TRUE(m_Client->CaptureScreenshot(RectInt(0, 0, 4, 4), nullptr));
        uint8_t read[4] = {};
        m_Client->GetComputeBufferData(nullptr, read, sizeof(read), 6);
        EXPECT_EQ(6, read[0]);
        EXPECT_EQ(9, read[3]);
        if (recording)
        {
            ThreadedDisplayList* list = nullptr;
            // A list is made although none of the waiting calls is in it. Calling it therefore
            // adds nothing to the counts below, which are the same with and without a recording.
            EXPECT_TRUE(m_Client->EndRecording(&list, nullptr));
            ASSERT_NE(nullptr, list);
            list->Call(nullptr);
            list->Release();
        }
        RecordingGfxDevice& real = Real();
        EXPECT_EQ(1u, real.CountCalls(kGfxOpQueryNativeTextureInfo));
        EXPECT_EQ(2u, real.CountCalls(kGfxOpReadbackImage));
        EXPECT_EQ(1u, real.CountCalls(kGfxOpGetComputeBufferData));
        EXPECT_EQ(1u, real.CountCalls(kGfxOpScheduleAsyncResourceUpload));
        EXPECT_EQ(1u, real.CountCalls(kGfxOpCaptureScreenshot));
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// Blocks handed out for constant-buffer updates come back as updates of their buffers (on the render thread,
// which frees them); the caller's fence and blocks are spent either way. A shared sheet arrives flattened with
// its values.
TEST_F(GfxDeviceClientTest, ConstantBufferUpdatesAndSharedSheetsArriveWithTheirBytes)
{
    for (int32_t mode : {kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        const uint32_t sizes[2] = {16, 32};
        void* blocks[2] = {};
        // The client allocates the blocks and the caller fills them in place.
        // ApplyConstantBufferUpdates takes them back, and the caller's pointers are null from then
        // on.
        m_Client->AllocateConstantBufferUpdates(blocks, sizes, 2);
        ASSERT_NE(nullptr, blocks[0]);
        memset(blocks[0], 0x11, sizes[0]);
        memset(blocks[1], 0x22, sizes[1]);
        const int32_t bufferIDs[2] = {7, 9};
        JobFence fence;
        m_Client->ApplyConstantBufferUpdates(fence, blocks, bufferIDs, sizes, 2);
        EXPECT_EQ(nullptr, blocks[0]);
        EXPECT_EQ(nullptr, blocks[1]);
        const uint8_t bytes[5] = {1, 2, 3, 4, 5};
        m_Client->UpdateConstantBuffer(4, bytes, sizeof(bytes));
        const int32_t oldIDs[2] = {1, 2};
        const int32_t newIDs[2] = {3, 4};
        m_Client->RemapConstantBuffers(oldIDs, newIDs, 2, 6);
        m_Client->SetShaderPropertiesShared(&OneFloatSheet());

        ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
        // The updates arrive in the order of the calls and, within the applied pair, in array
        // order: 7, 9, then the direct update of 4. The three sizes differ, so a block matched
        // with the wrong ID would show.
        EXPECT_EQ("7, ptr, 16\n9, ptr, 32\n4, ptr, 5\n", CallsOf(real, kGfxOpUpdateConstantBuffer));
        EXPECT_EQ(std::vector<uint8_t>(16, 0x11), real.constantBuffers[7]);
        EXPECT_EQ(std::vector<uint8_t>(32, 0x22), real.constantBuffers[9]);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), real.constantBuffers[4]);
        EXPECT_EQ("ptr, ptr, 2, 6\n", CallsOf(real, kGfxOpRemapConstantBuffers));
        EXPECT_EQ((std::map<int32_t, float>{{11, 2.5f}}), real.sharedFloats);
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// A binding whose third value is not negative names a constant-buffer handle of the client: the device gets the
// real buffer. Other handles pass as they are; the binding data follows as bytes.
TEST_F(GfxDeviceClientTest, ComputeBindingsCarryTheRealConstantBuffers)
{
    for (int32_t mode : {kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        const uint32_t sizes[1] = {48};
        void* handles[1] = {};
        m_Client->CreateComputeConstantBuffers(1, sizes, handles);
        void* const other = reinterpret_cast<void*>(uintptr_t(0x40));
        // The three cases: a client handle with third value 0, which becomes the real buffer; a
        // foreign handle with -1, which passes as it is; and a null handle with third value 7,
        // which must stay null instead of being read as a record.
        const GfxComputeResourceBinding bindings[3] = {
            {handles[0], {1, 2, 0}}, {other, {3, 4, -1}}, {nullptr, {5, 6, 7}}};
        const std::vector<uint8_t> data = {9, 8, 7, 6, 5, 4};
        // Count 0 is dropped on the client even though bindings and data are given, so the
        // device's log has the second call alone.
        m_Client->SetComputeResourceBindings(0, bindings, 1, (uint32_t)data.size(), data.data());
        m_Client->SetComputeResourceBindings(3, bindings, 5, (uint32_t)data.size(), data.data());

        ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
        EXPECT_EQ("3, ptr, 5, 6, ptr\n", CallsOf(real, kGfxOpSetComputeResourceBindings)) << "nothing for count 0";
        ASSERT_EQ(3u, real.computeBindings.size());
        EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(0x7000 + 48)), real.computeBindings[0].handle);
        EXPECT_EQ(other, real.computeBindings[1].handle);
        EXPECT_EQ(nullptr, real.computeBindings[2].handle);
        EXPECT_EQ(-1, real.computeBindings[1].values[2]);
        EXPECT_EQ(data, real.received[kGfxOpSetComputeResourceBindings]);
        m_Client->DestroyComputeConstantBuffers(1, handles);
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

// A fence released by its owner while commands with it are queued lives until they have run: each holds a
// reference, dropped by the render thread.
TEST_F(GfxDeviceClientTest, QueuedFenceCommandsKeepAReleasedFenceAlive)
{
    Create(kGfxThreadingModeThreaded);
    m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
    RenderThreadGate::s_Entered.Wait();
    CreateGPUFenceList();
    // The fence comes back with two references, the caller's and that of the pending list. Each
    // queued command with the fence adds one more.
    GPUFence* fence = GetGPUFenceList()->AcquireFence(kGPUFenceTypeAsyncQueue);
    m_Client->InsertGPUFence(fence, 1);
    m_Client->WaitOnGPUFence(fence, 2);
    m_Client->WaitOnGPUFence(nullptr, 3);
    // The caller's, the pending list's and one for each queued command.
    EXPECT_EQ(4, fence->references.load());
    // The caller's reference goes while both commands are still behind the gate: 4 becomes 3, and
    // the fence must live on for them.
    GPUFenceRelease(fence);
    RenderThreadGate::s_Open.Signal();
    ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
    EXPECT_EQ("ptr, 1\n", CallsOf(real, kGfxOpInsertGPUFence));
    EXPECT_EQ("ptr, 2\nnull, 3\n", CallsOf(real, kGfxOpWaitOnGPUFence));
    // The insert sees 3 and drops its reference afterwards, the first wait sees 2 and drops the
    // next, and the wait without a fence is noted as 0. That leaves 1 for the check below.
    EXPECT_EQ((std::vector<int32_t>{3, 2, 0}), real.fenceReferences);
    // Only the pending list holds it now; the pool takes it back once it has passed.
    EXPECT_EQ(1, fence->references.load());
    DestroyGPUFenceList();
}
