// Metal buffers: renaming while frames are in flight, staged writes into GPU-only memory, compute counters,
// waits for the GPU's writes, names, the buffers-by-id map and dynamic geometry's scratch storage.

#include "Runtime/GfxDevice/metal/Tests/MetalMemoryTestFixture.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Tests/Support/LogCapture.h"

#include <array>
#include <cstring>

namespace
{
// Twelve floats make 48 bytes, so sizeof(Vertices) is both the buffer size and the length of each
// digest below.
typedef std::array<float, 12> Vertices; // three float4 positions

// The fixture takes device, layer and frame helpers from MetalMemoryTest and adds buffer making
// and reading back. It does not track the buffers it makes, so each test hands its own back to
// DeleteBuffer.
class BufferMetalTest : public MetalMemoryTest
{
protected:
    // Goes through the same two device calls as engine code: CreateBuffer with a description, then
    // InitializeBuffer if there is data. With null data the second call is left out, which lets a
    // test look at a buffer of non-zero size before it has any Metal storage.
    BufferMetal* Make(uint32_t size, uint32_t target, uint32_t usage, const void* data)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.usage = usage;
        BufferMetal* buffer = static_cast<BufferMetal*>(device().CreateBuffer(desc));
        if (data != nullptr)
            device().InitializeBuffer(buffer, data, 0);
        return buffer;
    }
    // The bytes of the buffer's range as the GPU sees them, once the device's work ran.
    std::vector<uint8_t> GPUBytes(BufferMetal* buffer)
    {
        // Staged copies reach GPU-only memory when the command buffer runs, so the open work is
        // committed and waited for before any byte is read.
        device().FlushAndCommit(MetalCommandContext::kWaitCompleted);
        MTLBuffer* metal = buffer->GetMTLBuffer();
        // The guard lives until the returned vector has been built, so the whole copy is made
        // under the buffer's byte lock.
        std::lock_guard<std::mutex> lock(metal->BytesMutex());
        // The range starts at GetOffset() and not at the data, so a compute buffer's counter is
        // included: 16 bytes of data come back as 20.
        return std::vector<uint8_t>(metal->Bytes() + buffer->GetOffset(),
                                    metal->Bytes() + buffer->GetOffset() + buffer->GetLength());
    }
    // Gives each frame its own values, so that digests tell frames apart: frame 3 yields 300 to
    // 311.
    static Vertices FrameVertices(int frame)
    {
        Vertices vertices;
        for (int i = 0; i < 12; ++i)
            vertices[i] = float(frame * 100 + i);
        return vertices;
    }
};

TEST_F(BufferMetalTest, ABufferFirstWrittenByAnUpdateGetsStorageHoldingTheData)
{
    // Vertex buffers made and then filled by an update, never initialized (the terrain's patches).
    for (uint32_t usage : {uint32_t(kGfxBufferUsageDynamic), uint32_t(kGfxBufferUsageStatic)})
    {
        const Vertices vertices = FrameVertices(3);
        BufferMetal* buffer = Make(sizeof(Vertices), kGfxBufferTargetVertex, usage, nullptr);
        // Creation alone allocates nothing for a buffer of non-zero size. This makes sure that the
        // storage seen after the update was made by the update.
        ASSERT_EQ(nullptr, buffer->GetMTLBuffer()) << usage;
        device().UpdateBuffer(buffer, vertices.data(), 0);
        ASSERT_NE(nullptr, buffer->GetMTLBuffer()) << usage;
        // GetOffset() leads to the buffer's range in the Metal buffer and GetDataOffset() to the
        // data within that range. The draw needs the sum to read the first vertex.
        DrawReading(buffer->GetMTLBuffer(), buffer->GetOffset() + buffer->GetDataOffset());
        SubmitFrame();
        MTLExecution::WaitUntilIdle();
        // One draw was made, so exactly one digest is expected, equal to that of the 48 source
        // bytes.
        EXPECT_EQ(std::vector<uint64_t>{MTLExecution::DigestBytes(vertices.data(), sizeof(vertices))}, VertexDigests())
            << usage;
        // Digests pile up across submissions. Left in place, the dynamic round's digest would make
        // the static round compare two entries with one.
        MTLExecution::ClearDigests();
        device().DeleteBuffer(buffer);
    }
}

