// The temporary render-texture and buffer pool on the OpenGL ES device: which requests it refuses, reuse of a
// released texture (one object, sampler settings reset, contents kept, read back from Mesa), ageing and
// clean-up, the delayed buffer ring, and stereo pairs taken from it.

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/StereoRenderTexture.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <string>

namespace
{
using rendertexturetest::Pixel;

// Gives each test a new global pool. It must be the global one, because StereoRenderTexture takes
// its textures from there without being handed a pool.
class RenderBufferManagerTest : public RenderTextureGLESTest
{
protected:
    void SetUp() override
    {
        RenderTextureGLESTest::SetUp();
        // A manager left by an earlier test would bring its textures and counters along, and the
        // tests rely on exact counts and on names such as "TempBuffer 1".
        ASSERT_EQ(nullptr, GetRenderBufferManagerPtr());
        InitializeRenderBufferManager();
    }
    void TearDown() override
    {
        // The pool's textures are destroyed before the base fixture takes down its own set-up.
        CleanupRenderBufferManager();
        RenderTextureGLESTest::TearDown();
    }
    RenderBufferManager& Pool() { return GetRenderBufferManager(); }
    // Depth format, colour format and the last argument are fixed, so two calls with equal
    // arguments ask for the same description and can share a released texture. The result is null
    // for a refused request.
    RenderTexture* Get(int32_t width, int32_t height, uint32_t requestFlags = 0, int32_t samples = 1)
    {
        return Pool().GetTempBuffer(width, height, kDepthFormat24Stencil, kFormatRGBA8_UNorm, requestFlags, samples, 0);
    }
    // Collections until the frame counter reaches the value.
    void CollectUntil(int32_t counter, int32_t maxAge = 15)
    {
        // Relies on GarbageCollect advancing the frame counter; if the counter has already reached
        // the value, nothing is collected.
        while (Pool().GetTextures().GetFrameCounter() < counter)
            Pool().GarbageCollect(maxAge);
    }
    // Looks the object up by its ID, because a pointer to a destroyed texture must not be
    // dereferenced. Tests therefore take the ID while the texture still exists.
    static bool Alive(InstanceID id) { return Object::IDToPointer(id) != nullptr; }
};

// For cube maps, 96 is refused for not being a power of two and 128x64 for not being square, while
// 128x128 is lent. A sample count of 0 is refused although the same 64x32 request with 1 sample
// succeeds.
TEST_F(RenderBufferManagerTest, ImpossibleRequestsGiveNullAndPossibleOnesTheirSize)
{
    const struct
    {
        int32_t width, height;
        uint32_t flags;
        int32_t samples;
        bool lent;
    } cases[] = {
        {0, 0, kRenderBufferCube, 1, false},
        {96, 96, kRenderBufferCube, 1, false},
        {128, 64, kRenderBufferCube, 1, false},
        {128, 128, kRenderBufferCube, 1, true},
        // No current camera: sizes relative to it cannot be had.
        {0, 0, 0, 1, false},
        {-2, -2, 0, 1, false},
        {256, 0, 0, 1, false},
        {64, 32, 0, 0, false},
        {64, 32, 0, 1, true},
    };
    for (const auto& c : cases)
    {
        RenderTexture* texture = Get(c.width, c.height, c.flags, c.samples);
        EXPECT_EQ(c.lent, texture != nullptr) << c.width << "x" << c.height << " flags " << c.flags;
        if (texture == nullptr)
            continue;
        EXPECT_EQ(c.width, texture->GetWidth());
        EXPECT_EQ(c.height, texture->GetHeight());
        EXPECT_EQ((c.flags & kRenderBufferCube) ? int32_t(kTexDimCube) : int32_t(kTexDim2D), texture->GetDimension());
        EXPECT_TRUE(texture->IsCreated());
        Pool().ReleaseTempBuffer(texture);
    }
    // The count covers creations, not textures out on loan, so releasing does not lower it. Of the
    // nine rows only the two lent ones created anything, and as their descriptions differ neither
    // reused the other's texture.
    EXPECT_EQ(2, Pool().GetTextures().GetCreatedCount());
}

TEST_F(RenderBufferManagerTest, AReleasedTextureIsLentOnceAgainWithItsSamplerReset)
{
    RenderTexture* first = Get(256, 256);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(std::string("TempBuffer 1 256x256"), first->GetName());
    EXPECT_EQ(125u, first->GetHideFlags());
    // Wrap, anisotropy and filter are changed before the release, so the checks below can only
    // pass if the pool resets them.
    first->SetWrapMode(0);
    first->SetAnisoLevel(5);
    first->GetSettings().m_FilterMode = 0;
    Pool().ReleaseTempBuffer(first);

    RenderTexture* again = Get(256, 256);
    EXPECT_EQ(first, again);
    const GLTextureSettings& settings = again->GetSettings();
    EXPECT_EQ(1, settings.m_WrapU);
    EXPECT_EQ(1, settings.m_WrapV);
    EXPECT_EQ(1, settings.m_WrapW);
    EXPECT_EQ(0, settings.m_Aniso);
    EXPECT_EQ(GLTextureSettings().m_FilterMode, settings.m_FilterMode);

    // The first texture is out on loan again, so an equal request has to create another; the
    // number in its name moves on to 2.
    RenderTexture* second = Get(256, 256);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::string("TempBuffer 2 256x256"), second->GetName());
    // Another description is another texture.
    RenderTexture* other = Get(256, 128);
    EXPECT_NE(first, other);
    // The three are the reused first texture, the second of equal size and the 256x128 one.
    EXPECT_EQ(3u, Pool().GetTextures().GetLentCount());
    EXPECT_EQ(0u, Pool().GetTextures().GetFreeCount());
}

