// Batched, indirect and procedural draws, barriers, fences, frame hand-over and the driver workaround flags
// of the OpenGL ES device, on an ES 3.2 context.
#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/GLESHooks.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/WorldTintProgramGLES.h"
#include "iOS/EAGLContext.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Interface 0 asks the highest ES level (3.2), which has indirect draws, memory barriers and image stores.
int32_t SelectES32Interface()
{
    return 0;
}

// A unit quad (0..1) drawn by the world-tint program in red, on a cleared 64 x 64 back buffer.
class GfxDeviceGLESBatchTest : public testing::Test
{
protected:
    // Leaves each test inside an open frame, with a black back buffer and the red program current.
    // Context, screen size and shell callbacks are set before GfxDeviceCreateGLES, which depends
    // on them for its surface and API level.
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        m_PreviousReal = GetUncheckedRealGfxDevice();
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectES32Interface, nullptr});
        // Saved once before creation so that TearDown has a valid record to restore if creation
        // fails, and again below once the device has filled in its own values.
        m_SavedCaps = GetGraphicsCaps().gles;
        m_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, m_Device);
        SetRealGfxDevice(m_Device);
        ASSERT_EQ(kContextLevelES32, m_Device->GetApiLevel());
        m_SavedCaps = GetGraphicsCaps().gles;

        GpuProgramCreationParameters info;
        m_Program.reset(m_Device->CreateGpuProgram(kGpuProgramGLES3,
                                                   reinterpret_cast<const uint8_t*>(kWorldTintProgramGLES),
                                                   std::strlen(kWorldTintProgramGLES), info));
        ASSERT_NE(nullptr, m_Program);
        m_Parameters.reset(info.TakeParameters());
        // Four corners of three floats, hence the stride of 12. The indices form triangles 0-1-2
        // and 2-1-3, which share the diagonal from (1,0) to (0,1).
        const float vertices[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        m_Vertices = MakeBuffer(kGfxBufferTargetVertex, 12, vertices, sizeof(vertices));
        m_Indices = MakeBuffer(kGfxBufferTargetIndex, 2, indices, sizeof(indices));
        VertexChannelsInfo channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, 0, 3};
        m_Declaration = m_Device->CreateVertexDeclaration(channels);
        GfxRasterState raster;
        std::memset(&raster, 0, sizeof(raster));
        m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        m_Device->BeginFrame();
        m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        UseRedProgram();
    }
    // Also runs when an ASSERT in SetUp gave up early, hence the null check. The capabilities go
    // back first, so that the device is torn down under the values it was created with and not
    // under a test's edits. Buffers and program are released while the device still exists, and
    // the global device pointer is moved back before the object behind it is deleted.
    void TearDown() override
    {
        GetGraphicsCaps().gles = m_SavedCaps;
        if (m_Device != nullptr)
        {
            for (GfxBuffer* buffer : m_Buffers)
                m_Device->DeleteBuffer(buffer);
            m_Program.reset();
            SetRealGfxDevice(m_PreviousReal);
            ZORVA_DELETE(m_Device, kMemGfxDevice);
        }
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
    }

    // The buffer is recorded in m_Buffers and deleted from there, so a test must not delete it on
    // its own without also removing it from the list.
    GfxBuffer* MakeBuffer(uint32_t target, uint32_t stride, const void* data, uint32_t size)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = stride;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Device->InitializeBuffer(buffer, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    // Makes the world-tint program current with a red tint. The sheet's values are turned into a
    // byte stream by the program's parameters, and the device receives program, parameters and
    // stream in arrays indexed by shader stage. The sheet can be released before the draw because
    // the stream already holds the values.
    void UseRedProgram()
    {
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        const float red[4] = {1, 0, 0, 1};
        sheet->SetVector(GetPropertyID("_Tint"), red);
        m_Stream.clear();
        m_Parameters->PrepareValuesFromSheet(*sheet, m_Stream);
        sheet->Release();
        // Only entry 1 is filled; the remaining stages are null in all three arrays, which must
        // agree on the index.
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, m_Parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        m_Device->SetShadersThreadable(programs, parameters, data);
        Matrix4x4f world;
        world.SetIdentity();
        // With an identity matrix the corners 0..1 cover pixels 32 to 63 of the 64 x 64 buffer in
        // both directions, so pixel (48, 48) lies near the middle of the quad.
        m_Device->SetWorldMatrix(world);
    }

    std::array<uint8_t, 4> Read(int x, int y)
    {
        ApiGLES& api = m_Device->GetApi();
        // Points the read binding at the framebuffer that is bound for drawing, so the pixel comes
        // from where the draws went.
        api.BindFramebuffer(1, api.GetFramebufferBinding(0));
        return GLTestContext::ReadPixel(api, x, y);
    }
    // The quad covers the upper right quarter.
    bool QuadDrawn() { return Read(48, 48) == std::array<uint8_t, 4>{255, 0, 0, 255}; }
    const GfxDrawStats& Stats() { return m_Device->GetFrameStats().GetDrawStats(); }

    // Returned by value, so a test can break one field of its copy without affecting the others.
    GfxDrawBatchGeometry Geometry() const
    {
        GfxDrawBatchGeometry geometry = {};
        geometry.indexBuffer = m_Indices;
        geometry.streamCount = 1;
        geometry.streams[0] = m_Vertices;
        geometry.strides[0] = 12;
        geometry.declaration = m_Declaration;
        return geometry;
    }
    // Zeroed items in a block of their own. The tests do not free it after DrawBuffersBatch; it
    // goes over with the batch, which is why each batch needs a fresh one.
    static GfxDrawBatchItem* NewItems(int count)
    {
        auto* items = static_cast<GfxDrawBatchItem*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(GfxDrawBatchItem) * count));
        std::memset(items, 0, sizeof(GfxDrawBatchItem) * count);
        return items;
    }
    // Puts header and payload into one allocation, with data pointing just past the header, so
    // releasing the block releases both. The header starts with one reference and names the label
    // it was allocated with. Negative arguments count as 0 bytes; 300 instances of 64 bytes give
    // 19200 bytes of payload.
    static GfxDrawBatchInstanceData* NewInstanceData(int32_t instances, int32_t bytesPerInstance)
    {
        const size_t bytes = size_t(std::max(instances, 0)) * size_t(std::max(bytesPerInstance, 0));
        void* block = ZORVA_MALLOC(kMemTempAlloc, sizeof(GfxDrawBatchInstanceData) + bytes);
        auto* data = new (block) GfxDrawBatchInstanceData{kMemTempAlloc, {1}, instances, bytesPerInstance, nullptr};
        data->data = static_cast<uint8_t*>(block) + sizeof(GfxDrawBatchInstanceData);
        std::memset(const_cast<void*>(data->data), 7, bytes);
        return data;
    }

    GLTestContext m_Context{3};
    GfxDevice* m_PreviousReal = nullptr;
    GfxDeviceGLES* m_Device = nullptr;
    // Covers only the gles part of the capability record. A test that edits a field outside it,
    // such as hasAdvancedBlend, has to restore that field itself.
    GraphicsCapsGLES m_SavedCaps;
    std::unique_ptr<GpuProgram> m_Program;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
    dynamic_array<uint8_t> m_Stream;
    std::vector<GfxBuffer*> m_Buffers;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    // The third value is the index count: 6 indices are the 2 triangles per instance that the
    // primitive counts below rely on.
    const DrawRange m_Quad = {0, 0, 6, 0, 0, 4, 0};
};