TEST_F(BufferMetalTest, ADynamicBufferWrittenEveryFrameRenamesWhileFramesAreInFlight)
{
    const Vertices first = FrameVertices(0);
    BufferMetal* buffer = Make(sizeof(Vertices), kGfxBufferTargetVertex, kGfxBufferUsageDynamic, first.data());
    std::vector<uint64_t> expected;
    std::vector<MTLBuffer*> used;
    // With the GPU held, no draw reads its vertices until every frame has been written. A write
    // that reused storage still in flight would therefore change what an earlier draw reads and
    // show up in its digest.
    MTLExecution::Hold();
    // The count stays at the number of frames that may be in flight together, as the GPU is held
    // for the whole loop. Frame 0 draws the initial data without a write.
    for (int frame = 0; frame < kMetalBufferedFrames; ++frame)
    {
        if (frame > 0)
        {
            // Only the first vertex changes; the rest is carried over from the previous allocation.
            float* bytes = static_cast<float*>(device().BeginBufferWrite(buffer, 0, 16));
            ASSERT_NE(nullptr, bytes);
            EXPECT_TRUE(buffer->CopiedForward());
            // Float 4 is the first one past the 16 bytes being written. It still holds 4 from
            // FrameVertices(0) in each later frame, which shows that the carry-over goes on from
            // rename to rename.
            EXPECT_EQ(float(4), bytes[4]);
            // Frame 2 writes 2000 to 2003, so its draw must read those four values followed by 4
            // to 11.
            for (int i = 0; i < 4; ++i)
                bytes[i] = float(frame * 1000 + i);
            device().EndBufferWrite(buffer, 16);
        }
        Vertices seen;
        // The contents are recorded from the CPU side at the moment of the draw. The GPU's
        // digests, taken much later, have to match these snapshots.
        std::memcpy(seen.data(), buffer->GetCPUAddress(), sizeof(seen));
        expected.push_back(MTLExecution::DigestBytes(seen.data(), sizeof(seen)));
        used.push_back(buffer->GetMTLBuffer());
        DrawReading(buffer->GetMTLBuffer(), buffer->GetOffset());
        SubmitFrame();
    }
    // Only neighbouring frames are compared by address. Storage reused from further back would be
    // caught by the digests instead.
    for (size_t i = 1; i < used.size(); ++i)
        EXPECT_NE(used[i - 1], used[i]) << "frame " << i;
    MTLExecution::Resume();
    MTLExecution::WaitUntilIdle();
    // The comparison covers order too: the digests must come in the order in which the frames were
    // submitted.
    EXPECT_EQ(expected, VertexDigests());
    device().DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, AZeroSizeRequestYieldsAOneByteBuffer)
{
    LogCapture capture;
    BufferMetal* buffer = Make(0, kGfxBufferTargetVertex, kGfxBufferUsageStatic, nullptr);
    // Null data is accepted here, and the call still gives the buffer its storage.
    device().InitializeBuffer(buffer, nullptr, 0);
    EXPECT_NE(std::string::npos, capture.Console().find("Metal: buffer with 0 size was requested\n"));
    // The request is raised from 0 to 1, and both the engine's size and the Metal buffer's length
    // report the raised value.
    EXPECT_EQ(1u, buffer->GetSize());
    ASSERT_NE(nullptr, buffer->GetMTLBuffer());
    EXPECT_EQ(1u, buffer->GetMTLBuffer()->length());
    device().DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, ComputeBuffersKeepTheirCounterBeforeTheData)
{
    const uint32_t data[4] = {11, 22, 33, 44};
    // Dynamic compute data stays CPU-visible; static compute data lives in GPU-only memory.
    for (uint32_t usage : {uint32_t(kGfxBufferUsageDynamic), uint32_t(kGfxBufferUsageStatic)})
    {
        SCOPED_TRACE(usage);
        BufferMetal* buffer = Make(sizeof(data), kGfxBufferTargetStructured, usage, data);
        ASSERT_NE(nullptr, buffer->GetMTLBuffer());
        // The counter takes one uint32_t at the start of the range, so the data begins 4 bytes in.
        EXPECT_EQ(4u, buffer->GetDataOffset());
        // Both sides are booleans, so this checks two things: static data is private, and dynamic
        // data is not.
        EXPECT_EQ(usage == kGfxBufferUsageStatic, buffer->GetStorageMode() == MTLStorageModePrivate);
        const std::vector<uint8_t> bytes = GPUBytes(buffer);
        ASSERT_EQ(sizeof(data) + 4, bytes.size());
        // Starts at 1 so that the zero expected below can only come from the buffer's bytes.
        uint32_t counter = 1;
        std::memcpy(&counter, bytes.data(), 4);
        EXPECT_EQ(0u, counter);
        EXPECT_EQ(0, std::memcmp(data, bytes.data() + 4, sizeof(data)));
        // Without a name given by a caller, the buffer is named after its id, and the Metal
        // buffer's label follows it.
        const std::string name = "Compute_" + std::to_string(buffer->GetID());
        EXPECT_EQ(name, buffer->GetName());
        EXPECT_EQ(name, buffer->GetMTLBuffer()->label());
        EXPECT_EQ(buffer, device().GetBuffersByID().GetResource(buffer->GetID()));
        device().DeleteBuffer(buffer);
    }
}

