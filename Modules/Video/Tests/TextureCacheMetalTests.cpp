// The video texture cache's Metal form on our Metal layer: textures of the layer made from pixel buffers through
// the platform's Metal cache on the device's own Metal device, released oldest first on the main queue once the
// command buffer that was being filled when the release was asked for has completed; the cache itself goes last.

#include "Modules/Video/Public/Media/AVFoundation/TextureCache.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/MetalDeviceTestEnv.h"
#include "iOS/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
ios::CVPixelBufferRef SolidBuffer(uint32_t width, uint32_t height, uint8_t b, uint8_t g, uint8_t r)
{
    std::shared_ptr<ios::CVPixelBuffer> buffer;
    EXPECT_EQ(ios::kCVReturnSuccess, ios::CVPixelBufferCreate(width, height, ios::kCVPixelFormatType_32BGRA, &buffer));
    for (size_t i = 0; i + 3 < buffer->pixels.size(); i += 4)
    {
        buffer->pixels[i] = b;
        buffer->pixels[i + 1] = g;
        buffer->pixels[i + 2] = r;
        buffer->pixels[i + 3] = 255;
    }
    return buffer;
}

void TurnMainQueue()
{
    for (int i = 0; i < 4; ++i)
        ios::RunLoop::Main().RunOnce(0.0);
}

class TextureCacheMetalTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Env = std::make_unique<MetalDeviceTestEnv>();
        // The Metal device drives the engine from this thread, as the direct mode runs it.
        SetGfxDevice(&m_Env->gfx());
        SetRealGfxDevice(&m_Env->gfx());
        SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
    }
    void TearDown() override
    {
        MTLExecution::WaitUntilIdle();
        TurnMainQueue();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        m_Env.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<MetalDeviceTestEnv> m_Env;
};

TEST_F(TextureCacheMetalTest, TexturesGoOldestFirstOnceTheirCommandBufferCompletedAndTheCacheLast)
{
    const int32_t cachesBefore = TextureCache::CountLive();
    TextureCache* cache = CreateTextureCache(kGfxRendererMetal);
    ASSERT_NE(nullptr, cache);
    ASSERT_TRUE(cache->IsMetal());
    const ios::CVMetalTextureCacheRef& platform = static_cast<TextureCacheImp<true>*>(cache)->GetPlatformCache();
    ASSERT_NE(nullptr, platform);
    // The device's native device is the one the platform cache makes its textures on.
    EXPECT_EQ(m_Env->layer().device(), m_Env->gfx().GetNativeGfxDevice());
    EXPECT_EQ(m_Env->layer().device(), platform->GetDevice());

    std::weak_ptr<const ios::CVPixelBuffer> first, second;
    MTLExecution::Hold();
    // Work of the frame that samples the textures: the releases ride on its command buffer.
    ASSERT_NE(nullptr, m_Env->context().GetCommandBuffer(true));
    {
        ios::CVPixelBufferRef a = SolidBuffer(8, 4, 255, 0, 0), b = SolidBuffer(8, 4, 0, 0, 255);
        first = a;
        second = b;
        MTLTexture* one = static_cast<MTLTexture*>(cache->CreateTexture(std::move(a), 8, 4));
        ASSERT_NE(nullptr, one);
        EXPECT_EQ(MTLPixelFormatBGRA8Unorm, one->pixelFormat());
        uint8_t pixel[4] = {};
        ASSERT_TRUE(one->ReadRegion(MTLRegionMake2D(7, 3, 1, 1), 0, 0, pixel, 4, 4));
        EXPECT_EQ(255, pixel[0]) << "the buffer's bytes, blue first";
        EXPECT_EQ(0, pixel[2]);
        cache->ReleaseTexture(one);
        void* two = cache->CreateTexture(std::move(b), 8, 4);
        ASSERT_NE(nullptr, two);
        EXPECT_NE(static_cast<void*>(one), two);
        cache->ReleaseTexture(two);
    }
    cache->DestroyAfterGPU();
    m_Env->gfx().FlushCommands();
    TurnMainQueue();
    // The GPU has not run the command buffer yet: everything is still held.
    EXPECT_EQ(2u, cache->CountLiveTextures());
    EXPECT_FALSE(first.expired());
    EXPECT_FALSE(second.expired());
    EXPECT_EQ(cachesBefore + 1, TextureCache::CountLive());

    MTLExecution::Resume();
    MTLExecution::WaitUntilIdle();
    // Completed, but the releases run on the main queue only.
    EXPECT_FALSE(first.expired());
    TurnMainQueue();
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(cachesBefore, TextureCache::CountLive()) << "the cache itself went last";
}

TEST_F(TextureCacheMetalTest, AReleaseAskedForWithNothingEncodedRunsAtTheNextTurnOfTheMainQueue)
{
    TextureCache* cache = CreateTextureCache(kGfxRendererMetal);
    ASSERT_NE(nullptr, cache);
    std::weak_ptr<const ios::CVPixelBuffer> held;
    {
        ios::CVPixelBufferRef buffer = SolidBuffer(4, 4, 1, 2, 3);
        held = buffer;
        cache->ReleaseTexture(cache->CreateTexture(std::move(buffer), 4, 4));
    }
    EXPECT_FALSE(held.expired());
    TurnMainQueue();
    EXPECT_TRUE(held.expired());
    // A buffer of another size than asked for is refused and given back at once.
    {
        ios::CVPixelBufferRef buffer = SolidBuffer(4, 4, 1, 2, 3);
        held = buffer;
        EXPECT_EQ(nullptr, cache->CreateTexture(std::move(buffer), 8, 4));
    }
    EXPECT_TRUE(held.expired());
    cache->DestroyAfterGPU();
}
} // namespace