TEST_F(GfxDeviceGLESBatchTest, BatchCutsInstanceDataIntoBlockSizedChunks)
{
    // A 16384-byte block would hold 256 instances of 64 bytes, so the limit of 128 instances is
    // the smaller one and sets the chunk size.
    GetGraphicsCaps().gles.maxUniformBlockSize = 16384;
    GetGraphicsCaps().gles.maxInstancesPerBatch = 128;
    const GfxDrawBatchGeometry geometry = Geometry();
    GfxDrawBatchInstanceData* instances[1] = {NewInstanceData(300, 64)};
    const uint8_t constants[32] = {};
    GfxDrawBatch batch = {};
    batch.itemCount = 1;
    batch.items = NewItems(1);
    batch.items[0].flags = kGfxBatchItemNextGeometry;
    batch.items[0].rangeCount = 1;
    batch.instanceData = instances;
    batch.ranges = &m_Quad;
    batch.geometry = &geometry;
    batch.constants = constants;
    batch.constantSize = sizeof(constants);
    // The two bindings carry different numbers, 1 and 2, above the flag bits. The constants can
    // therefore stay bound while the instance binding moves from chunk to chunk.
    batch.constantBinding = kGfxBatchBindingUsed | (1u << 4);
    batch.instanceBinding = kGfxBatchBindingUsed | (2u << 4);

    // Drops whatever was counted before, so the figures below belong to this batch alone.
    m_Device->GetFrameStats().ResetFrameStats();
    GLCallCounter counter(m_Device->GetApi());
    m_Device->DrawBuffersBatch(batch);
    // 128 + 128 + 44 instances, each chunk bound on its own; the constants once for the item.
    EXPECT_EQ(3, counter.Count("glDrawElementsInstanced"));
    // Three instance chunks plus one binding for the constants.
    EXPECT_EQ(4, counter.Count("glBindBufferRange"));
    EXPECT_EQ(3, Stats().drawCalls);
    EXPECT_EQ(3, Stats().batches);
    // 300 instances of 2 triangles; splitting them into chunks must not change the total.
    EXPECT_EQ(600, Stats().primitives);
    EXPECT_TRUE(QuadDrawn());
    EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(GfxDeviceGLESBatchTest, BatchItemsShareGeometryAndCountOneBatchPerItem)
{
    const GfxDrawBatchGeometry geometry = Geometry();
    // Items take their ranges from this array in order: the first item uses two quads, the second
    // the single triangle that is left.
    const DrawRange ranges[3] = {m_Quad, m_Quad, {0, 0, 3, 0, 0, 3, 0}};
    GfxDrawBatch batch = {};
    batch.itemCount = 2;
    batch.items = NewItems(2);
    batch.items[0] = {nullptr, kGfxBatchItemNextGeometry, 2, 0, 0};
    // The second item keeps the first one's geometry and draws it mirrored.
    batch.items[1] = {nullptr, kGfxBatchItemBackface, 1, 0, 0};
    batch.ranges = ranges;
    batch.geometry = &geometry;
    m_Device->GetFrameStats().ResetFrameStats();
    GLCallCounter counter(m_Device->GetApi());
    m_Device->DrawBuffersBatch(batch);
    // Without instance data the plain call is used, once per range.
    EXPECT_EQ(3, counter.Count("glDrawElements"));
    // Only the mirrored item changes the winding.
    EXPECT_EQ(1, counter.Count("glFrontFace"));
    EXPECT_EQ(3, Stats().drawCalls);
    // Draw calls follow the ranges, but batches follow the items: 3 ranges in 2 items. The
    // primitives add up to 2 + 2 + 1.
    EXPECT_EQ(2, Stats().batches);
    EXPECT_EQ(5, Stats().primitives);
    EXPECT_TRUE(QuadDrawn());
}

// Each case breaks one thing in an otherwise drawable batch and expects exactly one logged refusal
// with no GL call at all, so the request must be checked before any state is touched.
TEST_F(GfxDeviceGLESBatchTest, BrokenBatchRequestsDrawNothingAndPostAnError)
{
    GetGraphicsCaps().gles.maxUniformBlockSize = 16384;
    GfxDrawBatchGeometry noIndices = Geometry();
    noIndices.indexBuffer = nullptr;
    GfxDrawBatchGeometry noStream = Geometry();
    noStream.streams[0] = nullptr;
    const GfxDrawBatchGeometry good = Geometry();
    struct Case
    {
        const char* what;
        uint8_t flags;
        const GfxDrawBatchGeometry* geometry;
        int32_t bytesPerInstance;
    };
    // In the last column 0 means no instance data at all, so -1 is used to ask for data with 0
    // bytes per instance. 16385 is one byte more than the block size set above. The first case
    // fails because its flags are 0: no earlier item exists whose geometry it could keep.
    const Case cases[] = {
        {"first item without geometry", 0, &good, 0},
        {"no index buffer", kGfxBatchItemNextGeometry, &noIndices, 0},
        {"no stream buffer", kGfxBatchItemNextGeometry, &noStream, 0},
        {"0 bytes per instance", kGfxBatchItemNextGeometry, &good, -1},
        {"more than a block per instance", kGfxBatchItemNextGeometry, &good, 16385},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GfxDrawBatchInstanceData* instances[1] = {
            c.bytesPerInstance != 0 ? NewInstanceData(4, std::max(0, c.bytesPerInstance)) : nullptr};
        GfxDrawBatch batch = {};
        batch.itemCount = 1;
        batch.items = NewItems(1);
        batch.items[0] = {nullptr, c.flags, 1, 0, 0};
        batch.instanceData = instances;
        batch.ranges = &m_Quad;
        batch.geometry = c.geometry;
        batch.instanceBinding = kGfxBatchBindingUsed;
        m_Device->GetFrameStats().ResetFrameStats();
        // Made anew for every case, so the count of one message cannot include that of an earlier
        // case.
        LogCapture log;
        GLCallCounter counter(m_Device->GetApi());
        m_Device->DrawBuffersBatch(batch);
        EXPECT_EQ(0, counter.Total());
        EXPECT_EQ(0, Stats().drawCalls);
        EXPECT_EQ(1, log.Count("Batched draw refused: "));
    }
    // One check after the loop is enough: nothing clears the buffer between cases, so a quad drawn
    // by any of them would still be visible.
    EXPECT_FALSE(QuadDrawn());
}

TEST_F(GfxDeviceGLESBatchTest, IndirectAndProceduralDrawsReadTheirArgumentsAndCountNothing)
{
    // count, instances, first index, base vertex, base instance.
    const uint32_t command[5] = {6, 1, 0, 0, 0};
    GfxBuffer* arguments = MakeBuffer(kGfxBufferTargetStructured, 4, command, sizeof(command));
    GfxBuffer* streams[1] = {m_Vertices};
    const uint32_t strides[1] = {12};
    m_Device->GetFrameStats().ResetFrameStats();
    {
        GLCallCounter counter(m_Device->GetApi());
        // A missing argument buffer makes the draw a no-op, before any GL state is changed.
        m_Device->DrawBuffersIndirect(m_Indices, streams, strides, 1, GfxIndirectDrawArgs{0, nullptr, 0},
                                      m_Declaration);
        EXPECT_EQ(0, counter.Total());
        m_Device->DrawBuffersIndirect(m_Indices, streams, strides, 1, GfxIndirectDrawArgs{0, arguments, 0},
                                      m_Declaration);
        EXPECT_EQ(1, counter.Count("glDrawElementsIndirect"));
    }
    EXPECT_TRUE(QuadDrawn());
    EXPECT_EQ(0, Stats().drawCalls);

    // Procedural draws reuse the bound vertex input; the first index moves the start into the buffer.
    struct Case
    {
        const char* what;
        void (*draw)(GfxDeviceGLES&, GfxBuffer* indices, GfxBuffer* arguments);
        const char* call;
    };
    // The middle case draws only indices 3 to 5, the triangle 2-1-3. Pixel (48, 48) lies on that
    // side of the diagonal, so a draw that ignored the start index would paint the other triangle
    // and leave the pixel black.
    const Case cases[] = {
        {"indexed", [](GfxDeviceGLES& d, GfxBuffer* i, GfxBuffer*) { d.DrawProceduralIndexed(i, 0, 6, 1); },
         "glDrawElements"},
        {"indexed from 3",
         [](GfxDeviceGLES& d, GfxBuffer* i, GfxBuffer*) { d.DrawProceduralIndexedFrom(i, 0, 3, 1, 3); },
         "glDrawElements"},
        {"indexed indirect",
         [](GfxDeviceGLES& d, GfxBuffer* i, GfxBuffer* a) { d.DrawProceduralIndexedIndirect(i, 0, a, 0); },
         "glDrawElementsIndirect"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the red of the previous draw; otherwise QuadDrawn would pass without this case
        // drawing anything.
        m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        GLCallCounter counter(m_Device->GetApi());
        c.draw(*m_Device, m_Indices, arguments);
        EXPECT_EQ(1, counter.Count(c.call));
        EXPECT_TRUE(QuadDrawn());
    }
    // Holds for the procedural draws with a known index count as well, not just for the indirect
    // ones.
    EXPECT_EQ(0, Stats().drawCalls);
    EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
}

// SetUp has already made the program current with a red tint. The shared sheet must replace that
// value without the shaders being set again, so the pixel turns blue.
TEST_F(GfxDeviceGLESBatchTest, SharedPropertiesReachTheCurrentProgram)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    const float blue[4] = {0, 0, 1, 1};
    sheet->SetVector(GetPropertyID("_Tint"), blue);
    m_Device->SetShaderPropertiesShared(sheet);
    // Released before the draw, so the device may not depend on the reference held here.
    sheet->Release();
    GfxBuffer* streams[1] = {m_Vertices};
    const uint32_t strides[1] = {12};
    m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &m_Quad, 1, m_Declaration);
    EXPECT_EQ((std::array<uint8_t, 4>{0, 0, 255, 255}), Read(48, 48));
}