TEST_F(BufferMetalTest, APrivateBufferUpdateEndsThePassAndIsBlittedBeforeLaterReaders)
{
    const Vertices before = FrameVertices(1), after = FrameVertices(2);
    BufferMetal* buffer = Make(sizeof(Vertices), kGfxBufferTargetStructured, kGfxBufferUsageStatic, before.data());
    // The rest of the test depends on GPU-only storage: a buffer the CPU could write would need no
    // blit and no end of the pass.
    ASSERT_EQ(uint64_t(MTLStorageModePrivate), buffer->GetStorageMode());
    RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
    // The encoder is opened explicitly so that a render pass is in progress when the update
    // arrives.
    m_Env->context().EnsureRenderEncoder();
    ASSERT_TRUE(m_Env->context().IsRenderEncoderOpen());
    // A copy needs a blit encoder, and a Metal command buffer can have only one encoder open at a
    // time. The update must therefore end the render pass before it can encode the copy.
    device().UpdateBuffer(buffer, after.data(), 0);
    EXPECT_FALSE(m_Env->context().IsRenderEncoderOpen());
    DrawReading(buffer->GetMTLBuffer(), buffer->GetOffset() + buffer->GetDataOffset());
    SubmitFrame();
    MTLExecution::WaitUntilIdle();
    // The draw was encoded after the update, so it has to see 200 to 211. A digest of 100 to 111
    // would mean the copy ran too late.
    EXPECT_EQ(std::vector<uint64_t>{MTLExecution::DigestBytes(after.data(), sizeof(after))}, VertexDigests());
    device().DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, WaitingForTheLastWriterCommitsOnlyWhenItIsPending)
{
    BufferMetal* buffer = Make(64, kGfxBufferTargetStructured, kGfxBufferUsageDynamic, nullptr);
    MetalCommandContext& context = m_Env->context();

    // A writer that already completed: no commit, no wait; the device's open work stays open.
    StrongRef<MTLCommandBuffer> done = m_Env->layer().queue()->commandBuffer();
    // This command buffer comes straight from the queue and is committed here, so finishing it
    // leaves the device's context alone.
    done->commit();
    done->waitUntilCompleted();
    // Passing true opens a command buffer if there is none, while false only reports the current
    // one. The checks below use false so that they don't create what they look for.
    MTLCommandBuffer* open = context.GetCommandBuffer(true);
    buffer->SetLastWriter(done.get());
    buffer->WaitForWriter();
    EXPECT_EQ(open, context.GetCommandBuffer(false));
    // The status shows that the open command buffer was not committed, which the unchanged pointer
    // alone would not prove.
    EXPECT_EQ(MTLCommandBufferStatusNotEnqueued, open->status());

    // A writer still being encoded: the device's work is committed and waited for.
    StrongRef<MTLCommandBuffer> pending = open;
    // The test's own strong reference keeps the command buffer alive after the context lets go of
    // it, so its status can still be read below.
    buffer->SetLastWriter(pending.get());
    buffer->WaitForWriter();
    EXPECT_EQ(MTLCommandBufferStatusCompleted, pending->status());
    // After the commit the context has no open command buffer; later work has to start a new one.
    EXPECT_EQ(nullptr, context.GetCommandBuffer(false));
    EXPECT_FALSE(buffer->IsGPUUsePending());
    device().DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, ANameGivenBeforeStorageLabelsTheMetalBufferOnceItExists)
{
    BufferMetal* buffer = Make(64, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, nullptr);
    // There is no Metal object to label yet, so the name has to be kept by the buffer until
    // storage is made.
    device().SetBufferName(buffer, "Terrain vertices");
    EXPECT_EQ("Terrain vertices", buffer->GetName());
    EXPECT_EQ(nullptr, buffer->GetMTLBuffer());
    const uint8_t data[64] = {1};
    device().InitializeBuffer(buffer, data, 0);
    ASSERT_NE(nullptr, buffer->GetMTLBuffer());
    EXPECT_EQ("Terrain vertices", buffer->GetMTLBuffer()->label());
    // A renamed allocation carries the name too.
    MTLBuffer* first = buffer->GetMTLBuffer();
    device().BeginBufferWrite(buffer, 0, 0);
    device().EndBufferWrite(buffer, 64);
    // The old pointer is used only for comparing addresses, to show that the write really moved
    // the buffer to another Metal buffer before the label is checked.
    EXPECT_NE(first, buffer->GetMTLBuffer());
    EXPECT_EQ("Terrain vertices", buffer->GetMTLBuffer()->label());
    device().DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, OnlyBuffersOfTheTrackedTargetsLeaveTheBuffersByIDMap)
{
    const uint8_t data[16] = {};
    // A raw target is entered in the map when the buffer is made; the vertex target of the next
    // buffer is not, as the two lookups below show.
    BufferMetal* compute = Make(16, kGfxBufferTargetRaw, kGfxBufferUsageDynamic, data);
    BufferMetal* vertices = Make(16, kGfxBufferTargetVertex, kGfxBufferUsageStatic, data);
    GfxResourceIDMap& map = device().GetBuffersByID();
    EXPECT_EQ(compute, map.GetResource(compute->GetID()));
    EXPECT_EQ(nullptr, map.GetResource(vertices->GetID()));
    // A buffer's id that reaches the map another way is left alone by a release without tracked targets.
    map.SetResource(vertices->GetID(), compute);
    // The id is copied out first, because the buffer can't be asked for it once it has been
    // deleted.
    const uint32_t verticesID = vertices->GetID();
    device().DeleteBuffer(vertices);
    // The entry points to the other buffer, and deleting the vertex buffer must not clear it just
    // because the ids match.
    EXPECT_EQ(compute, map.GetResource(verticesID));
    EXPECT_EQ(compute, map.GetResource(compute->GetID()));
    // The entry made by hand is removed before its buffer is deleted, or the map would be left
    // with a dangling pointer.
    map.SetResource(verticesID, nullptr);
    const uint32_t computeID = compute->GetID();
    device().DeleteBuffer(compute);
    EXPECT_EQ(nullptr, map.GetResource(computeID));
}

