// The dynamic vertex buffer's chunk protocol on a device without native quads, the per-thread shared buffers
// and the standalone per-frame buffers. The device keeps its buffers in memory, so what a chunk wrote and
// what each draw reads can be checked.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Tests/Support/MemoryBufferGfxDevice.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// GoogleTest builds a new fixture for each test, so every test gets its own device and its own
// record of draws.
class DynamicVBOTest : public testing::Test
{
protected:
    DynamicVBO& VBO() { return *m_Device.GetDynamicVBO(); }
    const DynamicVBOChunkDrawParams m_Params = {nullptr, 1, 1};
    MemoryBufferGfxDevice m_Device;
};
} // namespace

TEST_F(DynamicVBOTest, AnEmptyChunkSucceedsWithoutPointersAndDrawsNothing)
{
    // Both pointers start out non-null, so the null checks below prove that GetChunk overwrote
    // them.
    void* vertices = &m_Device;
    void* indices = &m_Device;
    EXPECT_TRUE(VBO().GetChunk(16, 0, 2, 0, kDynamicVBOTriangles, &vertices, &indices));
    EXPECT_EQ(nullptr, vertices);
    EXPECT_EQ(nullptr, indices);
    VBO().ReleaseChunk(0, 0);
    VBO().DrawChunk(m_Params);
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(DynamicVBOTest, QuadsWithoutIndicesBecomeTwoTrianglesEach)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(12, 8, 0, kDynamicVBOQuads, &vertices, &indices));
    ASSERT_NE(nullptr, vertices);
    VBO().ReleaseChunk(8, 0);
    EXPECT_EQ(kDynamicVBOTriangles, VBO().GetMode());
    // Eight vertices are two quads, and each quad takes six indices as two triangles: 8 / 4 * 6 =
    // 12.
    EXPECT_EQ(12u, VBO().GetIndexCount());
    VBO().DrawChunk(m_Params);
    ASSERT_EQ(1u, m_Device.draws.size());
    // Each quad splits along the diagonal from its first vertex, so 0 1 2 3 gives 0 1 2 and 0 2 3;
    // the second quad is the same pattern shifted by 4.
    EXPECT_EQ(std::vector<uint32_t>({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), m_Device.draws[0].indices);
    EXPECT_EQ(0u, m_Device.draws[0].ranges[0].topology);
    EXPECT_EQ(8u, m_Device.draws[0].ranges[0].vertexCount);
}

TEST_F(DynamicVBOTest, CallerQuadIndicesBeyondTheLimitAreDropped)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    // Four vertices are enough for 20000 indices because every quad written below uses the same
    // four.
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(12, 4, 20000, kDynamicVBOQuads, &vertices, &indices));
    ASSERT_NE(nullptr, indices);
    uint16_t* quadIndices = static_cast<uint16_t*>(indices);
    // Writes 3, 2, 1, 0 over and over. The reversed order shows that the caller's own indices are
    // converted, since generated ones would start 0, 1, 2.
    for (uint32_t i = 0; i < 20000; ++i)
        quadIndices[i] = uint16_t(3 - i % 4);
    VBO().ReleaseChunk(4, 20000);
    // 20000 indices describe 5000 quads, but only 4096 are kept, giving 24576 triangle indices;
    // the last 904 quads are left out without failing the chunk.
    EXPECT_EQ(4096u * 6, VBO().GetIndexCount());
    VBO().DrawChunk(m_Params);
    ASSERT_EQ(1u, m_Device.draws.size());
    const std::vector<uint32_t>& drawn = m_Device.draws[0].indices;
    ASSERT_EQ(4096u * 6, drawn.size());
    // Quad (3, 2, 1, 0) becomes 3 2 1 3 1 0.
    EXPECT_EQ(std::vector<uint32_t>({3, 2, 1, 3, 1, 0}), std::vector<uint32_t>(drawn.begin(), drawn.begin() + 6));
}