TEST_F(GfxDeviceGLESBatchTest, BlendBarrierOnlyForIncoherentAdvancedBlending)
{
    struct Case
    {
        bool advanced, coherent;
        int calls;
    };
    const Case cases[] = {{false, false, 0}, {true, true, 0}, {true, false, 1}};
    // Kept by hand, because the fixture restores only the gles part. The checks in the loop are
    // EXPECTs, which let the test run on to the restoring lines.
    const bool advanced = GetGraphicsCaps().hasAdvancedBlend, coherent = GetGraphicsCaps().hasAdvancedBlendCoherent;
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasAdvancedBlend = c.advanced;
        GetGraphicsCaps().hasAdvancedBlendCoherent = c.coherent;
        GLCallCounter counter(m_Device->GetApi());
        m_Device->BlendBarrier();
        EXPECT_EQ(c.calls, counter.Count("glBlendBarrier")) << c.advanced << c.coherent;
    }
    GetGraphicsCaps().hasAdvancedBlend = advanced;
    GetGraphicsCaps().hasAdvancedBlendCoherent = coherent;
}

TEST_F(GfxDeviceGLESBatchTest, ConstantBufferRemapMovesTheBindingSlot)
{
    ConstantBufferListGLES& list = m_Device->GetConstantBuffers();
    const float data[4] = {};
    m_Device->UpdateConstantBuffer(1001, data, sizeof(data));
    // Buffers are looked up by a key of size and ID together; 16 is the size of the four floats
    // just uploaded.
    const int oldIndex = list.Find(ConstantBufferListGLES::MakeKey(16, 1001));
    list.SetBindingSlot(oldIndex, 3);
    // 1003 was never created, so its entry has nothing to move and must not cause a buffer to be
    // registered.
    const int32_t oldIDs[2] = {1001, 1003};
    const int32_t newIDs[2] = {1002, 1003};
    m_Device->RemapConstantBuffers(oldIDs, newIDs, 2, 4);
    // The new buffer did not exist: it is registered with the size of the one it replaces.
    const int newIndex = list.Find(ConstantBufferListGLES::MakeKey(16, 1002));
    ASSERT_GE(newIndex, 0);
    EXPECT_EQ(3, list.GetBindingSlot(newIndex));
    // The slot is moved, not shared: were the old buffer to keep it, two buffers would claim slot
    // 3.
    EXPECT_EQ(-1, list.GetBindingSlot(oldIndex));
    EXPECT_LT(list.Find(ConstantBufferListGLES::MakeKey(16, 1003)), 0);
}