// Compute buffers and skinning's buffers are bound by the id their owners took from the device and handed over
// in the description; the device's own buffers take theirs from the same counter, so none is found for another.
TEST_F(BufferMetalTest, ABufferIsKeptUnderTheIdItsOwnerTookFromTheDevice)
{
    const uint8_t data[16] = {};
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = kGfxBufferTargetStructured;
    // The id is drawn before the buffer exists and travels in the description. The buffer has to
    // adopt it rather than draw one of its own.
    desc.fenceID = device().CreateAsyncFence();
    BufferMetal* owned = static_cast<BufferMetal*>(device().CreateBuffer(desc));
    device().InitializeBuffer(owned, data, 0);
    BufferMetal* own = Make(16, kGfxBufferTargetRaw, kGfxBufferUsageStatic, data);
    // One more id is drawn after both buffers were made. If the device's own buffer took its id
    // without advancing the counter, the two would be equal.
    const uint32_t next = device().CreateAsyncFence();
    EXPECT_EQ(desc.fenceID, owned->GetID());
    EXPECT_EQ(owned, device().GetBuffersByID().GetResource(desc.fenceID));
    EXPECT_NE(own->GetID(), owned->GetID());
    EXPECT_NE(next, own->GetID());
    EXPECT_EQ(own, device().GetBuffersByID().GetResource(own->GetID()));
    device().DeleteBuffer(own);
    device().DeleteBuffer(owned);
    // The lookup uses the id in the description, which outlives the buffer.
    EXPECT_EQ(nullptr, device().GetBuffersByID().GetResource(desc.fenceID));
}

TEST_F(BufferMetalTest, TheNativeBufferPointerIsTheMetalBufferStampedWithTheFrame)
{
    const uint8_t data[16] = {};
    BufferMetal* buffer = Make(16, kGfxBufferTargetVertex, kGfxBufferUsageStatic, data);
    // Any frame other than the starting one would do; 7 makes the stamp distinguishable from an
    // untouched zero. The index is global, so it is put back to 0 at the end.
    MetalFrameIndex.store(7);
    EXPECT_EQ(buffer->GetMTLBuffer(), device().GetNativeBufferPointer(buffer));
    EXPECT_EQ(7u, buffer->GetLastUseFrame());
    MetalFrameIndex.store(0);
    device().DeleteBuffer(buffer);
}