// With the default maximum age of 15, a texture released at frame 100 is still there at 115 and
// gone at 116. The lent one is as old as the other but was never released, so age does not touch
// it.
TEST_F(RenderBufferManagerTest, FreeTexturesAgeOutAfterTheMaximumAgeAndLentOnesNever)
{
    RenderTexture* lent = Get(32, 32);
    RenderTexture* texture = Get(32, 32);
    ASSERT_NE(nullptr, texture);
    // IDs are taken now, because the pointers are useless once the pool has destroyed the
    // textures.
    const InstanceID id = texture->GetInstanceID(), lentID = lent->GetInstanceID();
    CollectUntil(100);
    Pool().ReleaseTempBuffer(texture);
    // Twice: still one free entry.
    Pool().ReleaseTempBuffer(texture);
    EXPECT_EQ(1u, Pool().GetTextures().GetFreeCount());
    CollectUntil(115);
    EXPECT_TRUE(Alive(id));
    EXPECT_EQ(1u, Pool().GetTextures().GetFreeCount());
    CollectUntil(116);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(0u, Pool().GetTextures().GetFreeCount());
    EXPECT_TRUE(Alive(lentID));
    // After a scene load every free texture goes at once.
    Pool().ReleaseTempBuffer(lent);
    Pool().GarbageCollect(0);
    EXPECT_FALSE(Alive(lentID));
}

// A texture made outside the pool produces one error and does not enter the free list. Releasing
// null is silent, which is why two calls leave a single log entry.
TEST_F(RenderBufferManagerTest, ReleasingATextureThePoolDidNotLendIsRefused)
{
    RenderTexture& own = New(16, 16);
    LogCapture log;
    Pool().ReleaseTempBuffer(&own);
    Pool().ReleaseTempBuffer(nullptr);
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ(1, log.Count("Attempting to release a non-temporary RenderTexture as a temporary texture."));
    EXPECT_EQ(0u, Pool().GetTextures().GetFreeCount());
}

