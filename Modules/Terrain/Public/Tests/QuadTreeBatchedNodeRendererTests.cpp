// Instanced patch draws: consecutive masks share an instance upload, each draw's base instance counts from
// the start of its upload, and an upload past the batch limit goes in chunks.

#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One recorded draw call. Comparing the floats exactly is fine because the expected bases are
// small whole numbers plus a half, which a float holds without rounding.
struct PatchDraw
{
    uint32_t indexCount; // stands for the mask's index list
    uint32_t instances;
    float baseInstance;
    bool operator==(const PatchDraw& other) const
    {
        return indexCount == other.indexCount && instances == other.instances && baseInstance == other.baseInstance;
    }
};

// Passed to DrawBatchedPatches in place of a real draw; userData is the vector that Draw() hands
// over, so calls are logged in the order they are made.
void RecordPatchDraw(void* userData, const BatchedPatchDrawEntry& entry, uint32_t instances, float baseInstance)
{
    static_cast<std::vector<PatchDraw>*>(userData)->push_back({entry.indexCount, instances, baseInstance});
}

// The instancing settings are globals, so they are saved before each test and put back after it.
class BatchedPatchDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved[0] = InstancingSupportFlags;
        m_Saved[1] = InstancingBufferBudget;
        m_Saved[2] = InstancingMaxInstances;
        InstancingSupportFlags = kInstancingSupported;
        InstancingBufferBudget = 65536;
        InstancingMaxInstances = 0xFFFFFFFFu;
    }
    void TearDown() override
    {
        InstancingSupportFlags = m_Saved[0];
        InstancingBufferBudget = m_Saved[1];
        InstancingMaxInstances = m_Saved[2];
    }
    // A vertex program whose per-instance patch records hold `limit` instances.
    void InitBatcher(int32_t limit)
    {
        // Each instance takes 16 bytes, one vector of four floats, so the buffer and the array
        // below hold exactly `limit` records.
        const int32_t cb = m_Layout.AddConstantBuffer("ZorvaInstancingProps", 16 * limit, 0);
        const int32_t array = m_Layout.AddStructParam("zorva_Instances", cb, 0, 16, limit);
        m_Layout.AddVectorParam("_TerrainPatchInstanceData", 0, 0, kShaderParamFloat, 4, cb, array, nullptr);
        // Only the second of the six slots has a program; the slots not listed are null.
        const GpuProgramParameters* programs[6] = {nullptr, &m_Layout};
        m_Batcher.Init(programs, 6);
        // Confirms that the array size alone decides the limit under the settings from SetUp();
        // the expected draws depend on it.
        ASSERT_EQ(uint32_t(limit), m_Batcher.GetMaxInstances());
    }
    // Takes pairs of mask number and instance count, and returns the draws made for them.
    std::vector<PatchDraw> Draw(const std::vector<std::pair<int, uint32_t>>& masks)
    {
        BatchedPatchDraws draws;
        uint32_t total = 0;
        for (const auto& mask : masks)
        {
            // Gives each mask a recognisable index count, so mask 3 shows up as 103 in the log.
            draws.entries[mask.first].indexCount = 100 + mask.first;
            draws.entries[mask.first].instanceCount = mask.second;
            total += mask.second;
        }
        // The records are all alike since only counts and bases are checked. They live in a member
        // because `draws` keeps just a pointer to them.
        m_Instances.assign(total, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        draws.instances = m_Instances.data();
        std::vector<PatchDraw> log;
        RecordingGfxDevice device;
        const bool drawn = DrawBatchedPatches(device, m_Batcher, draws, &RecordPatchDraw, &log);
        // The return value tells whether anything was drawn, so it is false for an empty list.
        EXPECT_EQ(!masks.empty(), drawn);
        return log;
    }

    GpuProgramParameters m_Layout;
    InstancingBatcher m_Batcher;
    std::vector<Vector4f> m_Instances;
    uint32_t m_Saved[3] = {};
};

// With a limit of 8, counts 5 and 3 just fit together, and the second draw starts at 5.5. Twenty
// of one mask split into 8, 8 and 4, each with its own upload and base 0.5. Counts 6 and 3 make 9,
// so mask 2 opens a new upload, which mask 5 then joins at 3.5.
TEST_F(BatchedPatchDrawTest, MasksShareAnUploadUntilTheLimitAndLongRunsGoInChunks)
{
    InitBatcher(8);
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, uint32_t>> masks;
        std::vector<PatchDraw> expected;
    } cases[] = {
        {"mask 0 alone", {{0, 5}}, {{100, 5, 0.5f}}},
        {"masks 0 and 3 in one upload", {{0, 5}, {3, 3}}, {{100, 5, 0.5f}, {103, 3, 5.5f}}},
        {"20 of one mask", {{7, 20}}, {{107, 8, 0.5f}, {107, 8, 0.5f}, {107, 4, 0.5f}}},
        {"a mask past the limit starts a new upload", {{1, 6}, {2, 3}, {5, 2}}, {{101, 6, 0.5f}, {102, 3, 0.5f}, {105, 2, 3.5f}}},
        {"no patches", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Draw(c.masks)) << c.what;
}

// The 15 instances are far below the limit of 500, so one upload serves both masks. There are
// still two draws, as each mask has its own index list, and the second starts after the first ten
// instances.
TEST_F(BatchedPatchDrawTest, AnUnlimitedBatchOfTwoMasksDrawsTwiceFromOneUpload)
{
    InitBatcher(500);
    const std::vector<PatchDraw> expected = {{100, 10, 0.5f}, {103, 5, 10.5f}};
    EXPECT_EQ(expected, Draw({{0, 10}, {3, 5}}));
}
} // namespace
