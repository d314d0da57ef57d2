// The heap pool: which heap a resource goes to, when heaps are released, and the aliasing of temporaries.

#include "Runtime/GfxDevice/metal/Tests/MetalMemoryTestFixture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Asks the pool of a fresh layer device for buffers and textures, then reads the pool's own heap
// lists, which are looked up by group, size class and use, to see where each landed and when its
// heap goes. Returned objects carry one reference that the test must drop, since the fixture
// compares the count of live objects at teardown. Heap age is measured on the global frame index,
// which the fixture resets to 0 and a test moves by storing to it. Submitting a frame is what
// makes temporaries aliasable.
constexpr NSUInteger kHeapMiB = 1u << 20;
// Groups: CPU cache mode + 2 × storage mode.
constexpr int kSharedGroup = 0;
// Private storage is mode 2 and the default cache mode is 0, so 0 + 2 × 2 = 4. Write-combined
// shared memory is 1 + 2 × 0 = 1.
constexpr int kPrivateGroup = 4;

class MetalHeapPoolTest : public MetalMemoryTest
{
protected:
    MetalHeapPool& pool() { return *device().GetHeapPool(); }
    // Takes over the reference the pool returns without adding one, so a result that is not kept
    // releases its buffer at the end of the statement.
    static StrongRef<MTLBuffer> Adopt(MTLBuffer* buffer) { return StrongRef<MTLBuffer>::Adopt(buffer); }
    static MTLTextureDescriptor* TextureDescriptor(NSUInteger size, MTLTextureUsage usage)
    {
        MTLTextureDescriptor* descriptor =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, size, size, false);
        descriptor->setUsage(usage);
        descriptor->setStorageMode(MTLStorageModePrivate);
        return descriptor;
    }
};

TEST_F(MetalHeapPoolTest, SizeClassesFollowTheResourceSize)
{
    struct Case
    {
        uint64_t size;
        int sizeClass;
    };
    // The sizes sit on both sides of the class limits, which are inclusive: 16384 is still class 0
    // and 16385 is class 1. 262145 is one byte over 256 KiB and so class 3; one byte over 64 MiB
    // falls into class 7.
    for (const Case& c : {Case{1, 0}, Case{16384, 0}, Case{16385, 1}, Case{65536, 1}, Case{262145, 3},
                          Case{4 * kHeapMiB, 4}, Case{64 * kHeapMiB, 6}, Case{64 * kHeapMiB + 1, 7}})
        EXPECT_EQ(c.sizeClass, MetalHeapPool::SizeClass(c.size)) << c.size;
    EXPECT_EQ(1 * kHeapMiB, MetalHeapPool::HeapSizeOfClass(0));
    // A class 4 heap holds three resources of the class's largest size, 4 MiB; a class 6 heap
    // holds two of 64 MiB.
    EXPECT_EQ(12 * kHeapMiB, MetalHeapPool::HeapSizeOfClass(4));
    EXPECT_EQ(128 * kHeapMiB, MetalHeapPool::HeapSizeOfClass(6));
}

TEST_F(MetalHeapPoolTest, BuffersGoToHeapsOfTheirGroupClassAndUse)
{
    struct Case
    {
        const char* name;
        NSUInteger length, options;
        bool temporary;
        int group, sizeClass, use;
        NSUInteger heapSize;
    };
    // Each case uses a list of its own, so heaps left by an earlier case cannot disturb the count.
    // 100000 bytes lie between 64 KiB and 256 KiB, hence class 2. Use 2 is for temporaries, use 0
    // for other buffers.
    const Case cases[] = {
        {"a small private temporary", 10000, MTLResourceStorageModePrivate, true, kPrivateGroup, 0, 2, kHeapMiB},
        {"managed storage is masked to shared", 10000, MTLResourceStorageModeManaged, false, kSharedGroup, 0, 0,
         kHeapMiB},
        {"write-combined shared", 100000, MTLResourceCPUCacheModeWriteCombined, false, kSharedGroup + 1, 2, 0,
         2 * kHeapMiB},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScratchAllocation allocation;
        StrongRef<MTLBuffer> first = Adopt(pool().AllocateBuffer(c.length, c.options, &allocation, c.temporary));
        // The allocation record is optional; null asks for the buffer alone.
        StrongRef<MTLBuffer> second = Adopt(pool().AllocateBuffer(c.length, c.options, nullptr, c.temporary));
        ASSERT_TRUE(first);
        ASSERT_TRUE(second);
        const MetalHeapPool::HeapList& heaps = pool().GetBufferHeaps(c.group, c.sizeClass, c.use);
        ASSERT_EQ(1u, heaps.size());
        EXPECT_EQ(c.heapSize, heaps[0].heap->size());
        // The second request of the frame fits the same heap.
        EXPECT_EQ(heaps[0].heap.get(), first->heap());
        EXPECT_EQ(heaps[0].heap.get(), second->heap());
        EXPECT_EQ(first.get(), allocation.buffer.get());
        EXPECT_EQ(uint32_t(c.length), allocation.size);
        EXPECT_EQ(uint64_t(first->storageMode()), allocation.storageMode);
        // Private storage has no address the CPU can use, so the CPU pointer is null for exactly
        // that mode.
        EXPECT_EQ(first->storageMode() == MTLStorageModePrivate, allocation.cpu == nullptr);
    }
}