TEST_F(BufferMetalTest, DynamicGeometryChunksComeFromTheMainScratchBuffer)
{
    // The device's dynamic vertex buffer exists, so that the device's end releases the thread's buffers.
    ASSERT_NE(nullptr, device().GetDynamicVBO());
    // Four elements of 16 bytes ask for 64 bytes, the size the scratch memory reports below.
    const DynamicBufferHandle first = BeginDynamicBufferWrite(device(), kDynamicBufferVertex, 4, 16);
    ASSERT_NE(nullptr, first.deviceBlock);
    BufferMetal* buffer = static_cast<BufferMetal*>(first.buffer);
    const MTLBuffer* block = device().GetMainScratchBuffer()->GetCurrentBlock()->buffer.get();
    EXPECT_EQ(block, buffer->GetMTLBuffer());
    EXPECT_EQ(64u, static_cast<MetalDynamicVBOScratchMemory*>(first.deviceBlock)->GetLastRequestedSize());
    EXPECT_EQ(0u, GetDynamicBufferOffset(first));
    // Read before the next chunk is taken, because both handles share one BufferMetal and the
    // second request moves its offset.
    const uint32_t firstOffset = buffer->GetOffset();
    // The next chunk of the frame takes fresh storage after the first.
    const DynamicBufferHandle second = BeginDynamicBufferWrite(device(), kDynamicBufferVertex, 2, 16);
    // The buffer object is reused and pointed at the new chunk: its offset goes up by the first
    // chunk's 64 bytes and its size becomes 2 * 16 = 32.
    EXPECT_EQ(first.buffer, second.buffer);
    EXPECT_EQ(firstOffset + 64, buffer->GetOffset());
    EXPECT_EQ(32u, buffer->GetSize());
    void* bytes = device().BeginBufferWrite(buffer, GetDynamicBufferOffset(second), 32);
    // The write goes directly to the chunk's address in the scratch block.
    EXPECT_EQ(buffer->GetCPUAddress(), bytes);
    device().EndBufferWrite(buffer, 32);
    // The block keeps its own label.
    EXPECT_EQ(0u, buffer->GetMTLBuffer()->label().rfind("ScratchBuffer0_", 0));
}
} // namespace

namespace
{
TEST_F(BufferMetalTest, TheBaseDevicesBufferOperationsRefuseGraphicsJobs)
{
    LogCapture capture;
    // The calls below name the class explicitly, which bypasses virtual dispatch. Through this
    // reference alone they would reach the override in the real device.
    GfxDeviceMetalBase& base = device();
    GfxBufferDesc desc;
    desc.size = 16;
    EXPECT_EQ(nullptr, base.GfxDeviceMetalBase::CreateBuffer(desc));
    // Made by the real device and left without storage, so that a base call that did initialize it
    // would be noticed.
    BufferMetal* buffer = Make(16, kGfxBufferTargetVertex, kGfxBufferUsageStatic, nullptr);
    const uint8_t data[16] = {7};
    base.GfxDeviceMetalBase::InitializeBuffer(buffer, data, 0);
    base.GfxDeviceMetalBase::DeleteBuffer(buffer);
    EXPECT_EQ(1, capture.Count("Can't allocate buffers from graphics jobs"));
    EXPECT_EQ(1, capture.Count("Can't initialize buffers from graphics jobs"));
    EXPECT_EQ(1, capture.Count("Can't delete buffers from graphics jobs"));
    // Nothing else happened to the buffer.
    EXPECT_EQ(nullptr, buffer->GetMTLBuffer());
    // The base class refused the earlier delete, so the buffer is still alive and is released here
    // by the real device.
    device().DeleteBuffer(buffer);
}
} // namespace

namespace
{
TEST_F(BufferMetalTest, TexturesAndSurfacesAreLabelledWithTheirSampleCountAndResolvedTexture)
{
    // Two samples are what bring the MSAA suffix into the label.
    MTLTexture* multisampled = m_Env->layer().MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageRenderTarget,
                                                          MTLStorageModePrivate, 2);
    MTLTexture* resolved = m_Env->layer().MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageShaderRead);
    const TextureID id = device().CreateDeviceTextureID();
    device().GetTextures().RegisterNativeTexture(id, multisampled);
    // The resolved texture is attached before the name is set, so that one SetTextureName call
    // labels both textures.
    device().GetTextures().SetResolvedTexture(id, resolved);
    device().SetTextureName(id, "Reflection");
    EXPECT_EQ("Reflection MSAA", multisampled->label());
    EXPECT_EQ("Reflection MSAA resolved", resolved->label());

    RenderSurfaceMetal* surface = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    device().SetRenderSurfaceName(surface, "Shadow map");
    EXPECT_EQ("Shadow map", surface->mainTexture->label());
    // The back buffer keeps the drawable's labels.
    device().SetRenderSurfaceName(device().GetBackBufferColorSurface(), "Back");
    device().GetTextures().DeleteTexture(id);
}
} // namespace