TEST_F(GfxDeviceGLESBatchTest, ShaderWritesAreReadAfterOneBarrier)
{
    ASSERT_TRUE(GetGraphicsCaps().shaderCaps & kShaderRequireRandomWrite);
    LogCapture log;
    // Index 8 is outside the range of targets. The call must log once and leave no target active.
    m_Device->SetRandomWriteTargetTexture(8, 1);
    EXPECT_EQ(1, log.Count("Random write target index out of bounds"));
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTargets());

    RenderSurfaceBase* target =
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 8, 8, 1, 1, 2, kFormatRGBA8_UNorm, 0);
    ASSERT_NE(nullptr, target);
    // Counts from before the image write to the end, so the single barrier expected at the bottom
    // is the only one of the whole sequence.
    GLCallCounter counter(m_Device->GetApi());
    // A draw writes the texture as an image; it needs no barrier of its own.
    m_Device->SetRandomWriteTargetTexture(0, target->textureID);
    EXPECT_TRUE(m_Device->HasActiveRandomWriteTargets());
    m_Device->DrawProcedural(0, 3, 1);
    EXPECT_EQ(1, counter.Count("glBindImageTexture"));
    EXPECT_EQ(0, counter.Count("glMemoryBarrier"));
    // Detaching the target does not make its writes visible; the need for a barrier has to survive
    // until the texture is sampled.
    m_Device->ClearRandomWriteTargets();
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTargets());

    // Two draws that sample it: one texture-fetch barrier before the first.
    const GfxTextureBinding binding = {0, 0, 2, target->textureID};
    for (int draw = 0; draw < 2; ++draw)
    {
        m_Device->SetTextures(2, 1, &binding);
        m_Device->DrawProcedural(0, 3, 1);
    }
    // The first sampling draw issues the barrier and settles the pending write. The second finds
    // nothing pending and adds none.
    EXPECT_EQ(1, counter.Count("glMemoryBarrier"));
    EXPECT_EQ(0u, m_Device->GetPendingBarriers());
    m_Device->DestroyRenderSurface(target);
}

