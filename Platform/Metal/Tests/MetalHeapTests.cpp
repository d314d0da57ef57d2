// Heaps of the layer: the room resources take by the layer's rule, aliasing, and resources that a committed
// command buffer keeps alive.

#include "Platform/Metal/Tests/MetalLayerTestEnv.h"

#include <cstring>

namespace
{
TEST(MetalHeapTest, RoomFollowsTheLayersRule)
{
    MetalLayerEnv env;
    MTLDevice* device = env.device();
    struct Case
    {
        NSUInteger length, size, align;
    };
    // Lengths round up to a multiple of 256, and an empty buffer still takes one unit: 256 fits
    // exactly, while 257 needs 512.
    for (const Case& c : {Case{0, 256, 256}, Case{1, 256, 256}, Case{256, 256, 256}, Case{257, 512, 256}})
    {
        const MTLSizeAndAlign room = device->heapBufferSizeAndAlignWithLength(c.length, 0);
        EXPECT_EQ(c.size, room.size) << c.length;
        EXPECT_EQ(c.align, room.align) << c.length;
    }
    MTLTextureDescriptor* descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 64, 64, false);
    const MTLSizeAndAlign texture = device->heapTextureSizeAndAlignWithDescriptor(descriptor);
    // 64 * 64 pixels of 4 bytes are 16384, already a multiple of the 4096 alignment.
    EXPECT_EQ(16384u, texture.size);
    EXPECT_EQ(4096u, texture.align);

    MTLHeapDescriptor* heapDescriptor = Autorelease(MTLHeapDescriptor::Allocate());
    heapDescriptor->setSize(65536);
    heapDescriptor->setStorageMode(MTLStorageModeShared);
    // newHeapWithDescriptor hands over a reference, so Adopt takes it without retaining; a plain
    // StrongRef would leave one too many.
    StrongRef<MTLHeap> heap = StrongRef<MTLHeap>::Adopt(device->newHeapWithDescriptor(heapDescriptor));
    ASSERT_TRUE(heap);
    MTLBuffer* buffer = heap->newBufferWithLength(1000, 0);
    ASSERT_NE(nullptr, buffer);
    // 1000 bytes round up to 4 * 256 = 1024.
    EXPECT_EQ(1024u, heap->usedSize());
    EXPECT_EQ(65536u - 1024u, heap->maxAvailableSizeWithAlignment(256));
    buffer->makeAliasable();
    // The room returns at makeAliasable, while the buffer object still exists.
    EXPECT_EQ(0u, heap->usedSize());
    buffer->release();
    // The release must not give the same room back a second time, or the size would fall below
    // zero.
    EXPECT_EQ(0u, heap->usedSize());
}

TEST(MetalHeapTest, ABufferReleasedWhileACommittedCommandBufferReadsItKeepsItsBytesUntilItCompletes)
{
    MetalLayerEnv env;
    const float vertices[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    MTLBuffer* buffer = env.device()->newBufferWithBytes(vertices, sizeof(vertices), 0);
    // Kept now, because the test has given up its reference by the time the digest is compared.
    const uint64_t number = buffer->objectNumber();
    // Holds execution before the commit, so that the release below comes before the read. Without
    // Resume the wait would not end.
    MTLExecution::Hold();
    MTLExecution::ClearDigests();
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target());
    encoder->setVertexBuffer(buffer, 0, 0);
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->endEncoding();
    commandBuffer->commit();
    // The last reference outside the command buffer goes before the GPU ran: the read still sees the bytes
    // (a freed buffer would be a sanitizer finding here).
    buffer->release();
    MTLExecution::Resume();
    commandBuffer->waitUntilCompleted();
    const std::vector<MTLCommandDigest> digests = MTLExecution::Digests();
    // Earlier digests were cleared, so the single one left belongs to this draw.
    ASSERT_EQ(1u, digests.size());
    const MTLRangeDigest* read = digests[0].Find("vertex layout", 0);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(number, read->resource);
    // The digest covers all 48 bytes, 16 for each of the three vertices.
    EXPECT_EQ(MTLExecution::DigestBytes(vertices, sizeof(vertices)), read->digest);
}
} // namespace