TEST_F(MetalHeapPoolTest, AHugeBufferGetsAHeapOfItsOwnSizeReleasedByTheNextTrimOnceEmpty)
{
    const NSUInteger length = 70 * kHeapMiB;
    StrongRef<MTLBuffer> buffer = Adopt(pool().AllocateBuffer(length, 0, nullptr, false));
    ASSERT_TRUE(buffer);
    // The reference is to the pool's live list, so the later checks see what Trim does to it
    // without asking again. 70 MiB is over the 64 MiB limit of class 6, hence class 7.
    const MetalHeapPool::HeapList& heaps = pool().GetBufferHeaps(kSharedGroup, 7, 0);
    ASSERT_EQ(1u, heaps.size());
    // The heap takes the size the device reports for such a buffer, which may be more than its
    // length because of alignment.
    EXPECT_EQ(device().GetMTLDevice()->heapBufferSizeAndAlignWithLength(length, 0).size, heaps[0].heap->size());
    pool().Trim(false);
    EXPECT_EQ(1u, heaps.size());
    // Dropping the last reference empties the heap. The frame index stays 0 throughout, so the
    // next unforced trim releases it without any waiting time.
    buffer = StrongRef<MTLBuffer>();
    pool().Trim(false);
    EXPECT_TRUE(heaps.empty());
}

TEST_F(MetalHeapPoolTest, AnEmptyHeapOfASmallClassLivesSixtyFramesUnlessForced)
{
    // The result is not kept, so the buffer is gone at once and leaves an empty heap behind at
    // frame 0.
    Adopt(pool().AllocateBuffer(1000, 0, nullptr, false));
    const MetalHeapPool::HeapList& heaps = pool().GetBufferHeaps(kSharedGroup, 0, 0);
    ASSERT_EQ(1u, heaps.size());
    // The limit is exact: an age of 60 frames keeps the heap, 61 releases it.
    MetalFrameIndex.store(60);
    pool().Trim(false);
    EXPECT_EQ(1u, heaps.size());
    MetalFrameIndex.store(61);
    pool().Trim(false);
    EXPECT_TRUE(heaps.empty());
    Adopt(pool().AllocateBuffer(1000, 0, nullptr, false));
    // This heap was made at frame 61 and has age 0, so only the forced trim can explain its
    // release.
    pool().Trim(true);
    EXPECT_TRUE(heaps.empty());
}

TEST_F(MetalHeapPoolTest, ATextureHeapLivesWhileATextureMadeInItIsNotReportedReleased)
{
    // 64 × 64 texels of four bytes are 16384 bytes, the very top of class 0.
    StrongRef<MTLTexture> texture =
        StrongRef<MTLTexture>::Adopt(pool().AllocateTexture(TextureDescriptor(64, MTLTextureUsageRenderTarget), false));
    ASSERT_TRUE(texture);
    MTLHeap* heap = texture->heap();
    ASSERT_NE(nullptr, heap);
    // Render targets are use 1.
    ASSERT_EQ(1u, pool().GetTextureHeaps(kPrivateGroup, 0, 1).size());
    // An aliasable texture no longer counts in the heap's used size, though the object is still
    // alive. The used size alone would therefore call the heap empty, and the pool has to go by
    // its own count of textures.
    texture->makeAliasable();
    EXPECT_EQ(0u, heap->usedSize());
    pool().Trim(true);
    EXPECT_EQ(1u, pool().GetTextureHeaps(kPrivateGroup, 0, 1).size());
    EXPECT_EQ(1u, pool().GetTrackedTextureCount(heap));
    // The pool is told before the reference is dropped, while the pointer still names a live
    // texture.
    pool().ReleaseTexture(texture.get());
    texture = StrongRef<MTLTexture>();
    pool().Trim(true);
    EXPECT_TRUE(pool().GetTextureHeaps(kPrivateGroup, 0, 1).empty());
}

TEST_F(MetalHeapPoolTest, WithoutTheHeapCapabilityBuffersAreNoneAndTexturesComeFromTheDevice)
{
    GetGraphicsCaps().metal.hasHeaps = false;
    // Callers must be ready for null here and find memory elsewhere; textures need no such
    // fallback.
    EXPECT_EQ(nullptr, pool().AllocateBuffer(10000, 0, nullptr, true));
    StrongRef<MTLTexture> texture =
        StrongRef<MTLTexture>::Adopt(pool().AllocateTexture(TextureDescriptor(16, MTLTextureUsageShaderRead), true));
    ASSERT_TRUE(texture);
    EXPECT_EQ(nullptr, texture->heap());
    EXPECT_EQ(0u, pool().GetTemporaryCount());
}

TEST_F(MetalHeapPoolTest, TemporariesBecomeAliasableWhenTheFrameIsSubmitted)
{
    StrongRef<MTLBuffer> buffer =
        Adopt(pool().AllocateBuffer(256, MTLResourceStorageModeShared, nullptr, /*temporary*/ true));
    ASSERT_TRUE(buffer);
    // This frame may still draw with it.
    DrawReading(buffer.get(), 0);
    // Marking it earlier would let another resource take its memory while this frame's draws still
    // need it.
    EXPECT_FALSE(buffer->isAliasable());
    SubmitFrame();
    // Checked before the wait for the GPU: submission is what counts, not completion.
    EXPECT_TRUE(buffer->isAliasable());
    EXPECT_EQ(0u, pool().GetTemporaryCount());
    MTLExecution::WaitUntilIdle();
    // Takes the rules gathered so far and shows that the proper use broke none, so the rules read
    // at the end belong to the second draw.
    EXPECT_TRUE(m_Env->layer().TakeViolationRules().empty());
    // Binding it again in the next frame is the misuse the layer reports; the device never does it.
    DrawReading(buffer.get(), 0);
    SubmitFrame();
    const std::vector<MTLValidationRule> rules = m_Env->layer().TakeViolationRules();
    ASSERT_FALSE(rules.empty());
    EXPECT_EQ(MTLValidationRule::kAliasedResourceUsed, rules[0]);
}
} // namespace