TEST_F(DynamicVBOTest, ManyQuadVerticesDrawInBatchesOfOneIndexBlock)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(12, 40000, 0, kDynamicVBOQuads, &vertices, &indices));
    VBO().ReleaseChunk(40000, 0);
    VBO().DrawChunk(m_Params);
    ASSERT_EQ(3u, m_Device.draws.size());
    // Pairs of vertex count and base vertex. One index block covers 4096 quads, or 16384 vertices,
    // so 40000 vertices split into 16384, 16384 and the remaining 7232. The base vertex moves on
    // by 16384 each time, which lets every batch reuse the same 16-bit indices.
    const uint32_t expected[3][2] = {{16384, 0}, {16384, 16384}, {7232, 32768}};
    for (int i = 0; i < 3; ++i)
    {
        const DrawRange& range = m_Device.draws[i].ranges[0];
        EXPECT_EQ(expected[i][0], range.vertexCount);
        EXPECT_EQ(expected[i][1], range.baseVertex);
        // A full batch has 16384 / 4 * 6 = 24576 indices, the last one 7232 / 4 * 6 = 10848.
        EXPECT_EQ(expected[i][0] / 4 * 6, range.indexCount);
        EXPECT_EQ(0u, range.firstIndexByte) << "every batch starts at the block's first index";
    }
}

TEST_F(DynamicVBOTest, ThirtyTwoBitQuadIndicesAndRefusedWritesFail)
{
    void* vertices = &m_Device;
    void* indices = &m_Device;
    // The third argument is the index size in bytes, so 4 asks for 32-bit indices, which quads do
    // not accept.
    EXPECT_FALSE(VBO().GetChunk(12, 4, 4, 6, kDynamicVBOQuads, &vertices, &indices));
    EXPECT_EQ(nullptr, vertices);
    // A failed request leaves no chunk open, so the next GetChunk needs no ReleaseChunk before it.
    EXPECT_EQ(kDynamicVBONoChunk, VBO().GetMode());
    m_Device.refuseWrites = true;
    // Triangles with 16-bit indices are a valid request, as other tests here show, so the refused
    // write is the only reason left for this failure.
    EXPECT_FALSE(VBO().GetChunkWith16BitIndices(12, 4, 6, kDynamicVBOTriangles, &vertices, &indices));
    EXPECT_EQ(nullptr, vertices);
    EXPECT_EQ(nullptr, indices);
    EXPECT_EQ(kDynamicVBONoChunk, VBO().GetMode());
}

TEST_F(DynamicVBOTest, IndexedChunksDrawTheWrittenIndicesAndTheDeviceRestartsEachChunk)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(12, 3, 3, kDynamicVBOTriangles, &vertices, &indices));
    // Descending indices differ from the plain 0, 1, 2 order, so the draw can only match if it
    // read what was written here.
    const uint16_t written[3] = {2, 1, 0};
    std::memcpy(indices, written, sizeof(written));
    VBO().ReleaseChunk(3, 3);
    VBO().DrawChunk(m_Params);
    ASSERT_EQ(1u, m_Device.draws.size());
    EXPECT_EQ(std::vector<uint32_t>({2, 1, 0}), m_Device.draws[0].indices);
    // An OpenGL ES device has no append feature: every chunk starts at byte 0.
    EXPECT_EQ(1, GetDynamicBufferMode());
    // The stride changes from 12 to 20 bytes, and the second chunk is still expected at offset 0
    // although the first one came before it.
    ASSERT_TRUE(VBO().GetChunkWith16BitIndices(20, 3, 3, kDynamicVBOTriangles, &vertices, &indices));
    EXPECT_EQ(0u, GetDynamicBufferOffset(VBO().GetVertexHandle()));
    VBO().ReleaseChunk(3, 0);
    // Indices were asked for but none written: nothing to draw.
    VBO().DrawChunk(m_Params);
    // The device's list of draws grows over the whole test, so a count still at 1 means the second
    // DrawChunk added nothing.
    EXPECT_EQ(1u, m_Device.draws.size());
}