TEST_F(RenderBufferManagerTest, ATextureItsUserDestroyedIsDroppedAndTheRequestMakesANewOne)
{
    RenderTexture* texture = Get(64, 64);
    ASSERT_NE(nullptr, texture);
    Pool().ReleaseTempBuffer(texture);
    // The pool still has a free entry for this texture; the next request has to notice that its
    // object is gone instead of lending it.
    DestroyObjectHighLevel(texture);
    RenderTexture* fresh = Get(64, 64);
    ASSERT_NE(nullptr, fresh);
    // The name proves that a new texture was made. Comparing pointers would not, since the
    // allocator may hand out the same address again.
    EXPECT_EQ(std::string("TempBuffer 2 64x64"), fresh->GetName());
    EXPECT_EQ(1u, Pool().GetTextures().GetLentCount());
    EXPECT_EQ(0u, Pool().GetTextures().GetFreeCount());
    // A lent texture destroyed by its user leaves an entry that the clean-up frees.
    DestroyObjectHighLevel(fresh);
    Pool().Cleanup();
    EXPECT_EQ(0u, Pool().GetTextures().GetLentCount());
}

// Cleanup does not wait for loans to come back: the lent texture is destroyed with the free one,
// so pointers from Get are invalid afterwards.
TEST_F(RenderBufferManagerTest, CleanupDestroysLentAndFreeTextures)
{
    RenderTexture* lent = Get(16, 16);
    RenderTexture* free = Get(16, 16);
    const InstanceID lentID = lent->GetInstanceID(), freeID = free->GetInstanceID();
    Pool().ReleaseTempBuffer(free);
    Pool().Cleanup();
    EXPECT_FALSE(Alive(lentID));
    EXPECT_FALSE(Alive(freeID));
    EXPECT_EQ(0u, Pool().GetTextures().GetLentCount());
    EXPECT_EQ(0u, Pool().GetTextures().GetFreeCount());
}

TEST_F(RenderBufferManagerTest, ATextureLentAgainInTheNextFrameKeepsWhatWasDrawnIntoIt)
{
    RenderTexture* texture = Get(16, 16);
    ASSERT_NE(nullptr, texture);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    Clear(0.0f, 1.0f, 0.0f, 1.0f);
    // The texture stops being the active target before it goes back to the pool.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    Pool().ReleaseTempBuffer(texture);
    // Runs the pool's per-frame work once between release and reuse; a texture free for so short a
    // time must survive it.
    RenderBufferManagerFrameMaintenance();

    RenderTexture* again = Get(16, 16);
    ASSERT_EQ(texture, again);
    EXPECT_EQ(1, Pool().GetTextures().GetCreatedCount());
    ASSERT_TRUE(RenderTexture::SetActive(again));
    // Reads (0, 15), (7, 8) and (15, 0), a diagonal from corner to corner.
    for (int32_t at : {0, 7, 15})
        EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(at, 15 - at)) << at;
    // Drawn on the back buffer as a texture too.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    // The back buffer is made black first, so green at (8, 8) can only come from the texture drawn
    // over it.
    Clear(0, 0, 0, 1);
    DrawTexture(again->GetTextureID(), 16, 16);
    EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(8, 8));
    Pool().ReleaseTempBuffer(again);
}

