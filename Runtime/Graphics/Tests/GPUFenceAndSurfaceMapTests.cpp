// The GPU fence pool (records passing, waiting, recycled to their free lists) and the render-surface map.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// Fences pass once the device reports their handle at or below its completed value.
class FenceDevice : public RecordingGfxDevice
{
public:
    // Forwarding to the recording base logs the call, which is what lets the tests count polls.
    // Its answer is dropped, and the comparison with completed decides instead.
    bool HasGPUFencePassed(uint64_t handle) override
    {
        RecordingGfxDevice::HasGPUFencePassed(handle);
        return handle <= completed;
    }
    // Starts at zero, so a fence given a handle above zero stays pending until the test raises
    // this value. With completed at 5, handle 5 passes and 6 does not.
    uint64_t completed = 0;
};

class GPUFencePoolTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The previous device is remembered before it is replaced, and the pool is created with
        // the recording device already installed. TearDown runs in reverse, so the pool is
        // destroyed while m_Device is still the real device.
        m_PreviousReal = GetUncheckedRealGfxDevice();
        SetRealGfxDevice(&m_Device);
        CreateGPUFenceList();
    }
    void TearDown() override
    {
        DestroyGPUFenceList();
        SetRealGfxDevice(m_PreviousReal);
        EngineTest::TearDown();
    }
    FenceDevice m_Device;
    GfxDevice* m_PreviousReal = nullptr;
};

TEST_F(GPUFencePoolTest, APassedFenceReturnsToItsListOnceReleased)
{
    GPUFenceList& pool = *GetGPUFenceList();
    GPUFence* fence = pool.AcquireFence(kGPUFenceTypeCPUSynchronisation);
    EXPECT_EQ(kGPUFenceTypeCPUSynchronisation, fence->type);
    // An acquired fence counts 1, and its pass raises that to 2.
    EXPECT_EQ(1u, fence->completions.load());
    fence->handle = 5;
    m_Device.completed = 5;
    pool.Poll(m_Device);
    EXPECT_EQ(2u, fence->completions.load());
    EXPECT_EQ(0, pool.GetPendingCount());
    // The pass drops only the pool's hold on the record. The device handle lives until the
    // caller's reference goes too, so the release is recorded after GPUFenceRelease and not after
    // Poll.
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpReleaseGPUFence)) << "the caller still holds it";
    GPUFenceRelease(fence);
    EXPECT_EQ("5", m_Device.LastArguments(kGfxOpReleaseGPUFence));
    EXPECT_EQ(0u, fence->handle);
    // The record is the next one of its type, keeping its count.
    GPUFence* again = pool.AcquireFence(kGPUFenceTypeCPUSynchronisation);
    EXPECT_EQ(fence, again);
    EXPECT_EQ(2u, again->completions.load());
    GPUFenceRelease(again);
}

TEST_F(GPUFencePoolTest, FencesThatNeverPassStayPendingWithTheirHandles)
{
    GPUFenceList& pool = *GetGPUFenceList();
    GPUFence* fence = pool.AcquireFence(kGPUFenceTypeAsyncQueue);
    fence->handle = 9;
    // The caller lets go first here. The pool's own reference keeps the record alive, so reading
    // its handle and count below is still valid while it is pending.
    GPUFenceRelease(fence);
    for (int frame = 0; frame < 3; ++frame)
        pool.Poll(m_Device);
    EXPECT_EQ(1, pool.GetPendingCount());
    EXPECT_EQ(9u, fence->handle);
    EXPECT_EQ(1u, fence->completions.load());
    EXPECT_EQ(3u, m_Device.CountCalls(kGfxOpHasGPUFencePassed)) << "asked once a poll";
    m_Device.completed = 9;
    pool.Poll(m_Device);
    EXPECT_EQ(0, pool.GetPendingCount());
    EXPECT_EQ("9", m_Device.LastArguments(kGfxOpReleaseGPUFence)) << "the last reference went with the pass";
}

TEST_F(GPUFencePoolTest, ThirtyThreeFencesOfOneTypeAllocateOneRecord)
{
    GPUFenceList& pool = *GetGPUFenceList();
    std::vector<GPUFence*> fences;
    for (int i = 0; i < 33; ++i)
        fences.push_back(pool.AcquireFence(kGPUFenceTypeAsyncQueue));
    const std::set<GPUFence*> first(fences.begin(), fences.end());
    // A set drops duplicates, so a size of 33 proves that no record was handed out twice.
    EXPECT_EQ(33u, first.size());
    m_Device.completed = 100;
    // Polling comes before the releases, so each record goes back to its list on the caller's
    // release.
    pool.Poll(m_Device);
    for (GPUFence* fence : fences)
        GPUFenceRelease(fence);
    // All 33 circulate again: 32 made with the pool and the one the 33rd acquisition added.
    fences.clear();
    for (int i = 0; i < 33; ++i)
        fences.push_back(pool.AcquireFence(kGPUFenceTypeAsyncQueue));
    // Compared as sets, because the order in which the records come back does not matter.
    EXPECT_EQ(first, std::set<GPUFence*>(fences.begin(), fences.end()));
    // The other type's list is untouched by these.
    GPUFence* other = pool.AcquireFence(kGPUFenceTypeCPUSynchronisation);
    EXPECT_EQ(0u, first.count(other));
    pool.Poll(m_Device);
    for (GPUFence* fence : fences)
        GPUFenceRelease(fence);
    GPUFenceRelease(other);
}

TEST(RenderTextureMap, SurfacesMapToTheirTexturesUntilReleased)
{
    RenderTextureMap map;
    RenderSurfaceBase surfaces[3] = {};
    // Made-up addresses serve as distinct keys to compare. The test never dereferences them.
    RenderTexture* const first = reinterpret_cast<RenderTexture*>(uintptr_t(0x1000));
    RenderTexture* const second = reinterpret_cast<RenderTexture*>(uintptr_t(0x2000));
    map.Set(&surfaces[0], first);
    map.Set(&surfaces[1], first);
    map.Set(&surfaces[1], second);
    // A null surface is ignored: the count stays at 2 and looking up null finds nothing.
    map.Set(nullptr, first);
    EXPECT_EQ(2u, map.GetCount());
    EXPECT_EQ(first, map.Find(&surfaces[0]));
    EXPECT_EQ(second, map.Find(&surfaces[1])) << "a second set overwrites";
    EXPECT_EQ(nullptr, map.Find(&surfaces[2]));
    EXPECT_EQ(nullptr, map.Find(nullptr));
    map.Remove(&surfaces[0]);
    EXPECT_EQ(nullptr, map.Find(&surfaces[0]));
    EXPECT_EQ(second, map.Find(&surfaces[1]));
}
} // namespace