// GL ES does not accept sRGB formats for image access, so the device binds a linear view of the
// same storage. The view is made on the first draw and kept with the texture: two draws bind an
// image twice but create one view.
TEST_F(GfxDeviceGLESBatchTest, SRGBImagesAreWrittenThroughOneLinearView)
{
    RenderSurfaceBase* target =
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 8, 8, 1, 1, 2, kFormatRGBA8_SRGB, 0);
    ASSERT_NE(nullptr, target);
    m_Device->SetRandomWriteTargetTexture(0, target->textureID);
    GLCallCounter counter(m_Device->GetApi());
    m_Device->DrawProcedural(0, 3, 1);
    m_Device->DrawProcedural(0, 3, 1);
    EXPECT_EQ(1, counter.Count("glTextureView"));
    EXPECT_EQ(2, counter.Count("glBindImageTexture"));
    const GLESTexture* texture = m_Device->GetTextures().Get(target->textureID);
    ASSERT_NE(nullptr, texture);
    EXPECT_NE(0u, texture->linearView);

    // Without texture views an sRGB texture is not bound as an image at all.
    RenderSurfaceBase* other =
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 8, 8, 1, 1, 2, kFormatRGBA8_SRGB, 0);
    // Switched off only now and tried on a second texture, since the first already has its view
    // and could still be bound through it.
    GetGraphicsCaps().gles.hasTextureView = false;
    m_Device->SetRandomWriteTargetTexture(0, other->textureID);
    counter.Reset();
    m_Device->DrawProcedural(0, 3, 1);
    EXPECT_EQ(0, counter.Count("glBindImageTexture"));
    m_Device->ClearRandomWriteTargets();
    m_Device->DestroyRenderSurface(target);
    m_Device->DestroyRenderSurface(other);
    EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(GfxDeviceGLESBatchTest, FrameFencesPassWhenTheirFrameCompletes)
{
    GPUFence fence;
    m_Device->InsertGPUFence(&fence, 0);
    // The frame that holds the fence is still open, so it cannot have completed.
    EXPECT_FALSE(m_Device->HasGPUFencePassed(fence.handle));
    // A number never handed out does not hold anyone.
    EXPECT_TRUE(m_Device->HasGPUFencePassed(fence.handle + 100));
    // Completion may be noticed some frames late. The limit of 3 turns a fence that never passes
    // into a failed check instead of an endless loop.
    for (int frame = 0; frame < 3 && !m_Device->HasGPUFencePassed(fence.handle); ++frame)
    {
        m_Device->EndFrame();
        m_Device->FinishCommands();
        m_Device->BeginFrame();
    }
    EXPECT_TRUE(m_Device->HasGPUFencePassed(fence.handle));
}

