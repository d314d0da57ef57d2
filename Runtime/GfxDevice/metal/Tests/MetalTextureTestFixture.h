#pragma once
// The Metal device on a layer device for the texture tests: uploads through the device operations, the bytes a
// texture holds read back from the layer once its work ran, render encoders opened and ended on one colour
// target, and the layer's live objects counted back to their start once the device is gone.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalDeviceTestEnv.h"

#include <cstdint>
#include <memory>
#include <vector>

class MetalTextureTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        MetalFrameIndex.store(0);
        MetalCompletedFrameIndex.store(0);
        m_LiveAtStart = NSObject::LiveObjectCount();
        Start(MTLDeviceFacts());
    }
    void TearDown() override
    {
        Stop();
        // Every Metal object the device and its textures made is gone with it.
        EXPECT_EQ(m_LiveAtStart, NSObject::LiveObjectCount());
        EngineTest::TearDown();
    }
    void Start(const MTLDeviceFacts& facts)
    {
        Stop();
        m_Env = std::make_unique<MetalDeviceTestEnv>(facts);
        m_Target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target));
    }
    void Stop()
    {
        if (!m_Env)
            return;
        Device().FlushCommands();
        MTLExecution::WaitUntilIdle();
        m_Env.reset();
    }

    GfxDevice& Device() { return m_Env->gfx(); }
    GfxDeviceMetal& Metal() { return m_Env->device(); }
    TexturesMetal& Textures() { return Metal().GetTextures(); }
    MetalCommandContext& Context() { return m_Env->context(); }

    static TextureUploadDesc Desc(TextureFormat format, const void* data, int32_t width, int32_t height,
                                  int32_t mips = 1, bool sRGB = false)
    {
        TextureUploadDesc desc;
        desc.data = data;
        desc.width = width;
        desc.height = height;
        desc.format = TextureFormatToGraphicsFormat(format, sRGB);
        desc.mipCount = mips;
        return desc;
    }
    void Upload2D(TextureID id, TextureFormat format, const void* data, int32_t width, int32_t height,
                  int32_t mips = 1)
    {
        Device().UploadTexture2D(id, Desc(format, data, width, height, mips));
    }
    // 4 x 4 RGBA of one byte value.
    void UploadFilled(TextureID id, uint8_t value, int32_t edge = 4)
    {
        std::vector<uint8_t> bytes(size_t(edge) * edge * 4, value);
        Upload2D(id, 4, bytes.data(), edge, edge);
    }
    // One render encoder on the target, opened and ended, and the command buffer run.
    void RunRenderEncoder()
    {
        Context().EnsureRenderEncoder();
        Context().EndRenderEncoder();
        Context().CommitCommandBuffer(MetalCommandContext::kWaitCompleted);
    }
    // The bytes of a level and slice as the layer holds them, rows of the format's row size.
    static std::vector<uint8_t> Bytes(MTLTexture* texture, uint32_t level = 0, uint32_t slice = 0)
    {
        MTLExecution::WaitUntilIdle();
        const MTLSize size = texture->LevelSize(level);
        const NSUInteger rowBytes = texture->RegionRowBytes(size.width);
        const NSUInteger rows = texture->RegionRows(size.height);
        std::vector<uint8_t> bytes(rowBytes * rows * size.depth);
        texture->ReadRegion(MTLRegionMake3D(0, 0, 0, size.width, size.height, size.depth), level, slice,
                            bytes.data(), rowBytes, rowBytes * rows);
        return bytes;
    }

    std::unique_ptr<MetalDeviceTestEnv> m_Env;
    RenderSurfaceMetal* m_Target = nullptr;
    uint64_t m_LiveAtStart = 0;
};

// The same, and every case ends with no violation of the layer's validation.
class MetalValidatedTextureTest : public MetalTextureTest
{
protected:
    void SetUp() override
    {
        MetalTextureTest::SetUp();
        MTLValidation::Clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(0u, MTLValidation::Count()) << MTLValidation::Describe();
        MetalTextureTest::TearDown();
    }
};
