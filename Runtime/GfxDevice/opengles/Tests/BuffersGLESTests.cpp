/*
 * Tests GL buffers at three heights: the manager that pools them, BufferGLES with its writes and
 * updates, and the list of constant buffers. A released buffer goes to the pool at once if the GPU
 * is done with it, and otherwise waits as pending while AdvanceFrame moves the frame count on.
 * MarkUsed is what ties a buffer to the current frame, so tests call it to imitate a draw. Most
 * turn fences off, which makes completion depend on the frame count alone. Results are read back
 * through a mapping.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class BuffersGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        LogCapture quiet;
        m_Api.Init(kContextLevelES32);
        m_Api.ResetState(m_Context.Record());
    }
    // Runs after the test's locals are gone and before the members are destroyed, so the shared
    // manager deletes its buffers while the context still exists. It also gives the next test an
    // empty manager.
    void TearDown() override { DestroyBufferManagerGLES(); }

    // The buffer's contents, read through a mapping.
    std::vector<uint8_t> Contents(const DataBufferGLES& buffer)
    {
        std::vector<uint8_t> bytes(size_t(buffer.GetSize()));
        // Maps through the copy-write target, which leaves the vertex, index and uniform bindings
        // under test alone.
        const void* p =
            m_Api.MapBufferRange(buffer.GetName(), kBufferKindCopyWrite, 0, int64_t(bytes.size()), GL_MAP_READ_BIT);
        EXPECT_NE(nullptr, p);
        // The expectation above does not stop the test, so a failed mapping must not be copied
        // from. The result is then all zeros.
        if (p != nullptr)
            std::memcpy(bytes.data(), p, bytes.size());
        m_Api.UnmapBuffer(buffer.GetName(), kBufferKindCopyWrite);
        return bytes;
    }

    GLTestContext m_Context;
    ApiGLES m_Api;
};
} // namespace

TEST_F(BuffersGLESTest, PoolReusesBuffersWithinTheFitLimit)
{
    struct Case
    {
        uint32_t usage;
        uint64_t pooled, requested;
        bool reused;
    };
    // Static vertex buffers may be up to half as large again as the request: 150 serves 100, 151
    // does not. Small requests accept up to 64 bytes, so 64 serves 10 although 1.5 * 10 is 15. The
    // dynamic cases need the exact size: 12 does not serve 10.
    const Case cases[] = {
        {kDataBufferStaticVertex, 150, 100, true},  {kDataBufferStaticVertex, 151, 100, false},
        {kDataBufferStaticVertex, 64, 10, true},    {kDataBufferStaticVertex, 65, 10, false},
        {kDataBufferDynamicVertex, 12, 10, false},  {kDataBufferDynamicVertex, 10, 10, true},
        {kDataBufferDynamicIndex, 101, 100, false}, {kDataBufferCompute, 100, 100, true},
    };
    for (const Case& c : cases)
    {
        // A new manager for each case starts with an empty pool, so the buffer released below is
        // the one candidate.
        BufferManagerGLES manager(m_Api);
        DataBufferGLES* pooled = manager.AcquireBuffer(c.pooled, c.usage, false);
        // The buffer was never marked used, so it skips the pending list and is pooled at once.
        manager.ReleaseBuffer(pooled);
        ASSERT_EQ(1u, manager.GetPooledCount(c.usage));
        DataBufferGLES* got = manager.AcquireBuffer(c.requested, c.usage, false);
        EXPECT_EQ(c.reused, got == pooled) << c.usage << ": " << c.pooled << " for " << c.requested;
        if (!c.reused)
        {
            // New static vertex buffers are at least 64 bytes, so the request for 10 gets 64,
            // while the one for 100 keeps its size.
            EXPECT_EQ(c.usage == kDataBufferStaticVertex ? std::max<uint64_t>(c.requested, 64) : c.requested,
                      got->GetSize());
        }
        manager.ReleaseBuffer(got);
    }
}

TEST_F(BuffersGLESTest, BufferUsedThisFrameWaitsForTheGPU)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    for (bool fences : {false, true})
    {
        caps.gles.hasFenceSync = fences;
        BufferManagerGLES manager(m_Api);
        DataBufferGLES* buffer = manager.AcquireBuffer(256, kDataBufferStaticVertex, false);
        buffer->Upload(0, 256, std::vector<uint8_t>(256, 1).data());
        // Without this mark the release below would pool the buffer straight away and nothing
        // would be pending.
        buffer->MarkUsed();
        manager.ReleaseBuffer(buffer);
        EXPECT_EQ(1u, manager.GetPendingCount());
        int frames = 0;
        // The limit of 10 ends the loop if the buffer never becomes free, and the frame check then
        // fails.
        while (manager.GetPendingCount() != 0 && frames < 10)
        {
            // The GPU is idle before each step, so the frames counted come from the manager's own
            // bookkeeping and not from the speed of the driver.
            m_Api.gl.glFinish();
            manager.AdvanceFrame();
            ++frames;
        }
        // Without fences the completed frame trails by four; a finished fence is seen one frame later.
        EXPECT_EQ(fences ? 2 : 4, frames) << "fences " << fences;
        // Once it is free the buffer moves to the pool for reuse and is not deleted.
        EXPECT_EQ(1u, manager.GetPooledCount(kDataBufferStaticVertex));
    }
}

TEST_F(BuffersGLESTest, IdleBuffersAreCollectedBySizeAndAge)
{
    GetGraphicsCaps().gles.hasFenceSync = false;
    BufferManagerGLES manager(m_Api);
    DataBufferGLES* older = manager.AcquireBuffer(1000, kDataBufferStaticVertex, false);
    DataBufferGLES* newer = manager.AcquireBuffer(1000, kDataBufferStaticVertex, false);
    // The two marks fall in frames 11 and 12. In frame 69 the buffers have been idle for 58 and 57
    // frames and both stay. In frame 70 the older reaches 59 and goes.
    while (manager.GetFrame() < 11)
        manager.AdvanceFrame();
    older->MarkUsed();
    manager.AdvanceFrame();
    newer->MarkUsed();
    manager.ReleaseBuffer(older);
    manager.ReleaseBuffer(newer);
    while (manager.GetFrame() < 69)
        manager.AdvanceFrame();
    EXPECT_EQ(2u, manager.GetPooledCount(kDataBufferStaticVertex));
    manager.AdvanceFrame(); // frame 70: 59 idle frames go, 58 stay
    ASSERT_EQ(1u, manager.GetPooledCount(kDataBufferStaticVertex));
    // Asking for the same size returns the survivor, which shows that the older one was collected.
    EXPECT_EQ(newer, manager.AcquireBuffer(1000, kDataBufferStaticVertex, false));
    manager.ReleaseBuffer(newer);
}

TEST_F(BuffersGLESTest, StagedWriteUploadsItsRangeAndRefusesOverruns)
{
    // Without range mapping, BeginWrite hands out staging memory and EndWrite uploads from it.
    GetGraphicsCaps().gles.hasMapBufferRange = false;
    GfxBufferDesc desc;
    desc.size = 512;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    BufferGLES buffer(desc);
    buffer.Initialize(std::vector<uint8_t>(512, 0).data());

    uint8_t* p = static_cast<uint8_t*>(buffer.BeginWrite(256, 64));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 64; ++i)
        p[i] = uint8_t(i + 1);
    std::memset(p + 64, 0xEE, 32); // staged, but past the bytes reported written
    buffer.EndWrite(64);
    const std::vector<uint8_t> contents = Contents(*buffer.GetDataBuffer());
    // The write covers bytes 256 to 319 with 1 to 64, so byte i holds i - 255. The other bytes
    // keep their initial 0, including those from 320 on, where 0xEE was staged.
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ(i >= 256 && i < 320 ? uint8_t(i - 255) : 0, contents[size_t(i)]) << i;

    LogCapture log;
    // 500 + 64 = 564 runs past the 512 bytes, so the write is refused before it starts.
    EXPECT_EQ(nullptr, buffer.BeginWrite(500, 64));
    ASSERT_NE(nullptr, buffer.BeginWrite(256, 0));
    // The start was valid, but 256 + 300 = 556 is past the end. EndWrite checks the size again,
    // logs the same message and uploads nothing.
    buffer.EndWrite(300);
    EXPECT_EQ(2, log.Count("Illegal offset/size in BeginBufferWrite()"));
    EXPECT_EQ(contents, Contents(*buffer.GetDataBuffer()));
}

TEST_F(BuffersGLESTest, UpdateOrphansABufferTheGPUStillReads)
{
    // With no fences and no AdvanceFrame in this test, a marked buffer counts as in use to the
    // end.
    GetGraphicsCaps().gles.hasFenceSync = false;
    GfxBufferDesc desc;
    desc.size = 128;
    desc.target = kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsageDynamic;
    BufferGLES buffer(desc);
    EXPECT_EQ(uint32_t(kDataBufferDynamicIndex), buffer.GetUsageKind());
    const std::vector<uint8_t> first(128, 1), second(128, 2);
    buffer.Initialize(first.data());
    // The pointer stays usable after Update, because the manager keeps the replaced buffer as
    // pending.
    DataBufferGLES* old = buffer.GetDataBuffer();
    old->MarkUsed();
    buffer.Update(second.data());
    EXPECT_NE(old, buffer.GetDataBuffer());
    // The old contents must survive, since draws already sent may still read them. Writing in
    // place would change what those draws see.
    EXPECT_EQ(first, Contents(*old));
    EXPECT_EQ(second, Contents(*buffer.GetDataBuffer()));
    EXPECT_EQ(1u, GetBufferManagerGLES().GetPendingCount());
    // Not in use: updated in place.
    DataBufferGLES* current = buffer.GetDataBuffer();
    buffer.UpdateRange(first.data(), 0, 0);
    EXPECT_EQ(current, buffer.GetDataBuffer());
}

TEST_F(BuffersGLESTest, UsageKindsFollowTargetAndMode)
{
    struct Case
    {
        uint32_t target, mode, expected;
    };
    // The same mode can mean different kinds: 3 gives a copy buffer for vertices and a dynamic one
    // for indices. A buffer with both targets counts as an index buffer, and a structured one as
    // compute.
    const Case cases[] = {
        {kGfxBufferTargetVertex, 0, kDataBufferStaticVertex},
        {kGfxBufferTargetVertex, 3, kDataBufferCopyVertex},
        {kGfxBufferTargetVertex, 7, kDataBufferDynamicVertex},
        {kGfxBufferTargetIndex, 3, kDataBufferDynamicIndex},
        {kGfxBufferTargetIndex | kGfxBufferTargetVertex, 2, kDataBufferStreamIndex},
        {kGfxBufferTargetConstant, 0, kDataBufferStaticConstant},
        {kGfxBufferTargetConstant, 4, kDataBufferDynamicConstant},
        {kGfxBufferTargetStructured, 1, kDataBufferCompute},
    };
    for (const Case& c : cases)
    {
        GfxBufferDesc desc;
        desc.target = c.target;
        desc.usage = c.mode;
        EXPECT_EQ(c.expected, DataBufferUsageOf(desc)) << c.target << "/" << c.mode;
    }
}

TEST_F(BuffersGLESTest, ConstantBuffersUploadOnlyChangedContents)
{
    ConstantBufferListGLES list;
    const float values[4] = {1, 2, 3, 4};
    const int index = list.FindOrAdd(ConstantBufferListGLES::MakeKey(16, 7), values, 16);
    EXPECT_EQ(index, list.Find(ConstantBufferListGLES::MakeKey(16, 7)));
    // The size is part of the key, so 32 with the same second value is another record and is not
    // found.
    EXPECT_EQ(-1, list.Find(ConstantBufferListGLES::MakeKey(32, 7)));
    list.SetBindingSlot(index, 3);
    list.Apply(2, false);
    EXPECT_FALSE(list.IsDirty(index));
    GLint bound = 0;
    // Asks GL itself for the buffer at slot 3, so the check does not rest on the list's own record
    // of the binding.
    m_Api.gl.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
    EXPECT_EQ(GLint(list.GetDataBuffer(index)->GetName()), bound);
    const std::vector<uint8_t> uploaded = Contents(*list.GetDataBuffer(index));
    EXPECT_EQ(0, std::memcmp(values, uploaded.data(), 16));

    const float same = 3;
    // Offset 8 is the third float, which already holds 3. Write compares before it marks the
    // record dirty, so an equal value costs no upload.
    list.Write(index, 8, &same, 4);
    EXPECT_FALSE(list.IsDirty(index));
    // 14 + 4 = 18 is past the 16 bytes of the record.
    list.Write(index, 14, &same, 4); // past the end: ignored
    EXPECT_FALSE(list.IsDirty(index));
    const float other = 9;
    list.Write(index, 8, &other, 4);
    EXPECT_TRUE(list.IsDirty(index));
    // Moving a record's binding onto itself leaves the record without a slot.
    list.MoveBinding(index, index);
    EXPECT_EQ(-1, list.GetBindingSlot(index));
}

// Every draw marks the list's bound buffers used; within a frame the marks after the first change nothing,
// unless a record was bound, moved or given a new buffer since.
TEST_F(BuffersGLESTest, ConstantBuffersMarkEachBoundBufferUsedInEveryFrame)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // In-use state then depends on frame numbers alone, so the checks below do not depend on how
    // fast the GPU is.
    caps.gles.hasFenceSync = false;
    BufferManagerGLES& manager = GetBufferManagerGLES();
    ConstantBufferListGLES list;
    const float values[4] = {1, 2, 3, 4};
    const int a = list.FindOrAdd(ConstantBufferListGLES::MakeKey(16, 1), values, 16);
    const int b = list.FindOrAdd(ConstantBufferListGLES::MakeKey(16, 2), values, 16);
    list.SetBindingSlot(a, 0);
    list.Apply(2, false);
    list.MarkUsed();
    EXPECT_TRUE(list.GetDataBuffer(a)->IsInUseByGPU());
    // The second record has contents but no slot, so no draw can read it and the mark passes it
    // by.
    EXPECT_FALSE(list.GetDataBuffer(b)->IsInUseByGPU());

    // Bound later in the same frame: the next mark reaches it.
    list.SetBindingSlot(b, 1);
    list.MarkUsed();
    EXPECT_TRUE(list.GetDataBuffer(b)->IsInUseByGPU());

    // Changed while the GPU may read it: the upload goes to a new buffer, which the next mark reaches.
    const DataBufferGLES* before = list.GetDataBuffer(a);
    const float other = 9;
    list.Write(a, 0, &other, 4);
    list.Apply(2, false);
    ASSERT_NE(before, list.GetDataBuffer(a));
    // The replacement is free until a draw uses it: Apply uploads and binds, but does not mark.
    EXPECT_FALSE(list.GetDataBuffer(a)->IsInUseByGPU());
    list.MarkUsed();
    EXPECT_TRUE(list.GetDataBuffer(a)->IsInUseByGPU());

    // Once the frames that used them are complete they are free, until a mark in a later frame.
    for (int i = 0; i < 6; ++i)
        manager.AdvanceFrame();
    EXPECT_FALSE(list.GetDataBuffer(a)->IsInUseByGPU());
    EXPECT_FALSE(list.GetDataBuffer(b)->IsInUseByGPU());
    // The slots have not changed since the last mark, so the new frame alone must be enough to
    // mark both buffers again.
    list.MarkUsed();
    EXPECT_TRUE(list.GetDataBuffer(a)->IsInUseByGPU());
    EXPECT_TRUE(list.GetDataBuffer(b)->IsInUseByGPU());
    list.Clear();
}

// Every draw applies the list: again with nothing changed it sends nothing; a binding changed behind it, or a
// record written, is applied again.
TEST_F(BuffersGLESTest, ConstantBuffersApplyAgainOnlyWhatChanged)
{
    ConstantBufferListGLES list;
    const float values[4] = {1, 2, 3, 4};
    const int index = list.FindOrAdd(ConstantBufferListGLES::MakeKey(16, 5), values, 16);
    list.SetBindingSlot(index, 2);
    list.Apply(2, false);
    // Reads slot 2 from GL each time it is called, so later checks see the present binding.
    const auto bound = [this]
    {
        GLint name = 0;
        m_Api.gl.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 2, &name);
        return name;
    };
    EXPECT_EQ(GLint(list.GetDataBuffer(index)->GetName()), bound());
    {
        // Created after the first Apply, whose upload and bind are not to be counted.
        GLCallCounter counter(m_Api);
        list.Apply(2, false);
        list.Apply(2, true);
        EXPECT_EQ(0, counter.Total());
    }

    // Another buffer bound to the slot in between: the list's goes back.
    DataBufferGLES* other = GetBufferManagerGLES().AcquireBuffer(16, kDataBufferDynamicConstant, false);
    // The bind goes through m_Api and not through the raw entry point, so the API knows of the
    // change.
    m_Api.BindUniformBuffer(2, other->GetName());
    list.Apply(2, false);
    EXPECT_EQ(GLint(list.GetDataBuffer(index)->GetName()), bound());
    GetBufferManagerGLES().ReleaseBuffer(other);

    const float written[4] = {5, 6, 7, 8};
    // The slot stays the same, so a dirty record alone must be enough for the next Apply to
    // upload.
    list.Write(index, 0, written, 16);
    list.Apply(2, false);
    EXPECT_FALSE(list.IsDirty(index));
    const std::vector<uint8_t> uploaded = Contents(*list.GetDataBuffer(index));
    EXPECT_EQ(0, std::memcmp(written, uploaded.data(), 16));
    list.Clear();
}
