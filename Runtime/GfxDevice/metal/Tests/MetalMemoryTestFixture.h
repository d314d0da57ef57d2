#pragma once
// The Metal device on a layer device for the per-frame memory tests: frame indices from 0, draws that read a
// buffer range on the device's own command buffer (as the draw path binds vertex streams), frames submitted as
// the device submits them, and the layer's live objects counted back to their start once the device is gone.

#include <gtest/gtest.h>

#include "Platform/Metal/Tests/MetalLayerTestEnv.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/MetalDeviceTestEnv.h"

#include <memory>

class MetalMemoryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        MetalFrameIndex.store(0);
        MetalCompletedFrameIndex.store(0);
        m_LiveAtStart = NSObject::LiveObjectCount();
        m_Env = std::make_unique<MetalDeviceTestEnv>(Facts(), SystemVersion());
        m_Library = StrongRef<MTLLibrary>::Adopt(NewMetalLayerTestLibrary(m_Env->layer().device()));
        m_Target = m_Env->layer().MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4,
                                              MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
        m_Uniforms = m_Env->layer().MakeBuffer(nullptr, 256);
    }
    void TearDown() override
    {
        MTLExecution::WaitUntilIdle();
        m_Library = StrongRef<MTLLibrary>();
        m_Env.reset();
        // Every Metal object the device, its scratch memory, heaps and buffers made is gone with it.
        EXPECT_EQ(m_LiveAtStart, NSObject::LiveObjectCount());
        MetalScratchBuffer::SetClockForTests(nullptr);
        EngineTest::TearDown();
    }
    virtual MTLDeviceFacts Facts() const { return MTLDeviceFacts(); }
    virtual const char* SystemVersion() const { return "13.0"; }

    GfxDeviceMetal& device() { return m_Env->device(); }

    // A draw on the device's command buffer reading three float4 vertices at the offset of the buffer.
    void DrawReading(MTLBuffer* vertices, NSUInteger offset)
    {
        MTLCommandBuffer* commandBuffer = m_Env->context().GetCommandBuffer(true);
        MTLRenderCommandEncoder* encoder =
            commandBuffer->renderCommandEncoderWithDescriptor(MetalLayerEnv::Pass(m_Target));
        encoder->setRenderPipelineState(
            MakeMetalLayerTestPipeline(m_Env->layer().device(), m_Library.get(), MTLPixelFormatRGBA8Unorm));
        encoder->setVertexBuffer(vertices, offset, 0);
        encoder->setVertexBuffer(m_Uniforms, 0, 1);
        const float color[4] = {1, 0, 0, 1};
        encoder->setFragmentBytes(color, sizeof(color), 0);
        encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        encoder->endEncoding();
    }
    // The frame ends as the device ends it: its command buffer is committed and the frame index advances.
    void SubmitFrame() { device().SubmitPresentFrame(0); }

    // The digests of the vertex stream each draw read, in order.
    static std::vector<uint64_t> VertexDigests()
    {
        std::vector<uint64_t> digests;
        for (const MTLCommandDigest& command : MTLExecution::Digests())
            if (const MTLRangeDigest* range = command.Find("vertex layout", 0))
                digests.push_back(range->digest);
        return digests;
    }

    std::unique_ptr<MetalDeviceTestEnv> m_Env;
    StrongRef<MTLLibrary> m_Library;
    MTLTexture* m_Target = nullptr;
    MTLBuffer* m_Uniforms = nullptr;
    uint64_t m_LiveAtStart = 0;
};