TEST_F(DynamicVBOTest, SharedBuffersAreSizedForTheFirstRequestOfAFreshThread)
{
    uint32_t sizes[2] = {};
    // The shared buffers belong to the calling thread, and its first request sets their size. A
    // new thread therefore starts without any, whatever the test's own thread has done. Joining
    // before the next step also makes the sizes readable here.
    std::thread([&]
                {
                    m_Device.ReserveDynamicBuffer(kDynamicBufferVertex, 2 * 1024 * 1024, 1);
                    sizes[0] = GetThreadDynamicBufferSize(kDynamicBufferVertex);
                })
        .join();
    std::thread([&]
                {
                    // One byte over 1 MiB goes up to the next 64 KiB step, 1048577 to 1114112,
                    // while the exact 2 MiB of the other thread stays as it is.
                    m_Device.ReserveDynamicBuffer(kDynamicBufferVertex, 1024 * 1024 + 1, 1);
                    sizes[1] = GetThreadDynamicBufferSize(kDynamicBufferVertex);
                    // A larger request later replaces the buffer rather than fail.
                    m_Device.ReserveDynamicBuffer(kDynamicBufferVertex, 3 * 1024 * 1024, 1);
                    EXPECT_EQ(3u * 1024 * 1024, GetThreadDynamicBufferSize(kDynamicBufferVertex));
                    m_Device.ReserveDynamicBuffer(kDynamicBufferIndex, 10, 2);
                    // Ten indices of two bytes need only 20 bytes, yet the index buffer is
                    // expected to hold 128 KiB.
                    EXPECT_EQ(0x20000u, GetThreadDynamicBufferSize(kDynamicBufferIndex));
                })
        .join();
    EXPECT_EQ(2u * 1024 * 1024, sizes[0]);
    EXPECT_EQ(1024u * 1024 + 64 * 1024, sizes[1]);
    // The threads are gone; their buffers are the device's until it releases them.
    const int before = m_Device.deletedBuffers;
    VBO().ReleaseAllThreadBuffers();
    // The three are the first thread's vertex buffer and the second thread's 3 MiB vertex buffer
    // and index buffer. The one replaced by the 3 MiB buffer is not among them.
    EXPECT_EQ(before + 3, m_Device.deletedBuffers);
}

TEST_F(DynamicVBOTest, StandaloneBuffersAreRecycledAtTheEndOfTheFrame)
{
    const DynamicBufferHandle first = AcquireStandaloneDynamicBuffer(m_Device, kDynamicBufferVertex, 100);
    ASSERT_NE(nullptr, first.buffer);
    EXPECT_EQ(1, first.standalone);
    // A request for 100 bytes is served with a 64 KiB buffer.
    EXPECT_EQ(0x10000u, first.buffer->GetSize());
    EXPECT_EQ(0u, GetDynamicBufferOffset(first));
    const DynamicBufferHandle second = AcquireStandaloneDynamicBuffer(m_Device, kDynamicBufferVertex, 100);
    EXPECT_NE(first.buffer, second.buffer) << "a buffer serves one user per frame";
    // Stands in for the end of a frame: both buffers become free for reuse but stay alive on the
    // device.
    RecycleStandaloneDynamicBuffers();
    const int created = m_Device.createdBuffers;
    // Exactly 64 KiB still fits a recycled buffer, so nothing new is created. Which of the two
    // comes back is left open by the check below.
    const DynamicBufferHandle next = AcquireStandaloneDynamicBuffer(m_Device, kDynamicBufferVertex, 0x10000);
    EXPECT_TRUE(next.buffer == first.buffer || next.buffer == second.buffer);
    EXPECT_EQ(created, m_Device.createdBuffers);
    // Too small a free buffer is replaced.
    RecycleStandaloneDynamicBuffers();
    const DynamicBufferHandle larger = AcquireStandaloneDynamicBuffer(m_Device, kDynamicBufferVertex, 0x10001);
    // One byte more than 64 KiB takes the size to the next step, 128 KiB.
    EXPECT_EQ(0x20000u, larger.buffer->GetSize());
    const int deleted = m_Device.deletedBuffers;
    ReleaseStandaloneDynamicBuffers(m_Device);
    // Two buffers remain, the 128 KiB one and the free 64 KiB one it did not replace. The count is
    // read after the replacement, so the buffer that made way is not included.
    EXPECT_EQ(deleted + 2, m_Device.deletedBuffers);
}