TEST_F(GfxDeviceGLESBatchTest, PresentHandsOverTheFrameAndForcesAlphaOnlyWhenAsked)
{
    GfxBuffer* streams[1] = {m_Vertices};
    const uint32_t strides[1] = {12};
    m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &m_Quad, 1, m_Declaration);
    // Read while the frame is still open, to be compared with the figures that PresentFrame hands
    // over.
    const int32_t draws = Stats().drawCalls;
    m_Device->EndFrame();
    const uint64_t before = GetLastPresentedFrameGLES().frame;
    m_Device->PresentFrame();
    EXPECT_EQ(before + 1, GetLastPresentedFrameGLES().frame);
    EXPECT_EQ(draws, GetLastPresentedFrameGLES().stats.drawCalls);

    GetGraphicsCaps().gles.forceAlphaOneBeforePresent = true;
    GLCallCounter counter(m_Device->GetApi());
    m_Device->PresentFrame();
    // Forcing alpha costs one clear between two mask changes: the first limits writing to alpha,
    // the second opens the colour channels again.
    EXPECT_EQ(1, counter.Count("glClear"));
    EXPECT_EQ(2, counter.Count("glColorMask"));
}

TEST_F(GfxDeviceGLESBatchTest, DepthAndStencilInvalidation)
{
    ASSERT_TRUE(GetGraphicsCaps().gles.hasInvalidateFramebuffer);
    // Ends the frame that SetUp began, so the counted one starts clean and contains nothing but a
    // clear.
    m_Device->EndFrame();
    m_Device->BeginFrame();
    m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GLCallCounter counter(m_Device->GetApi());
    m_Device->EndFrame();
    EXPECT_EQ(1, counter.Count("glInvalidateFramebuffer"));
    m_Device->BeginFrame();
    m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The flag splits the end-of-frame invalidation into one call for depth and one for stencil,
    // so the same frame now needs 2.
    GetGraphicsCaps().gles.separateStencilInvalidation = true;
    counter.Reset();
    m_Device->EndFrame();
    EXPECT_EQ(2, counter.Count("glInvalidateFramebuffer"));
    // The device's own invalidation always covers both in one call.
    counter.Reset();
    // The flag is still set here, which shows that this path does not look at it.
    m_Device->InvalidateDepthStencil();
    EXPECT_EQ(1, counter.Count("glInvalidateFramebuffer"));
    EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(GfxDeviceGLESBatchTest, SRGBWriteNeedsWriteControl)
{
    const bool srgb = GetGraphicsCaps().hasSRGBReadWrite;
    // Forced on, so that the missing write control is the only possible reason for the first
    // request to be ignored.
    GetGraphicsCaps().hasSRGBReadWrite = true;
    {
        GLCallCounter counter(m_Device->GetApi());
        m_Device->SetSRGBWrite(true);
        EXPECT_EQ(0, counter.Total());
        // An ignored request must not be remembered either, or the getter would report a state
        // that GL does not have.
        EXPECT_FALSE(m_Device->GetSRGBWrite());
        m_Device->SetSRGBWrite(false);
    }
    GetGraphicsCaps().gles.hasSRGBWriteControl = true;
    GLCallCounter counter(m_Device->GetApi());
    m_Device->SetSRGBWrite(true);
    m_Device->SetSRGBWrite(true);
    // The second identical request is filtered out by the tracked state.
    EXPECT_EQ(1, counter.Count("glEnable"));
    EXPECT_TRUE(m_Device->GetSRGBWrite());
    m_Device->SetSRGBWrite(false);
    // Lies outside the gles part, so it is put back here; the write control flag is left to
    // TearDown.
    GetGraphicsCaps().hasSRGBReadWrite = srgb;
}

TEST_F(GfxDeviceGLESBatchTest, ShutdownDeletesTheSamplerObjects)
{
    ASSERT_TRUE(GetGraphicsCaps().gles.hasSamplerObjects);
    GLint samplers = 0;
    // Binding a texture also binds a sampler object to the unit, and its name is then read back
    // from GL.
    m_Device->GetState().SetTexture(0, 0, GL_TEXTURE_2D, 5);
    m_Device->GetApi().gl.glGetIntegerv(GL_SAMPLER_BINDING, &samplers);
    ASSERT_NE(0, samplers);
    // Fetched straight from the loaded libraries, so it can still be called when the device and
    // its function table are gone.
    const auto isSampler = reinterpret_cast<GLboolean (*)(GLuint)>(dlsym(RTLD_DEFAULT, "glIsSampler"));
    ASSERT_NE(nullptr, isSampler);
    ASSERT_EQ(GL_TRUE, isSampler(GLuint(samplers)));
    // Does TearDown's work early and in the same order: buffers and program go while the device
    // exists. With m_Device set to null afterwards, TearDown skips its own device part.
    for (GfxBuffer* buffer : m_Buffers)
        m_Device->DeleteBuffer(buffer);
    m_Buffers.clear();
    m_Program.reset();
    SetRealGfxDevice(m_PreviousReal);
    // The shell's context outlives the device: the sampler must be gone from it.
    ios::EAGLContext* context = m_Context.Context();
    ZORVA_DELETE(m_Device, kMemGfxDevice);
    m_Device = nullptr;
    // glIsSampler needs a current context, and the deletion may have left none, so the shell's
    // context is made current again before the name is checked.
    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(context));
    EXPECT_EQ(GL_FALSE, isSampler(GLuint(samplers)));
}
} // namespace