// A buffer released with delay 2 is not free after the first flush and becomes free with the
// second. Until then a request cannot receive it.
TEST_F(RenderBufferManagerTest, BuffersReleasedWithADelayAreLentAgainAfterThatManyFlushes)
{
    RenderBufferManager::Buffers& buffers = Pool().GetBuffers();
    GfxBuffer* delayed = buffers.GetTempBuffer(256, kGfxBufferTargetVertex, 16);
    ASSERT_NE(nullptr, delayed);
    EXPECT_EQ(256u, delayed->GetSize());
    EXPECT_EQ(16u, delayed->GetStride());
    buffers.ReleaseTempBuffer(delayed, 2);
    EXPECT_EQ(0u, buffers.GetFreeCount());
    buffers.FlushDelayedBuffers();
    EXPECT_EQ(0u, buffers.GetFreeCount());
    buffers.FlushDelayedBuffers();
    EXPECT_EQ(1u, buffers.GetFreeCount());
    // Another key is another buffer.
    GfxBuffer* other = buffers.GetTempBuffer(256, kGfxBufferTargetIndex, 2);
    // The index request comes while the vertex buffer is free, so it shows that a buffer with
    // another target and stride is not handed out in its place.
    EXPECT_NE(delayed, other);
    EXPECT_EQ(delayed, buffers.GetTempBuffer(256, kGfxBufferTargetVertex, 16));
    // With no delay at once.
    buffers.ReleaseTempBuffer(other, 0);
    // No flush lies between release and request; a delay of 0 bypasses the ring.
    EXPECT_EQ(other, buffers.GetTempBuffer(256, kGfxBufferTargetIndex, 2));
    buffers.ReleaseTempBuffer(other, 0);
    // One buffer is now free and the other waits in the ring, so the steps below start with both
    // kinds.
    buffers.ReleaseTempBuffer(delayed, 4);
    // Free buffers age like textures; the clean-up flushes the ring and deletes the rest.
    Pool().GarbageCollect(0);
    Pool().GarbageCollect(0);
    EXPECT_EQ(0u, buffers.GetFreeCount());
    buffers.Cleanup();
    EXPECT_EQ(0u, buffers.GetFreeCount());
}

// Usage 1 lends two textures, one per eye; with 0 and 2 both eyes get the same texture and one is
// lent. Release returns them, which keeps the lent count exact for the next round.
TEST_F(RenderBufferManagerTest, StereoPairsTakeOneTextureOrOnePerEye)
{
    RenderTextureDesc desc;
    desc.width = desc.height = 32;
    for (int32_t usage : {0, 1, 2})
    {
        desc.vrUsage = usage;
        StereoRenderTexture pair;
        EXPECT_TRUE(pair.IsEmpty());
        pair.Allocate(desc);
        ASSERT_FALSE(pair.IsEmpty()) << usage;
        RenderTexture* left = pair.GetTexture(0);
        RenderTexture* right = pair.GetTexture(1);
        EXPECT_EQ(usage == 1, left != right) << usage;
        EXPECT_EQ(usage == 1 ? 2u : 1u, Pool().GetTextures().GetLentCount()) << usage;
        pair.Release();
        EXPECT_TRUE(pair.IsEmpty());
        EXPECT_EQ(0u, Pool().GetTextures().GetLentCount()) << usage;
    }
}

// A second Allocate is reported and changes nothing: the left texture is the same and two textures
// are lent, not four. The first Release is silent and the second, on an empty pair, is reported.
TEST_F(RenderBufferManagerTest, StereoPairsReportMisuseAndReleaseWhenDestroyed)
{
    RenderTextureDesc desc;
    desc.width = desc.height = 32;
    desc.vrUsage = 1;
    LogCapture log;
    {
        StereoRenderTexture pair;
        pair.Allocate(desc);
        RenderTexture* left = pair.GetTexture(0);
        pair.Allocate(desc);
        EXPECT_EQ(1, log.Count("StereoRenderTexture already allocated."));
        EXPECT_EQ(left, pair.GetTexture(0));
        EXPECT_EQ(2u, Pool().GetTextures().GetLentCount());
        pair.Release();
        EXPECT_EQ(0, log.Count("Can't release a temp StereoRenderTexture that is not allocated."));
        pair.Release();
        EXPECT_EQ(1, log.Count("Can't release a temp StereoRenderTexture that is not allocated."));
        // Allocated once more and not released, so the destructor at the end of this block has
        // something to give back.
        pair.Allocate(desc);
    }
    // The destroyed pair gave both back.
    EXPECT_EQ(0u, Pool().GetTextures().GetLentCount());
    // Two and not four: the last Allocate took the textures that the earlier Release had returned.
    EXPECT_EQ(2u, Pool().GetTextures().GetFreeCount());
    // Drops the messages provoked above, so the final check sees only what the empty pair logs.
    log.Clear();
    {
        // Destroying a pair that was never allocated has to stay silent, unlike calling Release on
        // it.
        StereoRenderTexture empty;
    }
    EXPECT_TRUE(log.Entries().empty());
}
} // namespace
